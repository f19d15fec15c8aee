#include "components/graph/graph.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

const QColor trace(255, 0, 0);
const QColor hiddenTrace(0, 0, 255);
const QColor sentinel(1, 2, 3);

bool colourNear(const QImage& image, QPointF at, const QColor& colour, int radius = 1)
{
    const int cx = int(std::floor(at.x())), cy = int(std::floor(at.y()));
    for (int y = cy - radius; y <= cy + radius; ++y) {
        for (int x = cx - radius; x <= cx + radius; ++x) {
            if (image.valid(x, y) && image.pixelColor(x, y) == colour)
                return true;
        }
    }
    return false;
}

// Rows of `colour` in each column of the image, as min/max.
std::vector<MinMax> columnRows(const QImage& image, const QColor& colour)
{
    std::vector<MinMax> rows(image.width());
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == colour)
                rows[x].add(y);
        }
    }
    return rows;
}

// A graph sized like the image it is rendered into, so its plot area maps both.
class RenderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        graph.resize(600, 400);
        graph.setPlotCount(2);
        graph.plot(1)->setColor(trace);
        graph.plot(2)->setColor(hiddenTrace);
        graph.xAxis().setMinMax(0, 1000);
        graph.yAxis().setMinMax(0, 10);
        graph.xAxis().setGridVisible(false);
        graph.yAxis().setGridVisible(false);
    }

    // With `callerClip` the painter arrives clipped, which sends the traces through the
    // painter's own line drawing instead of writing the image's pixels.
    QImage render(const GraphRenderOptions& options = {}, QSize size = {600, 400}, bool callerClip = false)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(sentinel);
        QPainter painter(&image);
        if (callerClip)
            painter.setClipRect(QRect(QPoint(0, 0), size));
        graph.render(painter, QRectF(QPointF(0, 0), size), options);
        return image;
    }

    // A step from Y 2 to Y 8 at X 500, one point a millisecond.
    void appendStep(int plot)
    {
        std::vector<double> x, y;
        for (int t = 0; t <= 1000; ++t) {
            x.push_back(t);
            y.push_back(t < 500 ? 2 : 8);
        }
        graph.plot(plot)->chartAppend(x, y);
    }

    QPointF at(double x, double y) const { return graph.valueToPosition(x, y); }

    CGraph graph;
};

} // namespace

TEST_F(RenderTest, TracePixelsAreWhereTheDataSays)
{
    appendStep(1);
    appendStep(2);
    graph.plot(2)->setVisible(false);
    for (const bool callerClip : {false, true}) {
        SCOPED_TRACE(callerClip ? "painter's lines" : "direct pixels");
        const QImage image = render({}, {600, 400}, callerClip);
        const QColor back = graph.plotAreaColor();

        EXPECT_TRUE(colourNear(image, at(250, 2), trace));
        EXPECT_EQ(image.pixelColor(at(250, 8).toPoint()), back);
        EXPECT_TRUE(colourNear(image, at(750, 8), trace));
        EXPECT_EQ(image.pixelColor(at(750, 2).toPoint()), back);
        EXPECT_TRUE(colourNear(image, at(500, 5), trace)); // the rising edge
        EXPECT_EQ(image.pixelColor(at(250, 5).toPoint()), back);

        const std::vector<MinMax> hidden = columnRows(image, hiddenTrace);
        for (const MinMax& mm : hidden)
            ASSERT_TRUE(mm.isEmpty()) << "a hidden plot was drawn";
        // Nothing strays out of the plot area.
        const QRectF area = graph.plotArea();
        const std::vector<MinMax> rows = columnRows(image, trace);
        for (int x = 0; x < image.width(); ++x) {
            if (rows[x].isEmpty())
                continue;
            ASSERT_GE(x, int(area.left()) - 1);
            ASSERT_LE(x, int(area.right()) + 1);
            ASSERT_GE(rows[x].min, area.top() - 1);
            ASSERT_LE(rows[x].max, area.bottom() + 1);
        }
    }
}

TEST_F(RenderTest, ARepaintShowsWhatChangedSinceTheLastOne)
{
    const std::vector<double> x0{0, 400}, y0{1, 1};
    graph.plot(1)->chartAppend(x0, y0);
    EXPECT_TRUE(colourNear(render(), at(200, 1), trace));

    const std::vector<double> x1{600, 800}, y1{9, 9};
    graph.plot(1)->chartAppend(x1, y1);
    EXPECT_TRUE(colourNear(render(), at(700, 9), trace));

    graph.setChartLength(2); // the first two points scroll out
    QImage image = render();
    EXPECT_FALSE(colourNear(image, at(200, 1), trace));
    EXPECT_TRUE(colourNear(image, at(700, 9), trace));

    graph.xAxis().setMinMax(500, 1000);
    EXPECT_TRUE(colourNear(render(), at(700, 9), trace));

    graph.clearData();
    for (const MinMax& mm : columnRows(render(), trace))
        ASSERT_TRUE(mm.isEmpty());
}

