/*
 * Tests the metafile writer by painting through QPainter onto a CEmfDevice, then cutting the bytes
 * into records with emf::parse and replaying them with emf::play. Each drawing comes back with the
 * pen, brush, font, text colour and clip that were in force. The draw helper wraps this sequence.
 * It ends the painter before reading the data and reports any parse or playback error, so each
 * test checks only what was drawn. The cases move from the header through lines, pens, text,
 * fills, clips, paths, handles and images to a whole graph rendered as it is for the clipboard.
 */
#include "emfrecords.h"

#include "components/graph/graph.h"
#include "output/emfwriter.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Draws on a fresh device and returns the file, parsed and played back.
struct Drawn
{
    // The raw bytes are kept so the header's byte count can be compared with the real length of
    // the file.
    QByteArray bytes;
    emf::File file;
    emf::Playback play;
};

// The defaults suit most cases; the header test passes its own size, resolution and description
// and expects to see them echoed back.
Drawn draw(const std::function<void(QPainter&)>& paint, QSize size = {400, 300}, int dpi = 96,
           const QString& description = QStringLiteral("AnalogGraph Data"))
{
    CEmfDevice device(size, description, dpi);
    {
        // The painter lives only inside this block: ending it is what makes the device produce its
        // data, and the check below proves nothing is written while painting goes on.
        QPainter painter(&device);
        EXPECT_TRUE(painter.isActive());
        paint(painter);
        EXPECT_TRUE(device.data().isEmpty()) << "data before the painter ended";
    }
    Drawn d;
    d.bytes = device.data();
    d.file = emf::parse(d.bytes);
    // These are EXPECTs, not ASSERTs, so a broken file is reported and the caller's own checks
    // still run on whatever was read.
    EXPECT_TRUE(d.file.error.isEmpty()) << d.file.error.toStdString();
    d.play = emf::play(d.file);
    EXPECT_TRUE(d.play.errors.isEmpty()) << d.play.errors.join(QLatin1Char('\n')).toStdString();
    return d;
}

// A width of 0 with the cosmetic flag gives a one-pixel line whatever the transform; the pen-style
// cases expect it to come back as a device width of 1 that is not geometric.
QPen cosmetic(const QColor& colour, Qt::PenStyle style = Qt::SolidLine)
{
    QPen pen(colour, 0, style);
    pen.setCosmetic(true);
    return pen;
}

} // namespace

// The two cases differ in size, resolution and description, so every derived header field must
// follow its input rather than a fixed value.
TEST(EmfWriter, HeaderDescribesTheWholeFile)
{
    struct Case
    {
        QSize size;
        int dpi;
        QString description;
    };
    for (const Case& c : {Case{{600, 400}, 96, QStringLiteral("AnalogGraph Data")},
                          Case{{2000, 900}, 300, QStringLiteral("DigitalGraph Data")}}) {
        SCOPED_TRACE(c.description.toStdString());
        const Drawn d = draw(
            [](QPainter& p) {
                p.setPen(cosmetic(Qt::red));
                p.drawLine(QPointF(10, 20), QPointF(110, 70));
            },
            c.size, c.dpi, c.description);
        // At least a header and an end-of-file record.
        ASSERT_GE(d.file.records.size(), 2u);
        const emf::HeaderInfo h = emf::header(d.file.records.front());
        EXPECT_EQ(h.signature, 0x464D4520u);
        EXPECT_EQ(h.version, 0x10000u);
        // The header's byte and record counts must describe the whole file, including the header
        // itself and the end-of-file record.
        EXPECT_EQ(h.bytes, quint32(d.bytes.size()));
        EXPECT_EQ(h.records, quint32(d.file.records.size()));
        // The description is read with its character count, so its two trailing NULs come back as
        // part of the string.
        EXPECT_EQ(h.description, c.description + QChar(0) + QChar(0));
        // The offset counts from the start of the record, type and size included, which is why
        // header() subtracts 8 before reading the description.
        EXPECT_EQ(h.descriptionOffset, 108u);
        // The bounds hug the drawn line, from (10, 20) to (110, 70) inclusive, not the whole
        // picture.
        EXPECT_EQ(h.bounds, QRect(QPoint(10, 20), QPoint(110, 70)));
        // The frame is the whole picture in hundredths of a millimetre.
        EXPECT_NEAR(h.frame.right() + 1, c.size.width() * 2540.0 / c.dpi, 1.0);
        EXPECT_NEAR(h.frame.bottom() + 1, c.size.height() * 2540.0 / c.dpi, 1.0);
        EXPECT_EQ(h.frame.topLeft(), QPoint(0, 0));
        // The reference device has the picture's resolution and holds it.
        EXPECT_DOUBLE_EQ(h.device.width() * 25.4 / h.millimetres.width(), c.dpi);
        EXPECT_DOUBLE_EQ(h.device.height() * 25.4 / h.millimetres.height(), c.dpi);
        EXPECT_GE(h.device.width(), c.size.width());
        EXPECT_GE(h.device.height(), c.size.height());
        // The micrometre size is the millimetre size times 1000.
        EXPECT_EQ(h.micrometres, h.millimetres * 1000);
        EXPECT_EQ(d.file.records.back().type, emf::Eof);
    }
}

