/*
 * Shows two graphs, four stepped digital plots above eight analog ones, fed with made-up drive
 * signals. A 50 ms timer calls Feed::tick with the milliseconds since start, and tick appends
 * every 1 ms sample not yet sent and scrolls both x axes to the newest second. With --png PATH it
 * instead feeds four seconds at once, places cursors and a caption, and paints both graphs into
 * one picture. It then exits with 0 if the picture was saved, else 1.
 */
#include "components/graph/graph.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Ten divisions of 100 ms make the visible window 1000 ms.
constexpr double timePerDivMs = 100.0;
constexpr double sampleMs = 1.0;

// Eight analog signals of the kinds a drive gives: ramps, sines, noise and a rare spike.
double analogValue(int channel, double t, std::mt19937& rng)
{
    std::normal_distribution<double> noise(0.0, 0.3);
    switch (channel) {
    case 0:
        return 15.0 * std::sin(t / 150.0);
    case 1:
        // A sawtooth: t/20 wraps at 30, that is every 600 ms, and is shifted to run from -15 up to
        // 15.
        return std::fmod(t / 20.0, 30.0) - 15.0;
    case 2:
        return 5.0 + noise(rng);
    case 3:
        return 10.0 * std::sin(t / 40.0) * std::cos(t / 700.0);
    case 4:
        // With whole-millisecond sample times, t mod 997 falls below 1 for exactly one sample in
        // each 997 ms.
        return (std::fmod(t, 997.0) < 1.0) ? 18.0 : -5.0; // a one-sample spike each second
    case 5:
        return -12.0 + 3.0 * std::sin(t / 13.0);
    case 6:
        return 8.0 * std::tanh(std::sin(t / 300.0) * 4.0);
    default:
        return -2.0 + noise(rng) * 3.0;
    }
}

// Digital channel n shows 0/1 lifted by the offset 2 x n, as the scope shows them.
double digitalValue(int channel, double t)
{
    // Example: channel 3 has a 320 ms period and is 7 for its first 160 ms, then 6, so the four
    // channels span 0 to 7, the digital y range.
    const double period = 80.0 * (channel + 1);
    return 2.0 * channel + (std::fmod(t, period) < period / 2 ? 1.0 : 0.0);
}

void setUp(CGraph& g, int plots, bool digital)
{
    g.setPlotCount(plots);
    g.setCaptionCount(plots);
    g.xAxis().setLabelFormat(QStringLiteral("*1E-3"));
    g.xAxis().setMinMax(0, 10 * timePerDivMs);
    g.xAxis().setMajorTickSpacing(timePerDivMs);
    g.yAxis().setLabelFormat(QStringLiteral(".########"));
    if (digital) {
        g.yAxis().setMinMax(0, 7);
    } else {
        g.xAxis().setCaption(QStringLiteral("Time (seconds)"));
        g.yAxis().setAutoScale(true);
    }
}

struct Feed
{
    CGraph* analog;
    CGraph* digital;
    double nextT = 0.0;
    std::mt19937 rng{7};

    // What one plot tick appends: every sample since the last tick, one block per plot.
    void tick(double now)
    {
        std::vector<double> x, y;
        // nextT stays just past the last sample sent, so no time is appended twice; a tick that
        // comes before the next sample is due appends empty blocks.
        for (; nextT <= now; nextT += sampleMs)
            x.push_back(nextT);
        // y is reused for every plot; plots are numbered from 1.
        y.resize(x.size());
        for (int c = 0; c < analog->plotCount(); ++c) {
            for (size_t i = 0; i < x.size(); ++i)
                y[i] = analogValue(c, x[i], rng);
            analog->plot(c + 1)->chartAppend(x, y);
        }
        for (int c = 0; c < digital->plotCount(); ++c) {
            for (size_t i = 0; i < x.size(); ++i)
                y[i] = digitalValue(c, x[i]);
            digital->plot(c + 1)->chartAppend(x, y);
        }
        // Until a full second has passed, the axes keep 0 to 1000 ms; after that they follow the
        // newest second.
        const double left = now - 10 * timePerDivMs;
        if (left > 0) {
            analog->xAxis().setMinMax(left, now);
            digital->xAxis().setMinMax(left, now);
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* digital = new CGraph;
    auto* analog = new CGraph;
    // Stretches 1 and 2 give the digital graph a third of the height, as the 300 and 600 pixel
    // bands of the picture do.
    layout->addWidget(digital, 1);
    layout->addWidget(analog, 2);
    setUp(*analog, 8, false);
    setUp(*digital, 4, true);
    for (CGraph* g : {analog, digital}) {
        g->cursor(1)->setPosition(1000, 1);
        g->cursor(2)->setPosition(1500, 3);
    }
    Feed feed{analog, digital};

    const QStringList args = app.arguments();
    const qsizetype png = args.indexOf(QStringLiteral("--png"));
    // The option must not be the program name at index 0, and a path must follow it.
    if (png > 0 && png + 1 < args.size()) {
        // Samples 0 to 4000 ms leave the x window at 3000 to 4000, where the cursors at 3300 and
        // 3600 fall.
        feed.tick(4000);
        analog->caption(1)->setText(QStringLiteral("Channel 1, node 1: example caption"));
        analog->caption(1)->setVisible(true);
        for (CGraph* g : {analog, digital}) {
            g->cursor(1)->setPosition(3300, 2);
            g->cursor(2)->setPosition(3600, 5);
            g->cursor(1)->setVisible(true);
            g->cursor(2)->setVisible(true);
        }
        QImage image(1200, 900, QImage::Format_RGB32);
        QPainter painter(&image);
        digital->render(painter, QRectF(0, 0, 1200, 300));
        GraphRenderOptions print;
        print.invertColours = args.contains(QStringLiteral("--invert"));
        analog->render(painter, QRectF(0, 300, 1200, 600), print);
        painter.end();
        return image.save(args[png + 1]) ? 0 : 1;
    }

    QElapsedTimer clock;
    clock.start();
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&] { feed.tick(double(clock.elapsed())); });
    timer.start(50);
    analog->setTrackMode(CGraph::TrackMode::ZoomRect);
    digital->setTrackMode(CGraph::TrackMode::Pan);
    window.resize(1200, 800);
    window.show();
    return app.exec();
}