TEST_F(RenderTest, AOneSampleSpikeInTwoMillionPointsShowsOnA1920PixelImage)
{
    const qsizetype n = 2000000, spike = 1333333;
    graph.resize(1920, 1080);
    graph.setChartLength(n);
    std::vector<double> x(n), y(n, 0.0);
    for (qsizetype i = 0; i < n; ++i)
        x[i] = double(i);
    y[spike] = 9.0;
    graph.plot(1)->chartAppend(x, y);
    graph.xAxis().setMinMax(0, double(n));
    const QImage image = render({}, {1920, 1080});

    EXPECT_TRUE(colourNear(image, at(double(spike), 9), trace));
    const std::vector<MinMax> rows = columnRows(image, trace);
    const int spikeColumn = int(at(double(spike), 0).x());
    const double zeroRow = at(0, 0).y();
    for (int c = int(graph.plotArea().left()) + 2; c < int(graph.plotArea().right()) - 2; ++c) {
        if (std::abs(c - spikeColumn) > 1) {
            ASSERT_GE(rows[c].min, zeroRow - 1.5) << "column " << c;
        }
    }
}

TEST_F(RenderTest, DecimatedDrawingLooksLikeDrawingEveryPoint)
{
    std::mt19937 rng(11);
    std::normal_distribution<double> step(0.0, 0.05);
    const int n = 400000;
    graph.setChartLength(n);
    std::vector<double> x(n), y(n);
    double v = 5;
    for (int i = 0; i < n; ++i) {
        v = std::clamp(v + step(rng), 0.5, 9.5);
        x[i] = i * 0.0025; // 0 .. 1000 ms
        y[i] = (i % 50021 == 0) ? 9.9 : v;
    }
    graph.plot(1)->chartAppend(x, y);
    const std::vector<MinMax> fast = columnRows(render(), trace);

    // What every segment of the full line covers in each pixel column, by geometry.
    const QRectF area = graph.plotArea();
    const AxisMap xm{0, 1000, area.left(), area.right()}, ym{0, 10, area.bottom(), area.top()};
    std::vector<MinMax> truth(fast.size());
    QPointF p(xm.toPixel(x[0]), ym.toPixel(y[0]));
    for (int i = 1; i < n; ++i) {
        const QPointF q(xm.toPixel(x[i]), ym.toPixel(y[i]));
        for (int c = int(std::floor(p.x())); c <= int(std::floor(q.x())); ++c) {
            const double x0 = std::max(p.x(), double(c)), x1 = std::min(q.x(), c + 1.0);
            const double dx = q.x() - p.x();
            for (const double at : {x0, x1})
                truth[c].add(std::floor(dx > 0 ? p.y() + (q.y() - p.y()) * (at - p.x()) / dx : q.y()));
        }
        p = q;
    }
    // The rasteriser rounds coordinates to a fraction of a pixel, so where the line crosses
    // a column edge it may land on either side. Each column of one drawing must lie within a
    // row of the other's column and its neighbours, both ways: nothing drawn where the data
    // is not, and nothing of the data left out.
    auto around = [](const std::vector<MinMax>& rows, size_t c) {
        MinMax mm;
        for (size_t k = c > 0 ? c - 1 : 0; k <= std::min(c + 1, rows.size() - 1); ++k)
            mm.add(rows[k]);
        return mm;
    };
    auto within = [&](const std::vector<MinMax>& a, const std::vector<MinMax>& b, size_t c) {
        const MinMax inner = a[c], outer = around(b, c);
        return inner.isEmpty() ||
               (!outer.isEmpty() && inner.min >= outer.min - 1 && inner.max <= outer.max + 1);
    };
    int columnsDrawn = 0;
    // Columns wholly inside the plot area; the edge columns are cut by its clip.
    const size_t first = size_t(std::ceil(area.left())) + 1, last = size_t(area.right()) - 2;
    for (size_t c = first; c < last; ++c) {
        columnsDrawn += fast[c].isEmpty() ? 0 : 1;
        EXPECT_TRUE(within(fast, truth, c)) << "stray pixels in column " << c;
        EXPECT_TRUE(within(truth, fast, c)) << "data left out of column " << c;
    }
    EXPECT_GT(columnsDrawn, 500);

    // Against the painter's own drawing of every point: that drawing strays by a few rows in
    // a handful of columns where hundreds of sub-pixel segments pile up, so ask for nearly all.
    GraphRenderOptions every;
    every.decimation = Decimation::EveryPoint;
    const std::vector<MinMax> full = columnRows(render(every), trace);
    int same = 0;
    for (size_t c = first; c < last; ++c)
        same += within(fast, full, c) && within(full, fast, c) ? 1 : 0;
    EXPECT_GE(same, int(last - first) * 98 / 100);
}