// The three-line file is drawn first: if the second painting appended to the first, the one-line
// run would find four lines.
TEST(EmfWriter, NothingBeforePaintingAndAFreshFileEachTime)
{
    CEmfDevice device({100, 100}, QStringLiteral("AnalogGraph Data"));
    EXPECT_TRUE(device.data().isEmpty());
    for (const int lines : {3, 1}) {
        {
            QPainter p(&device);
            for (int i = 0; i < lines; ++i)
                p.drawLine(0, i, 50, i);
        }
        // No pen is set, so the default pen must still produce a 16-bit polyline per line.
        const emf::Playback play = emf::play(emf::parse(device.data()));
        EXPECT_TRUE(play.errors.isEmpty());
        EXPECT_EQ(play.ofType({emf::Polyline16}).size(), size_t(lines));
    }
}

TEST(EmfWriter, PolylinePointsComeBackThroughTheTransform)
{
    struct Case
    {
        const char* name;
        QTransform transform;
        QPolygonF drawn;
        QPolygon expected;
        quint32 type;
    };
    const QPolygonF zigzag({{0, 0}, {10, 5}, {20, 0}, {30, 5}});
    // In "moved and scaled" the translation applies before the scale, so (10, 5) becomes (100 +
    // 20, 50 + 15) = (120, 65). "Rounded to pixels" takes each coordinate to the nearest integer:
    // (0.4, 0.6) becomes (0, 1). The values of "beyond 16 bits" do not fit a 16-bit signed
    // coordinate, so the writer must fall back to the 32-bit Polyline.
    const Case cases[] = {
        {"plain", {}, zigzag, QPolygon({{0, 0}, {10, 5}, {20, 0}, {30, 5}}), emf::Polyline16},
        {"moved and scaled", QTransform::fromTranslate(100, 50).scale(2, 3), zigzag,
         QPolygon({{100, 50}, {120, 65}, {140, 50}, {160, 65}}), emf::Polyline16},
        {"rounded to pixels",
         {},
         QPolygonF({{0.4, 0.6}, {9.6, 4.4}}),
         QPolygon({{0, 1}, {10, 4}}),
         emf::Polyline16},
        {"beyond 16 bits",
         {},
         QPolygonF({{-40000, 5}, {40000, 7}}),
         QPolygon({{-40000, 5}, {40000, 7}}),
         emf::Polyline},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Drawn d = draw([&](QPainter& p) {
            p.setTransform(c.transform);
            p.setPen(cosmetic(Qt::blue));
            p.drawPolyline(c.drawn);
        });
        // Both polyline kinds are gathered so a wrong choice shows up as a type mismatch rather
        // than a missing record.
        const auto lines = d.play.ofType({emf::Polyline16, emf::Polyline});
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0]->type, c.type);
        EXPECT_EQ(lines[0]->polygons.at(0), c.expected);
        // The record's bounds must equal the bounding rectangle of its own points.
        EXPECT_EQ(lines[0]->bounds, c.expected.boundingRect());
        EXPECT_EQ(lines[0]->pen.colour, qRgb(0, 0, 255));
    }
}

