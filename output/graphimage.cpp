/*
 * Renders a graph into SVG, PNG or EMF bytes, and maps a file name's suffix to one of those
 * formats. GraphImage falls back to the graph's own size, then draws the graph with a QPainter
 * onto a device chosen by the format. SVG and PNG end up in an in-memory buffer, while EMF bytes
 * are taken from the metafile device once its painter has ended.
 */
#include "graphimage.h"

#include "emfwriter.h"

#include "components/graph/graph.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

namespace {

// The pictures are drawn as the screen shows the graph: fonts at a screen's resolution.
constexpr int kScreenDpi = 96;

} // namespace

QByteArray GraphImage(const CGraph& graph, GraphImageFormat format, const QString& description, QSize size)
{
    // An empty requested size means the graph's current size; if that is empty too, there is
    // nothing to draw and empty bytes come back.
    if (size.isEmpty())
        size = graph.size();
    if (size.isEmpty())
        return {};
    const QRectF target(QPointF(0, 0), QSizeF(size));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    switch (format) {
    case GraphImageFormat::Svg: {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(size);
        // The view box matches the pixel size, so the SVG's user units equal the graph's pixels.
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setResolution(kScreenDpi);
        svg.setTitle(description);
        QPainter painter(&svg);
        graph.render(painter, target);
        painter.end();
        break;
    }
    case GraphImageFormat::Png: {
        QImage image(size, QImage::Format_RGB32);
        // Dots per metre from dots per inch: 96 / 0.0254 ≈ 3779.5, rounded to 3780, so the PNG
        // records 96 dpi.
        image.setDotsPerMeterX(qRound(kScreenDpi / 0.0254));
        image.setDotsPerMeterY(qRound(kScreenDpi / 0.0254));
        // RGB32 has no alpha, so the image is filled white first; without this, pixels the graph
        // leaves untouched would hold uninitialised data.
        image.fill(Qt::white);
        QPainter painter(&image);
        graph.render(painter, target);
        painter.end();
        image.save(&buffer, "PNG");
        break;
    }
    case GraphImageFormat::Emf: {
        CEmfDevice device(size, description, kScreenDpi);
        QPainter painter(&device);
        graph.render(painter, target);
        // The metafile is only complete after the painter ends, so this must come before data().
        painter.end();
        // The EMF bytes come straight from the device and never pass through the buffer.
        return device.data();
    }
    }
    return buffer.data();
}

std::optional<GraphImageFormat> GraphImageFormatOf(const QString& fileName)
{
    // toLower makes the match case-insensitive, so "Graph.PNG" gives Png; a name without a suffix
    // gives an empty string and nullopt.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("svg"))
        return GraphImageFormat::Svg;
    if (suffix == QLatin1String("png"))
        return GraphImageFormat::Png;
    if (suffix == QLatin1String("emf") || suffix == QLatin1String("wmf"))
        return GraphImageFormat::Emf;
    return std::nullopt;
}