TEST_F(RenderTest, RendersIntoAnyTargetRectangleAtItsSize)
{
    appendStep(1);
    graph.resize(300, 200); // the layout of a 300 x 200 target
    const QPointF low = at(250, 2), high = at(750, 8);
    const QRectF target(100, 50, 300, 200);
    QImage image(600, 400, QImage::Format_RGB32);
    image.fill(sentinel);
    QPainter painter(&image);
    graph.render(painter, target);
    painter.end();

    EXPECT_TRUE(colourNear(image, low + target.topLeft(), trace));
    EXPECT_TRUE(colourNear(image, high + target.topLeft(), trace));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!target.contains(QPointF(x + 0.5, y + 0.5))) {
                ASSERT_EQ(image.pixelColor(x, y), sentinel) << x << "," << y;
            }
        }
    }
}

TEST_F(RenderTest, InvertedRenderingIsWhiteWithInvertedTraces)
{
    appendStep(1);
    graph.yAxis().setGridVisible(true);
    graph.yAxis().setGridColor(QColor(0, 0x60, 0));
    graph.setPlotAreaColor(Qt::black);
    GraphRenderOptions print;
    print.invertColours = true;
    const QImage image = render(print);
    EXPECT_EQ(image.pixelColor(at(250, 5).toPoint()), QColor(Qt::white));
    EXPECT_TRUE(colourNear(image, at(250, 2), QColor(0, 255, 255)));
    EXPECT_TRUE(colourNear(image, at(300, 4), QColor(255, 0x9F, 255))); // a grid line at Y 4
    EXPECT_TRUE(columnRows(image, trace)[int(at(250, 2).x())].isEmpty());
    // The widget keeps its own colours.
    EXPECT_EQ(graph.plot(1)->color(), trace);
}

TEST_F(RenderTest, LineStylesAreUsedOnlyWhenAsked)
{
    appendStep(1);
    graph.plot(1)->setLineStyle(Qt::DashLine);
    GraphRenderOptions styled;
    styled.lineStyles = true;
    auto gaps = [&](const QImage& image) {
        int missing = 0;
        const double row = at(0, 2).y();
        for (double t = 50; t < 450; t += 1000 / graph.plotArea().width())
            missing += colourNear(image, QPointF(at(t, 2).x(), row), trace, 0) ? 0 : 1;
        return missing;
    };
    EXPECT_EQ(gaps(render()), 0);
    EXPECT_GT(gaps(render(styled)), 20);
}

TEST_F(RenderTest, CaptionsAndCursorsShowOnlyWhenVisible)
{
    const QColor captionColour(255, 255, 254), cursorColour(200, 0, 200);
    graph.setCaptionCount(2);
    graph.caption(2)->setText(QStringLiteral("Channel 2, node 1: Communications failure"));
    graph.caption(2)->setColor(captionColour);
    graph.cursor(1)->setColor(cursorColour);
    graph.cursor(1)->setPosition(333, 7);

    // Pixels other than the plot area's in the strip where the first visible caption goes.
    auto captionPixels = [&](const QImage& image) {
        const QRectF area = graph.plotArea();
        int n = 0;
        for (int y = int(area.top()) + 1; y < int(area.top()) + 20; ++y) {
            for (int x = int(area.left()) + 1; x < int(area.right()); ++x)
                n += image.pixelColor(x, y) != graph.plotAreaColor() ? 1 : 0;
        }
        return n;
    };
    auto cursorPixels = [](const QImage& image, const QColor& colour) {
        int n = 0;
        for (const MinMax& mm : columnRows(image, colour))
            n += mm.isEmpty() ? 0 : 1;
        return n;
    };
    QImage image = render();
    EXPECT_EQ(captionPixels(image), 0);
    EXPECT_EQ(cursorPixels(image, cursorColour), 0);

    graph.caption(2)->setVisible(true);
    image = render();
    EXPECT_GT(captionPixels(image), 200);

    graph.caption(2)->setVisible(false);
    graph.cursor(1)->setVisible(true);
    image = render();
    const QPointF c = at(333, 7);
    EXPECT_TRUE(colourNear(image, QPointF(c.x(), at(0, 2).y()), cursorColour));   // its vertical line
    EXPECT_TRUE(colourNear(image, QPointF(at(900, 0).x(), c.y()), cursorColour)); // its horizontal line
}

TEST_F(RenderTest, DrawsTracesIntoAVectorPicture)
{
    // Image copy and printing paint through a painter that is not an image's.
    std::vector<double> x, y;
    for (int t = 0; t <= 1000; t += 10) {
        x.push_back(t);
        y.push_back(5 + 4 * std::sin(t / 100.0));
    }
    graph.plot(1)->chartAppend(x, y);
    QBuffer svg;
    QSvgGenerator generator;
    generator.setOutputDevice(&svg);
    generator.setSize(QSize(600, 400));
    generator.setViewBox(QRect(0, 0, 600, 400));
    QPainter painter(&generator);
    graph.render(painter, QRectF(0, 0, 600, 400));
    painter.end();
    const QString text = QString::fromUtf8(svg.data());
    EXPECT_TRUE(text.contains(QStringLiteral("<polyline"))) << qPrintable(text.left(400));
    EXPECT_TRUE(text.contains(QStringLiteral("stroke=\"#ff0000\"")));
}