TEST(EmfWriter, PenStylesAndWidthsComeBack)
{
    struct Case
    {
        Qt::PenStyle style;
        double width;
        bool cosmetic;
        double scale;
        quint32 lineStyle;
        quint32 deviceWidth;
        bool geometric;
    };
    // Qt's five styles are expected as line styles 0 to 4 in table order. Widths are device
    // pixels: a cosmetic width-2 pen under scale 3 stays 2, while a non-cosmetic 1.5 under scale 2
    // becomes 3. Only the two pens wider than one pixel are expected to be geometric.
    const Case cases[] = {
        {Qt::SolidLine, 0, true, 1, 0, 1, false},      {Qt::DashLine, 0, true, 1, 1, 1, false},
        {Qt::DotLine, 0, true, 1, 2, 1, false},        {Qt::DashDotLine, 0, true, 1, 3, 1, false},
        {Qt::DashDotDotLine, 0, true, 1, 4, 1, false}, {Qt::DashLine, 2, true, 3, 1, 2, true},
        {Qt::DashDotLine, 1.5, false, 2, 3, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " width " << c.width);
        const Drawn d = draw([&](QPainter& p) {
            p.scale(c.scale, c.scale);
            QPen pen(QColor(10, 20, 30), c.width, c.style);
            pen.setCosmetic(c.cosmetic);
            p.setPen(pen);
            // A horizontal line, so it comes back as a single 16-bit polyline.
            p.drawLine(QPointF(1, 1), QPointF(50, 1));
        });
        const auto lines = d.play.ofType({emf::Polyline16});
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0]->pen.lineStyle(), c.lineStyle);
        EXPECT_EQ(lines[0]->pen.width, c.deviceWidth);
        EXPECT_EQ(lines[0]->pen.geometric(), c.geometric);
        EXPECT_EQ(lines[0]->pen.colour, qRgb(10, 20, 30));
    }
}

TEST(EmfWriter, TextComesBackWithItsFontColourAndBaseline)
{
    // A face no machine has: the record carries what was asked for, not what was found.
    QFont font(QStringLiteral("Varnesk Label Face"));
    // A pixel size of 13 is expected as a height of -13, and bold as weight 700.
    font.setPixelSize(13);
    font.setWeight(QFont::Bold);
    font.setItalic(true);
    // The non-ASCII letter checks that the text survives as UTF-16.
    const QString label = QStringLiteral("Über 12.5 V");
    const Drawn d = draw([&](QPainter& p) {
        p.setFont(font);
        p.setPen(QColor(200, 100, 0));
        p.drawText(QPointF(20, 40), label);
        // The y axis caption, turned to read upwards, at twice the size.
        p.translate(100, 200);
        p.rotate(-90);
        p.scale(2, 2);
        p.drawText(QPointF(0, 0), QStringLiteral("Speed"));
    });
    EXPECT_EQ(d.play.bkMode, 1u);     // transparent
    EXPECT_EQ(d.play.textAlign, 24u); // baseline, left
    const auto texts = d.play.ofType({emf::ExtTextOutW});
    ASSERT_GE(texts.size(), 2u);
    // Qt splits a string where the machine's fonts lend glyphs, so the pieces are joined.
    QString joined;
    // The last text record is the rotated caption, so only the ones before it are joined; each
    // piece carries one advance per character.
    for (size_t i = 0; i + 1 < texts.size(); ++i) {
        joined += texts[i]->text;
        EXPECT_EQ(texts[i]->dx.size(), size_t(texts[i]->text.size()));
    }
    EXPECT_EQ(joined, label);
    // The first piece starts at the point where the label was drawn.
    const emf::Drawing& flat = *texts.front();
    EXPECT_EQ(flat.reference, QPoint(20, 40));
    EXPECT_EQ(flat.textColour, qRgb(200, 100, 0));
    EXPECT_EQ(flat.font.face, QStringLiteral("Varnesk Label Face"));
    EXPECT_EQ(flat.font.height, -13);
    EXPECT_EQ(flat.font.weight, 700);
    EXPECT_TRUE(flat.font.italic);
    EXPECT_EQ(flat.font.escapement, 0);
    const emf::Drawing& turned = *texts.back();
    EXPECT_EQ(turned.text, QStringLiteral("Speed"));
    // The reference point is the translated origin (100, 200). The escapement is 900 in tenths of
    // a degree for the upward reading. The height is 13 scaled by 2, giving -26.
    EXPECT_EQ(turned.reference, QPoint(100, 200));
    EXPECT_EQ(turned.font.escapement, 900);
    EXPECT_EQ(turned.font.height, -26);
}

