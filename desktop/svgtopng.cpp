// Build-time helper: renders the icon's SVG into the PNG sizes of the icon theme, so that
// only the SVG is kept in the sources. Usage: svgtopng IN.svg OUT_FOLDER SIZE...
// writes OUT_FOLDER/SIZExSIZE/apps/<name of IN>.png for each SIZE.
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fputs("Usage: svgtopng IN.svg OUT_FOLDER SIZE...\n", stderr);
        return 2;
    }
    const QString input = QString::fromLocal8Bit(argv[1]);
    QSvgRenderer renderer(input);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "svgtopng: %s is not a valid SVG\n", argv[1]);
        return 1;
    }
    const QString name = QFileInfo(input).completeBaseName();
    for (int i = 3; i < argc; ++i) {
        const int size = QByteArray(argv[i]).toInt();
        if (size < 1 || size > 1024) {
            std::fprintf(stderr, "svgtopng: bad size %s\n", argv[i]);
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        painter.end();
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[2])).arg(size);
        const QString output = folder + QLatin1Char('/') + name + QStringLiteral(".png");
        if (!QDir().mkpath(folder) || !image.save(output, "PNG")) {
            std::fprintf(stderr, "svgtopng: cannot write %s\n", qPrintable(output));
            return 1;
        }
    }
    return 0;
}