TEST(EmfWriter, FillsAndClipsComeBack)
{
    const Drawn d = draw([](QPainter& p) {
        // The background fill comes back as the first shape: solid, unclipped and without an
        // outline.
        p.fillRect(QRect(0, 0, 400, 300), QColor(Qt::white));
        p.save();
        p.translate(5, 5);
        // The clip rectangle goes through the translation, so (10, 20, 100, 50) becomes (15, 25,
        // 100, 50). The fill's own corners move the same way to (5, 5) and (205, 205) and are not
        // cut to the clip.
        p.setClipRect(QRect(10, 20, 100, 50));
        p.fillRect(QRectF(0, 0, 200, 200), QColor(0, 0, 255));
        // The translated (35, 35, 10, 10) lies inside (15, 25, 100, 50), so the intersection is
        // the smaller rectangle itself.
        p.setClipRect(QRect(30, 30, 10, 10), Qt::IntersectClip);
        // The diagonal cross pattern is expected as brush style 2 with hatch 5. Because a pen is
        // set, the rectangle's outline comes in the same Polygon16, with line style 0.
        p.setBrush(Qt::DiagCrossPattern);
        p.setPen(cosmetic(Qt::black));
        p.drawRect(QRect(0, 0, 50, 50));
        p.restore();
        p.setPen(cosmetic(Qt::green));
        p.drawLine(0, 0, 10, 10);
        // An empty clip must suppress the next line entirely, which is why only one polyline
        // follows.
        p.setClipRect(QRect(0, 0, 0, 0));
        p.drawLine(0, 0, 20, 20); // nothing shows, so nothing is written
    });
    const auto shapes = d.play.ofType({emf::Polygon16});
    ASSERT_EQ(shapes.size(), 3u);
    EXPECT_FALSE(shapes[0]->clip);
    EXPECT_EQ(shapes[0]->polygons[0], QPolygon({{0, 0}, {400, 0}, {400, 300}, {0, 300}}))
        << "a fill runs along the rectangle's edges, as Qt fills it";
    EXPECT_EQ(shapes[0]->brush.style, 0u);
    EXPECT_EQ(shapes[0]->pen.lineStyle(), 5u) << "filled without an outline";

    EXPECT_EQ(shapes[1]->clip, QRect(15, 25, 100, 50));
    EXPECT_EQ(shapes[1]->polygons[0], QPolygon({{5, 5}, {205, 5}, {205, 205}, {5, 205}}));
    EXPECT_EQ(shapes[1]->brush.colour, qRgb(0, 0, 255));

    EXPECT_EQ(shapes[2]->clip, QRect(35, 35, 10, 10));
    EXPECT_EQ(shapes[2]->brush.style, 2u);
    EXPECT_EQ(shapes[2]->brush.hatch, 5u);
    EXPECT_EQ(shapes[2]->pen.lineStyle(), 0u);

    const auto lines = d.play.ofType({emf::Polyline16});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_FALSE(lines[0]->clip) << "restore lifts the clip";
}

TEST(EmfWriter, PathsFillWithTheirHolesAndStrokeEachPart)
{
    QPainterPath path;
    path.addRect(0, 0, 100, 100);
    // The inner square lies inside the outer one, so under the path's default odd-even rule it is
    // a hole.
    path.addRect(25, 25, 50, 50);
    const Drawn d = draw([&](QPainter& p) {
        p.setBrush(QColor(1, 2, 3));
        p.setPen(cosmetic(Qt::red));
        p.drawPath(path);
    });
    const auto fills = d.play.ofType({emf::PolyPolygon16});
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0]->polygons.size(), 2u);
    EXPECT_EQ(fills[0]->fillMode, 1u) << "odd-even leaves the hole";
    EXPECT_EQ(fills[0]->pen.lineStyle(), 5u);
    // The outline is stroked apart from the fill, as one polyline for each of the path's two
    // rectangles.
    EXPECT_EQ(d.play.ofType({emf::Polyline16}).size(), 2u);
}

TEST(EmfWriter, HandlesAreReusedAndNoneOutliveTheFile)
{
    QFont small(QStringLiteral("Varnesk Label Face"));
    small.setPixelSize(10);
    QFont big = small;
    big.setPixelSize(20);
    const Drawn d = draw([&](QPainter& p) {
        // Each pass sets a new pen colour, a new fill colour and the other font, so every pass
        // needs a fresh pen, brush and font while the old ones must be deleted.
        for (int i = 0; i < 200; ++i) {
            p.setPen(cosmetic(QColor(i, 0, 0), i % 2 ? Qt::DashLine : Qt::SolidLine));
            p.drawLine(0, i, 10, i);
            p.fillRect(QRect(0, i, 5, 1), QColor(0, i, 0));
            p.setFont(i % 2 ? small : big);
            p.drawText(QPointF(0, i), QStringLiteral("x"));
        }
        p.drawLine(0, 0, 5, 5);
        p.drawLine(0, 0, 6, 6);
    });
    const emf::HeaderInfo h = emf::header(d.file.records.front());
    // Every object the file created must have been deleted before its end.
    EXPECT_EQ(d.play.aliveAtEnd, 0);
    EXPECT_LE(h.handles, 7) << "two of each kind at most while one replaces the other";
    // Playback rejects handle 0, so the highest handle used must stay below the header's count.
    EXPECT_LT(d.play.highestHandle, h.handles);
    // Pens: one a line, and the last again after the fill put it away; the line after
    // that one reuses it.
    EXPECT_EQ(d.play.created, 201 + 200 + 200);
}

TEST(EmfWriter, ImagesComeBackAsBitmapsTheRightWayUp)
{
    QImage image(2, 2, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(0, 255, 0));
    image.setPixel(0, 1, qRgb(0, 0, 255));
    // The bitmap has no alpha, so a see-through pixel is expected to come back white.
    image.setPixel(1, 1, qRgba(0, 0, 0, 0)); // see-through: laid on white
    const Drawn d = draw([&](QPainter& p) { p.drawImage(QRectF(10, 10, 20, 20), image); });
    const auto bitmaps = d.play.ofType({emf::StretchDiBits});
    ASSERT_EQ(bitmaps.size(), 1u);
    // The destination rectangle is the drawn one, while the bitmap keeps the source's 2x2 pixels
    // rather than being scaled to 20x20.
    EXPECT_EQ(bitmaps[0]->dest, QRect(10, 10, 20, 20));
    const QImage& back = bitmaps[0]->image;
    ASSERT_EQ(back.size(), QSize(2, 2));
    // Pixel (0, 0) red on top checks that the stored bottom-up rows were turned back the right
    // way.
    EXPECT_EQ(back.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(back.pixel(1, 0), qRgb(0, 255, 0));
    EXPECT_EQ(back.pixel(0, 1), qRgb(0, 0, 255));
    EXPECT_EQ(back.pixel(1, 1), qRgb(255, 255, 255));
}

// The program's own picture: a graph with a trace, drawn as it goes to the clipboard.
TEST(EmfWriter, GraphRendersAsTraceLinesAndLabelTexts)
{
    CGraph graph;
    graph.resize(600, 400);
    graph.setPlotCount(1);
    graph.plot(1)->setColor(QColor(255, 0, 0));
    graph.plot(1)->setLineStyle(Qt::DashDotLine);
    graph.xAxis().setMinMax(0, 1000);
    graph.yAxis().setMinMax(-10, 10);
    std::vector<double> x, y;
    // 301 samples spanning x from 0 to 1000, with a sine of amplitude 8 that stays inside the -10
    // to 10 axis.
    for (int i = 0; i <= 300; ++i) {
        x.push_back(i * 1000.0 / 300);
        y.push_back(8 * std::sin(i / 20.0));
    }
    graph.plot(1)->chartAppend(x, y);

    for (const bool lineStyles : {false, true}) {
        SCOPED_TRACE(lineStyles ? "line styles" : "colours");
        GraphRenderOptions options;
        options.lineStyles = lineStyles;
        const Drawn d = draw([&](QPainter& p) { graph.render(p, QRectF(0, 0, 600, 400), options); },
                             {600, 400}, 96, QStringLiteral("AnalogGraph Data"));
        const QRect plotArea = graph.plotArea().toAlignedRect();
        std::vector<const emf::Drawing*> trace;
        // The trace is picked out by its red pen; grid and axes use other colours.
        for (const emf::Drawing* line : d.play.ofType({emf::Polyline16}))
            if (line->pen.colour == qRgb(255, 0, 0))
                trace.push_back(line);
        ASSERT_FALSE(trace.empty());
        int points = 0;
        for (const emf::Drawing* line : trace) {
            ASSERT_TRUE(line->clip);
            // Each trace line is clipped to the plot area, allowing one pixel of slack on every
            // side for rounding.
            EXPECT_TRUE(plotArea.adjusted(-1, -1, 1, 1).contains(*line->clip));
            // DashDotLine is expected as line style 3 when line styles are used; otherwise the
            // trace stays solid with style 0.
            EXPECT_EQ(line->pen.lineStyle(), lineStyles ? 3u : 0u);
            points += int(line->polygons[0].size());
        }
        EXPECT_GT(points, 100) << "the trace keeps its shape";
        // The trace starts at its first sample.
        const QPoint first = trace.front()->polygons[0].first();
        // The first sample is x = 0, y = 8 * sin(0) = 0, so the trace must start within 2 pixels
        // of where the graph places (0, 0).
        EXPECT_LE((first - graph.valueToPosition(0, 0).toPoint()).manhattanLength(), 2);

        QStringList labels;
        for (const emf::Drawing* t : d.play.ofType({emf::ExtTextOutW})) {
            labels << t->text;
            EXPECT_EQ(t->font.face, graph.labelFont().family());
        }
        // The labels at both ends of the x axis and at the top of the y axis must be among the
        // texts.
        EXPECT_TRUE(labels.contains(graph.xAxis().labelText(0))) << labels.join(' ').toStdString();
        EXPECT_TRUE(labels.contains(graph.xAxis().labelText(1000))) << labels.join(' ').toStdString();
        EXPECT_TRUE(labels.contains(graph.yAxis().labelText(10))) << labels.join(' ').toStdString();
    }
}
