/*
 * Shows a recording engine's channels on an analog graph and a digital graph, each with its own
 * horizontal scroll bar, and turns the user's mouse, scroll and menu actions into either graph
 * changes or model commands. The constructor wires the document's signals to handlers: live blocks
 * are appended as they arrive, and a stop or load redraws every enabled channel from its held
 * samples through `Replot` and `drawHeld`. Graph signals switch the drag mode on press and
 * release, and cursor moves feed readouts and, while stopped, measurements. State shared across
 * handlers includes `m_axes` (the settings last applied, diffed on each chart change), `m_drawn`
 * (each channel's last transform), `m_linkedPan` (whether both graphs scroll together) and the two
 * stored scroll states. `SetUpGraphs` must run once the connections exist.
 */
#include "chartrecorderview.h"

#include "qrstooltip.h"

#include "capture/tracebreak.h"
#include "files/chartrecorderdoc.h"
#include "platform/colourref.h"
#include "platform/locale.h"
#include "platform/settingsstore.h"
#include "platform/userprompt.h"

#include <QScopedValueRollback>
#include <QScrollBar>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Maps a Qt slider action to the view's scroll action; any action not listed, such as a thumb
// drag, becomes `Thumb`, which takes the slider position passed alongside it.
ScrollAction toScrollAction(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        return ScrollAction::LineLeft;
    case QAbstractSlider::SliderSingleStepAdd:
        return ScrollAction::LineRight;
    case QAbstractSlider::SliderPageStepSub:
        return ScrollAction::PageLeft;
    case QAbstractSlider::SliderPageStepAdd:
        return ScrollAction::PageRight;
    case QAbstractSlider::SliderToMinimum:
        return ScrollAction::Left;
    case QAbstractSlider::SliderToMaximum:
        return ScrollAction::Right;
    default:
        return ScrollAction::Thumb;
    }
}

} // namespace

// The graphs, bars and tooltip are created with this widget as parent, so Qt deletes them with it;
// the document and engine are held by reference only.
CChartRecorderView::CChartRecorderView(CChartRecorderDoc& doc, QWidget* parent)
    : QWidget(parent), m_doc(doc), m_engine(doc.engine()), m_analog(new CGraph(this)),
      m_digital(new CGraph(this)), m_analogBar(new QScrollBar(Qt::Horizontal, this)),
      m_digitalBar(new QScrollBar(Qt::Horizontal, this)), m_toolTip(new CQRSToolTip(this))
{
    m_analog->setObjectName(QStringLiteral("analogGraph"));
    m_digital->setObjectName(QStringLiteral("digitalGraph"));
    m_analogBar->setObjectName(QStringLiteral("analogScrollBar"));
    m_digitalBar->setObjectName(QStringLiteral("digitalScrollBar"));
    const SettingsStore& settings = SettingsStore::instance();
    // A nonzero stored value turns the hover tooltip off; with nothing stored the default of 0
    // leaves it on.
    m_tooltipDisabled =
        settings.readInt(QStringLiteral("Settings"), QStringLiteral("DisablePlotTooltip"), 0) != 0;
    // Half the side of the square around the hovered point that keeps the tip up; with the default
    // 3 that square spans 7 by 7 pixels in `ShowHoverTooltip`.
    m_tooltipWindow = settings.readInt(QStringLiteral("Settings"), QStringLiteral("TooltipWindow"), 3);

    connect(&m_doc, &CChartRecorderDoc::samplesAppended, this, &CChartRecorderView::onPlotAppend);
    connect(&m_doc, &CChartRecorderDoc::chartDataChanged, this, &CChartRecorderView::onChartDataChanged);
    connect(&m_doc, &CChartRecorderDoc::channelSettingsChanged, this,
            &CChartRecorderView::onChannelSettingsChanged);
    // Takes the model's current axis settings before `chartDataChanged` can arrive, so the first
    // diff in `onChartDataChanged` compares with real values rather than zeros.
    rememberAxisSettings();
    connect(&m_doc, &CChartRecorderDoc::displayReset, this, &CChartRecorderView::onDisplayReset);
    connect(&m_doc, &CChartRecorderDoc::xRangeChanged, this, &CChartRecorderView::onXRange);
    connect(&m_doc, &CChartRecorderDoc::captionsChanged, this, &CChartRecorderView::onCaptions);
    connect(&m_doc, &CChartRecorderDoc::plotVisibilityChanged, this, &CChartRecorderView::onPlotVisibility);
    connect(&m_doc, &CChartRecorderDoc::recordingStatusChanged, this, &CChartRecorderView::onStatus);
    connect(&m_doc, &CChartRecorderDoc::recordingStopped, this, &CChartRecorderView::onStopped);
    // Any state but Stopped hides the tip and drops the measurer, whose index was built on stopped
    // samples that a recording will replace.
    connect(&m_doc, &CChartRecorderDoc::runStateChanged, this, [this](RunState state) {
        if (state != RunState::Stopped) {
            m_toolTip->dismiss();
            m_measurer.Drop();
        }
    });
    // The trigger instant of a pre-triggered recording, in a colour no cursor has by default.
    const auto showTriggerMark = [this](std::optional<std::int32_t> ms) {
        // No mark gives `nullopt`, which both graphs receive just as they would a mark.
        const std::optional<double> x = ms ? std::optional<double>(*ms) : std::nullopt;
        for (CGraph* g : {m_analog, m_digital})
            g->setMarker(x, QColor(255, 128, 0));
    };
    connect(&m_doc, &CChartRecorderDoc::triggerMarkChanged, this, showTriggerMark);
    // Shows a mark the document already holds, since the signal only reports later changes.
    showTriggerMark(m_doc.triggerMarkMs());
    connectGraph(*m_analog);
    connectGraph(*m_digital);
    for (QScrollBar* bar : {m_analogBar, m_digitalBar}) {
        connect(bar, &QScrollBar::actionTriggered, this, [this, bar](int action) {
            // The lambda captures which bar fired, so one handler serves both; the slider position
            // is read at the time the action fires.
            OnHScroll(bar == m_digitalBar, toScrollAction(action), bar->sliderPosition());
        });
    }
    // Runs after every connection is made, so the readouts and mode it emits reach their
    // listeners.
    SetUpGraphs();
}

CChartRecorderView::~CChartRecorderView() = default;

// Pan breaks out to the return after the switch, which also covers any value outside the enum.
CGraph::TrackMode CChartRecorderView::trackModeOf(InteractionMode mode)
{
    switch (mode) {
    case InteractionMode::Cursors:
        return CGraph::TrackMode::DragCursor;
    case InteractionMode::Zoom:
        return CGraph::TrackMode::ZoomRect;
    case InteractionMode::Pan:
        break;
    }
    return CGraph::TrackMode::Pan;
}

// Stores and emits one graph's readouts, then the measurements between that graph's two cursors.
// With the cursors hidden or the engine not stopped, it emits a default measurement carrying only
// the `digital` flag.
void CChartRecorderView::setCursorReadouts(bool digital, const CursorReadouts& readouts)
{
    (digital ? m_digitalReadouts : m_analogReadouts) = readouts;
    emit cursorReadoutsChanged(digital, readouts);
    // Only a stopped scope is measured: the index holds the samples, and a recording's next
    // push would have to copy them.
    CursorMeasurements measurements;
    measurements.digital = digital;
    if (m_engine.chartData().cursorsVisible && m_engine.runState() == RunState::Stopped) {
        const CGraph& g = digital ? *m_digital : *m_analog;
        // The measurer gets the x positions of cursors 1 and 2 and looks up channels through the
        // engine by id.
        measurements =
            m_measurer.Measure(digital, g.cursor(1)->x(), g.cursor(2)->x(),
                               [this](ChannelId id) -> const CChannel& { return m_engine.channel(id); });
    }
    emit cursorMeasurementsChanged(measurements);
}

// Gives both graphs the same handlers; each lambda captures its graph so it can tell which one
// raised the event.
void CChartRecorderView::connectGraph(CGraph& graph)
{
    CGraph* g = &graph;
    connect(g, &CGraph::mouseDown, this,
            [this, g](Qt::MouseButtons buttons, Qt::KeyboardModifiers, int x, int y) {
                // A right click opens the context menu even when the left button is also down, and
                // never starts a drag.
                if (buttons & Qt::RightButton) {
                    emit contextMenuWanted(g->mapToGlobal(QPoint(x, y)));
                    return;
                }
                // Drags start only with the left button while stopped; `m_dragging` lets the
                // release handler ignore releases that started nothing.
                if (!(buttons & Qt::LeftButton) || m_engine.runState() != RunState::Stopped)
                    return;
                m_dragging = true;
                // Both graphs change track mode together, and the release puts both back to
                // plot-area events.
                m_analog->setTrackMode(trackModeOf(m_interactionMode));
                m_digital->setTrackMode(trackModeOf(m_interactionMode));
                if (m_interactionMode == InteractionMode::Pan)
                    g->setCursor(Qt::ClosedHandCursor);
            });
    connect(g, &CGraph::mouseUp, this, [this, g](Qt::MouseButtons, Qt::KeyboardModifiers, int, int y) {
        if (!m_dragging)
            return;
        m_dragging = false;
        m_analog->setTrackMode(CGraph::TrackMode::PlotAreaEvents);
        m_digital->setTrackMode(CGraph::TrackMode::PlotAreaEvents);
        g->unsetCursor();
        if (m_interactionMode == InteractionMode::Pan || m_interactionMode == InteractionMode::Zoom) {
            // A release inside the digital graph's height drives the scroll bars from its axis; a
            // release above or below it, even on a drag begun there, uses the analog axis.
            const bool inDigital = g == m_digital && y >= 0 && y < m_digital->height();
            UpdateScrollBars(!inDigital);
        }
    });
    // An analog cursor move goes through `UpdateCursorReadouts`, which can carry its x to the
    // digital cursors; a digital move updates only the digital readouts.
    connect(g, &CGraph::cursorMoved, this, [this, g](int, double, double, bool) {
        if (g == m_analog) {
            UpdateCursorReadouts();
        } else {
            setCursorReadouts(true, ReadoutsFor(QPointF(m_digital->cursor(1)->x(), m_digital->cursor(1)->y()),
                                                QPointF(m_digital->cursor(2)->x(), m_digital->cursor(2)->y()),
                                                m_engine.chartData().cursorsVisible));
        }
    });
    connect(g, &CGraph::plotAreaMouseMove, this,
            [this, g](Qt::MouseButtons buttons, Qt::KeyboardModifiers, double x, double y) {
                ShowHoverTooltip(*g, buttons, x, y);
            });
    connect(g, &CGraph::plotMouseMove, this,
            [this, g](Qt::MouseButtons buttons, Qt::KeyboardModifiers, double x, double y, int, qsizetype) {
                // Over a plotted trace the mouse shows a cross; the hover tip follows as it does
                // over the plot area.
                g->setCursor(Qt::CrossCursor);
                ShowHoverTooltip(*g, buttons, x, y);
            });
}

// Configures both graphs from scratch from the chart settings and the stored chart length, then
// makes the resulting ranges the default zoom.
void CChartRecorderView::SetUpGraphs()
{
    const ChartData& chart = m_engine.chartData();
    rememberAxisSettings();
    const QString separator = DecimalSeparator();
    // The stored chart length sets each graph's starting length, 10000 when nothing is stored;
    // `drawHeld` later grows it to fit larger buffers.
    const int chartLength =
        SettingsStore::instance().readInt(QStringLiteral("Settings"), QStringLiteral("ChartLength"), 10000);
    for (CGraph* g : {m_analog, m_digital}) {
        const bool digital = g == m_digital;
        g->setPlotCount(digital ? kDigitalChannelCount : kAnalogChannelCount);
        g->setCaptionCount(digital ? kDigitalChannelCount : kAnalogChannelCount);
        g->setCursorCount(2);
        g->setDecimalSeparator(separator);
        g->xAxis().setCaption(digital ? QString() : QStringLiteral("Time (seconds)"));
        g->xAxis().setLabelFormat(QStringLiteral("*1E-3"));
        g->yAxis().setLabelFormat(separator + QStringLiteral("########"));
        g->yAxis().setGridVisible(true);
        g->setChartLength(chartLength);
        g->cursor(1)->setColor(ColourFromRef(chart.cursor1Colour));
        g->cursor(2)->setColor(ColourFromRef(chart.cursor2Colour));
        g->xAxis().setGridColor(ColourFromRef(chart.gridColour));
        g->yAxis().setGridColor(ColourFromRef(chart.gridColour));
        // Both graphs start at time 0 and show one full span.
        setXRange(*g, 0, chart.xSpanMs());
        g->setBreakGap(breakGap());
        g->setTrackMode(CGraph::TrackMode::PlotAreaEvents);
        // Captions are numbered from 1 and stay hidden until `onCaptions` gives them text.
        for (int i = 1; i <= g->captionCount(); ++i)
            g->caption(i)->setVisible(false);
    }
    for (const ChannelId id : ChannelId::all()) {
        const CChannel& c = m_engine.channel(id);
        CGraphPlot* plot = plotOf(id);
        plot->setColor(ColourFromRef(c.colour));
        plot->setVisible(c.enabled);
        plot->setLineStyle(LineStyleOf(id));
    }
    // The digital axis always keeps its fixed range; only the analog axis follows autoscale or the
    // model's limits.
    m_digital->yAxis().setMinMax(0, CChannel::kDigitalAxisMax);
    if (chart.autoscaleY)
        m_analog->yAxis().setAutoScale(true);
    else
        m_analog->yAxis().setMinMax(chart.yAxisMin, chart.yAxisMax);
    UpdateCursorReadouts();
    // Re-emits the current mode so listeners such as the status bar agree with the view.
    SetInteractionMode(m_interactionMode);
    // The ranges just set become the default zoom, and the scroll bars are taken from the analog
    // axis.
    RememberRanges(true);
    UpdateScrollBars(true);
}

Qt::PenStyle CChartRecorderView::LineStyleOf(ChannelId id)
{
    // Fixed per channel, so a printout without colour tells the traces apart the same way
    // every time.
    static constexpr Qt::PenStyle kStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                               Qt::DashDotDotLine};
    // Channel numbers start at 1, so channel 1 takes the first style; the five styles repeat, so
    // channel 6 gives (6 - 1) % 5 = 0 and is solid again, like channel 1.
    return kStyles[(id.number() - 1) % std::size(kStyles)];
}

double CChartRecorderView::breakGap() const
{
    // Derived from the engine's plot period and the chart's sample rate; `Replot` and
    // `onDisplayReset` recompute it because a load or reset can change the rate.
    return TraceBreakGapMs(m_engine.plotPeriodMs(), m_engine.chartData().sampleRate);
}

void CChartRecorderView::setXRange(CGraph& g, double minimum, double maximum)
{
    g.xAxis().setMinMax(minimum, maximum);
    // One major tick per time division, so the grid lines stay one division apart at any scroll
    // position.
    g.xAxis().setMajorTickSpacing(m_engine.chartData().timePerDiv);
}

void CChartRecorderView::rememberAxisSettings()
{
    const ChartData& chart = m_engine.chartData();
    // The snapshot that `onChartDataChanged` compares against to tell which axis settings changed.
    m_axes = AxisSettings{chart.timePerDiv, chart.autoscaleY, chart.yAxisMin, chart.yAxisMax};
}

void CChartRecorderView::onChartDataChanged()
{
    ShowAppearance();
    // The timebase and the Y range follow the model only where they changed, so that an edit of
    // a colour keeps the user's zoom.
    const ChartData& chart = m_engine.chartData();
    // Autoscale was on when last applied and is now off.
    if (m_axes.autoscale && !chart.autoscaleY) {
        // Autoscale switched off keeps the range the graph shows now.
        const CGraphAxis& y = m_analog->yAxis();
        // The limits are truncated toward zero, so a range of -2.7 to 5.9 compares as -2 to 5.
        const auto yMin = static_cast<std::int32_t>(y.minimum());
        const auto yMax = static_cast<std::int32_t>(y.maximum());
        // The model announces the limits it took, which brings this back with them.
        if (yMin < yMax && (yMin != chart.yAxisMin || yMax != chart.yAxisMax) &&
            m_doc.setYLimits(y.minimum(), y.maximum()).applied())
            return;
    }
    const AxisSettings now{chart.timePerDiv, chart.autoscaleY, chart.yAxisMin, chart.yAxisMax};
    // Only a change of timebase moves both graphs back to 0 and resizes the scroll bars; a colour
    // edit leaves the user's scroll position alone.
    if (now.timePerDiv != m_axes.timePerDiv) {
        setXRange(*m_analog, 0, chart.xSpanMs());
        setXRange(*m_digital, 0, chart.xSpanMs());
        UpdateScrollBars(true);
    }
    if (now.autoscale != m_axes.autoscale || now.yMin != m_axes.yMin || now.yMax != m_axes.yMax) {
        if (now.autoscale)
            m_analog->yAxis().setAutoScale(true);
        else
            m_analog->yAxis().setMinMax(now.yMin, now.yMax);
    }
    // Recorded last, so both comparisons above saw the settings from before this change.
    m_axes = now;
}

void CChartRecorderView::ShowAppearance()
{
    const ChartData& chart = m_engine.chartData();
    for (CGraph* g : {m_analog, m_digital}) {
        for (CGraphAxis* axis : {&g->xAxis(), &g->yAxis()}) {
            axis->setGridVisible(chart.showGrid);
            axis->setGridColor(ColourFromRef(chart.gridColour));
        }
        g->setPlotAreaColor(ColourFromRef(chart.backColour));
        QFont font(chart.graphFontName, chart.graphFontSize);
        font.setItalic(chart.graphFontItalic);
        // Weights of 700 and up are bold and anything lower is normal, so 600 draws normal.
        font.setWeight(chart.graphFontWeight >= 700 ? QFont::Bold : QFont::Normal);
        g->setLabelFont(font);
        g->cursor(1)->setColor(ColourFromRef(chart.cursor1Colour));
        g->cursor(2)->setColor(ColourFromRef(chart.cursor2Colour));
    }
    m_analog->yAxis().setCaption(chart.yAxisLabel);
    m_digital->yAxis().setCaption(chart.yAxisLabel.isEmpty() ? QString() : QStringLiteral("  "));
}

void CChartRecorderView::ApplyChartData()
{
    const ChartData& chart = m_engine.chartData();
    rememberAxisSettings();
    ShowAppearance();
    // Keeps the current left edge and applies the new span: with the left edge at 5000 and a span
    // of 10000, both graphs show 5000 to 15000.
    const double xMin = m_analog->xAxis().minimum();
    setXRange(*m_analog, xMin, xMin + chart.xSpanMs());
    setXRange(*m_digital, xMin, xMin + chart.xSpanMs());
    // With autoscale on, the Y ranges on both graphs are left as they are.
    if (!chart.autoscaleY) {
        m_analog->yAxis().setMinMax(chart.yAxisMin, chart.yAxisMax);
        m_digital->yAxis().setMinMax(0, CChannel::kDigitalAxisMax);
    }
    // Visible cursors force cursor mode, and the toggle runs only when another mode is active,
    // because in cursor mode it would hide them.
    if (chart.cursorsVisible) {
        ShowCursors(true);
        if (m_interactionMode != InteractionMode::Cursors)
            ToggleCursorMode();
    }
    for (const ChannelId id : ChannelId::all())
        plotOf(id)->setColor(ColourFromRef(m_engine.channel(id).colour));
    UpdateScrollBars(true);
}

void CChartRecorderView::ApplyYAxisLabel(const QString& label)
{
    m_doc.setYAxisLabel(label);
}

// The chart commands change the model; the appearance follows from its announcement,
// and the axes keep their zoom.
void CChartRecorderView::OnShowGrid()
{
    // Flips the grid from the model's current state rather than from the graph's.
    m_doc.setGridShown(!m_engine.chartData().showGrid);
}

void CChartRecorderView::OnGridColour()
{
    // A cancelled colour dialog returns nothing, so the model is unchanged.
    if (const auto colour = UserPrompt::current().chooseColour(m_engine.chartData().gridColour))
        m_doc.setGridColour(*colour);
}

void CChartRecorderView::OnBackColour()
{
    if (const auto colour = UserPrompt::current().chooseColour(m_engine.chartData().backColour))
        m_doc.setBackColour(*colour);
}

void CChartRecorderView::OnGraphFont()
{
    const ChartData& chart = m_engine.chartData();
    const auto font = UserPrompt::current().chooseFont(
        {chart.graphFontName, chart.graphFontSize, chart.graphFontWeight, chart.graphFontItalic});
    if (!font)
        return;
    m_doc.setGraphFont(font->name, font->pointSize, font->weight, font->italic);
    // Unlike the other commands it also pushes all chart settings at once, which takes a new axis
    // snapshot and keeps the current left edge.
    ApplyChartData();
}

void CChartRecorderView::OnPan()
{
    // Each graph then pans on its own, and each scroll bar moves only its own graph.
    m_linkedPan = false;
    SetInteractionMode(InteractionMode::Pan);
}

void CChartRecorderView::OnPanBoth()
{
    m_linkedPan = true;
    SetInteractionMode(InteractionMode::Pan);
    // Linking again brings both graphs and bars into line with the analog axis.
    UpdateScrollBars(true);
}

void CChartRecorderView::OnZoom()
{
    m_linkedPan = false;
    // Passes through Pan so the analog bar is resynced with linking off, which touches only the
    // analog graph, and listeners see both mode changes before Zoom.
    SetInteractionMode(InteractionMode::Pan);
    UpdateScrollBars(true);
    SetInteractionMode(InteractionMode::Zoom);
}

void CChartRecorderView::RestoreData()
{
    {
        // Every trace is drawn by the replot, once.
        const QScopedValueRollback replotting(m_replotting, true);
        m_doc.RestoreKeptAnalogSettings();
    }
    // Redrawn as from a file, so the restored traces also become the default zoom.
    Replot(true);
}

void CChartRecorderView::Replot(bool fromFile)
{
    // The ranges are saved before the plots are cleared; with `fromFile` they also become the
    // default that `DefaultZoom` below returns to.
    RememberRanges(fromFile);
    for (CGraph* g : {m_analog, m_digital}) {
        g->clearData();
        g->setBreakGap(breakGap()); // a loaded scope brings its own sample rate
    }
    std::vector<ChannelId> enabled;
    for (const ChannelId id : ChannelId::all()) {
        const CChannel& c = m_engine.channel(id);
        CGraphPlot* plot = plotOf(id);
        plot->setColor(ColourFromRef(c.colour));
        plot->setVisible(c.enabled);
        if (c.enabled)
            enabled.push_back(id);
    }
    // The engine's recording time already reaches the last sample after a stop or a load.
    const std::int32_t elapsed = std::max(m_engine.elapsedMs(), drawHeld(enabled));
    if (fromFile)
        DefaultZoom();
    const int span = m_engine.chartData().xSpanMs();
    // Only a view still at time 0 jumps to the newest span: with a span of 10000 and 25000 ms of
    // data it shows 15000 to 25000; a view the user has scrolled stays where it is.
    if (m_analog->xAxis().minimum() == 0 && span < elapsed) {
        setXRange(*m_analog, elapsed - span, elapsed);
        setXRange(*m_digital, elapsed - span, elapsed);
    }
    UpdateScrollBars(true);
}

std::int32_t CChartRecorderView::drawHeld(const std::vector<ChannelId>& ids)
{
    std::int32_t latest = 0;
    // The graphs draw the channels' own buffers: only the pyramids are built, all channels
    // at once, so that a stop or a load of millions of samples shows at once.
    std::vector<std::pair<ChannelId, std::unique_ptr<PlotRing>>> rings;
    for (const ChannelId id : ids) {
        const CChannel& c = m_engine.channel(id);
        plotOf(id)->clearData();
        // The transform is recorded for every id passed, even one with no samples, so later
        // comparisons in `onChannelSettingsChanged` and `remapLive` start from it.
        m_drawn[static_cast<std::size_t>(id.scopeIndex())] = {c.TransformFactor(), c.TransformTerm()};
        CChannel::HeldSamples held = c.ShareHeld();
        // A channel holding no samples keeps the cleared plot and adds nothing to `latest`.
        if (held.count == 0)
            continue;
        // The ring takes the share's owner handle along with its ring position, capacity, start,
        // count and the channel's transform.
        rings.emplace_back(id, std::make_unique<PlotRing>(PlotRing::Source{
                                   std::move(held.owner), held.ring, held.capacity, held.start, held.count,
                                   c.TransformFactor(), c.TransformTerm()}));
        latest = std::max(latest, c.lastSample().time);
    }
    std::vector<PlotRing*> toBuild;
    for (const auto& [id, ring] : rings)
        toBuild.push_back(ring.get());
    // A failed build shows a warning, yet the rings are still handed to their plots below.
    if (!PlotRing::buildAll(toBuild))
        UserPrompt::current().message(QStringLiteral("Insufficient memory available for temp.buffer."),
                                      UserPrompt::Icon::Warning);
    for (auto& [id, ring] : rings) {
        CGraph& g = graphOf(id);
        // A graph's chart length only grows here, to fit the largest ring it shows.
        if (ring->size() > g.chartLength())
            g.setChartLength(ring->size());
        // Ownership of the ring moves to the plot, leaving an empty pointer in `rings`.
        plotOf(id)->chartShow(std::move(ring));
    }
    return latest;
}

void CChartRecorderView::remapLive(ChannelId id)
{
    const CChannel& c = m_engine.channel(id);
    DrawnTransform& drawn = m_drawn[static_cast<std::size_t>(id.scopeIndex())];
    const DrawnTransform now{c.TransformFactor(), c.TransformTerm()};
    // An unchanged transform leaves the points as drawn.
    if (now == drawn)
        return;
    // The live points are the display of raw values through the transform they were drawn
    // with: mapped back and through the new one, without waiting for the stop. A factor of 0
    // left nothing to map back; those points wait for the stop's redraw.
    CGraphPlot* plot = plotOf(id);
    const qsizetype n = plot->pointCount();
    if (drawn.factor != 0 && n > 0) {
        std::vector<double> x(static_cast<std::size_t>(n));
        std::vector<double> y(static_cast<std::size_t>(n));
        for (qsizetype i = 0; i < n; ++i) {
            // Inverts the old mapping and applies the new one: drawn with factor 2 and term 1, a
            // point at 7 is raw (7 - 1) / 2 = 3, and with factor 10 and term 0 it becomes 30;
            // `long double` limits rounding across the two steps.
            const long double raw = (static_cast<long double>(plot->y(i)) - drawn.term) / drawn.factor;
            x[static_cast<std::size_t>(i)] = plot->x(i);
            y[static_cast<std::size_t>(i)] = static_cast<double>(raw * now.factor + now.term);
        }
        plot->clearData();
        plot->chartAppend(x, y);
    }
    // The new transform is recorded whether or not any points were remapped.
    drawn = now;
}

void CChartRecorderView::onChannelSettingsChanged(ChannelId id)
{
    // Changes announced during `RestoreData` wait for its single replot.
    if (m_replotting)
        return;
    // While recording, each tick's points take the channel's settings as they are then.
    if (m_engine.runState() != RunState::Stopped) {
        remapLive(id);
        return;
    }
    const CChannel& c = m_engine.channel(id);
    // A disabled channel is not redrawn; its plot is hidden elsewhere.
    if (!c.enabled)
        return;
    const CGraphPlot* plot = plotOf(id);
    const DrawnTransform now{c.TransformFactor(), c.TransformTerm()};
    // The redraw is skipped when the plot was drawn with the same transform and shows as many
    // points as the channel holds; otherwise only this channel is redrawn.
    if (now == m_drawn[static_cast<std::size_t>(id.scopeIndex())] && plot->pointCount() == c.heldCount())
        return;
    drawHeld({id});
}

void CChartRecorderView::ShowLoadedScope(bool fromFile)
{
    // Captions of a recording's failures do not belong to data read from a file.
    onCaptions(false, {}, 0);
    // An empty list hides every caption, here on the digital graph as on the analog graph above.
    onCaptions(true, {}, 0);
    // The chart settings go first so the span and Y range are in place before the traces are drawn
    // and placed.
    ApplyChartData();
    Replot(fromFile);
    if (m_engine.chartData().autoscaleY) {
        m_analog->yAxis().setAutoScale(true);
        // Autoscale is applied after the replot so it scales to the newly drawn data.
        m_analog->yAxis().autoScaleNow();
    }
}

void CChartRecorderView::RememberRanges(bool asDefault)
{
    // Takes both graphs' current ranges; as a default only the analog ranges are kept, because
    // `DefaultZoom` gives the digital graph its fixed Y range.
    m_savedAnalog = {m_analog->xAxis().minimum(), m_analog->xAxis().maximum(), m_analog->yAxis().minimum(),
                     m_analog->yAxis().maximum()};
    m_savedDigital = {m_digital->xAxis().minimum(), m_digital->xAxis().maximum(),
                      m_digital->yAxis().minimum(), m_digital->yAxis().maximum()};
    if (asDefault)
        m_defaultZoom = m_savedAnalog;
}

void CChartRecorderView::DefaultZoom()
{
    // Both graphs take the analog default x range, which keeps them aligned in time.
    setXRange(*m_analog, m_defaultZoom.xMin, m_defaultZoom.xMax);
    setXRange(*m_digital, m_defaultZoom.xMin, m_defaultZoom.xMax);
    m_analog->yAxis().setMinMax(m_defaultZoom.yMin, m_defaultZoom.yMax);
    m_digital->yAxis().setMinMax(0, CChannel::kDigitalAxisMax);
    // The restored view becomes the saved and default range again, and linked pan is turned back
    // on.
    RememberRanges(true);
    m_linkedPan = true;
    SetInteractionMode(InteractionMode::Pan);
    UpdateScrollBars(true);
}

void CChartRecorderView::SetInteractionMode(InteractionMode mode)
{
    // Emits even when the mode is unchanged, which callers use to resync listeners.
    m_interactionMode = mode;
    emit interactionModeChanged(mode);
}

void CChartRecorderView::placeCursors()
{
    for (CGraph* g : {m_analog, m_digital}) {
        // Each graph places its cursors inside its own visible ranges, and the digital graph is
        // flagged so its placement can differ.
        const auto at = CursorPlacement(g->xAxis().minimum(), g->xAxis().maximum(), g->yAxis().minimum(),
                                        g->yAxis().maximum(), g == m_digital);
        g->cursor(1)->setPosition(at[0].x(), at[0].y());
        g->cursor(2)->setPosition(at[1].x(), at[1].y());
    }
    UpdateCursorReadouts();
}

void CChartRecorderView::ToggleCursorMode()
{
    if (m_interactionMode != InteractionMode::Cursors) {
        // The mode in use is kept so leaving cursor mode returns to it.
        m_previousMode = m_interactionMode;
        SetInteractionMode(InteractionMode::Cursors);
        ShowCursors(true);
        placeCursors();
        emit cursorsPanelWanted();
        return;
    }
    ShowCursors(false);
    // If the remembered mode was itself Cursors, Pan is used so leaving cursor mode never stays in
    // it.
    SetInteractionMode(m_previousMode == InteractionMode::Cursors ? InteractionMode::Pan : m_previousMode);
}

void CChartRecorderView::ShowCursors(bool visible)
{
    const ChartData& chart = m_engine.chartData();
    for (CGraph* g : {m_analog, m_digital}) {
        if (visible) {
            g->cursor(1)->setColor(ColourFromRef(chart.cursor1Colour));
            g->cursor(2)->setColor(ColourFromRef(chart.cursor2Colour));
        }
        g->cursor(1)->setVisible(visible);
        g->cursor(2)->setVisible(visible);
    }
    // The model is told only on a real change, so showing cursors that are already shown does not
    // trigger another announcement.
    if (chart.cursorsVisible != visible)
        m_doc.setCursorsVisible(visible);
    UpdateCursorReadouts();
}

void CChartRecorderView::UpdateCursorReadouts()
{
    const bool visible = m_engine.chartData().cursorsVisible;
    const CGraphCursor& a1 = *m_analog->cursor(1);
    const CGraphCursor& a2 = *m_analog->cursor(2);
    setCursorReadouts(false, ReadoutsFor(QPointF(a1.x(), a1.y()), QPointF(a2.x(), a2.y()), visible));
    // With linked pan the digital cursors take the analog cursors' x and keep their own y, so both
    // sets read the same instants.
    if (m_linkedPan) {
        m_digital->cursor(1)->setX(a1.x());
        m_digital->cursor(2)->setX(a2.x());
        setCursorReadouts(true, ReadoutsFor(QPointF(m_digital->cursor(1)->x(), m_digital->cursor(1)->y()),
                                            QPointF(m_digital->cursor(2)->x(), m_digital->cursor(2)->y()),
                                            visible));
    }
}

void CChartRecorderView::UpdateScrollBars(bool useAnalogAxis)
{
    CGraph& ref = useAnalogAxis ? *m_analog : *m_digital;
    // One scroll state is derived from the chosen graph's x range, the elapsed time and the
    // timebase, and is copied to every bar that follows.
    const ScrollBarState state = ScrollBarsFor(ref.xAxis().minimum(), ref.xAxis().maximum(),
                                               m_engine.elapsedMs(), m_engine.chartData().timePerDiv);
    auto apply = [&](CGraph& g, QScrollBar* bar, ScrollBarState& stored) {
        stored = state;
        // The axis takes the state's range, which may differ from the range it was derived from.
        g.xAxis().setMinMax(state.axisMinimum(), state.axisMaximum());
        // The bar's signals stay blocked until the lambda returns, so setting its range and value
        // sends nothing out.
        const QSignalBlocker block(bar);
        bar->setRange(0, state.maxPosition());
        bar->setPageStep(state.page);
        bar->setSingleStep(10);
        bar->setValue(state.position);
    };
    // Linked, both graphs and bars take the same state; otherwise only the graph whose axis was
    // used.
    if (m_linkedPan || useAnalogAxis)
        apply(*m_analog, m_analogBar, m_analogScroll);
    if (m_linkedPan || !useAnalogAxis)
        apply(*m_digital, m_digitalBar, m_digitalScroll);
}

void CChartRecorderView::OnHScroll(bool digital, ScrollAction action, int thumbPosition)
{
    // Scrolling is ignored while recording.
    if (m_engine.runState() != RunState::Stopped)
        return;
    ScrollBarState& state = digital ? m_digitalScroll : m_analogScroll;
    // The new position is computed from the state of the bar that fired; linked, the other graph
    // takes the same position.
    state.position = ScrollTarget(state, action, thumbPosition);
    auto move = [&](CGraph& g, QScrollBar* bar, ScrollBarState& stored) {
        stored.position = state.position;
        // The visible span is one page wide from the new left edge.
        g.xAxis().setMinMax(stored.axisMinimum(), stored.axisMinimum() + stored.page);
        bar->setSliderPosition(stored.position);
    };
    if (digital || m_linkedPan)
        move(*m_digital, m_digitalBar, m_digitalScroll);
    if (!digital || m_linkedPan)
        move(*m_analog, m_analogBar, m_analogScroll);
}

void CChartRecorderView::ShowHoverTooltip(const CGraph& graph, Qt::MouseButtons buttons, double x, double y)
{
    // No tip while recording, while any button is held, or when turned off in the settings.
    if (m_engine.runState() != RunState::Stopped || buttons != Qt::NoButton || m_tooltipDisabled)
        return;
    // Graph values map to a pixel on the graph and then to this widget's coordinates, where the
    // tip's hot rectangle is measured.
    const QPoint at = graph.mapTo(this, graph.valueToPosition(x, y).toPoint());
    const QRect hot(at - QPoint(m_tooltipWindow, m_tooltipWindow),
                    at + QPoint(m_tooltipWindow, m_tooltipWindow));
    m_toolTip->activate(hot, QString(), HoverTooltipText(x, y));
}

void CChartRecorderView::setGraphsShown(bool analog, bool digital)
{
    m_analogShown = analog;
    m_digitalShown = digital;
    Layout();
}

void CChartRecorderView::Layout()
{
    const int bar = m_analogBar->sizeHint().height();
    // Both bars are given the analog bar's hinted height, and heights the layout computes below
    // zero are clamped to 0.
    const ViewLayout l = LayoutFor(height(), bar, m_analogShown, m_digitalShown);
    const int w = width();
    m_analog->setVisible(l.analogShown);
    m_analogBar->setVisible(l.analogShown);
    m_digital->setVisible(l.digitalShown);
    m_digitalBar->setVisible(l.digitalShown);
    if (l.analogShown) {
        m_analog->setGeometry(0, l.analogTop, w, std::max(0, l.analogHeight));
        m_analogBar->setGeometry(0, l.analogBarTop, w, bar);
    }
    if (l.digitalShown) {
        m_digital->setGeometry(0, l.digitalTop, w, std::max(0, l.digitalHeight));
        m_digitalBar->setGeometry(0, l.digitalBarTop, w, bar);
    }
}

void CChartRecorderView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Layout();
}

void CChartRecorderView::setBaseTitle(const QString& title)
{
    m_baseTitle = title;
    // Rebuilds the window title from the new base title and the engine's current status.
    onStatus(m_engine.statusText());
}

void CChartRecorderView::onDisplayReset(int chartLength)
{
    const ChartData& chart = m_engine.chartData();
    for (CGraph* g : {m_analog, m_digital}) {
        g->clearData();
        // Takes the chart length the reset carries, which can replace one that `drawHeld` grew.
        g->setChartLength(chartLength);
        g->setBreakGap(breakGap());
        setXRange(*g, 0, chart.xSpanMs());
    }
    if (chart.autoscaleY)
        m_analog->yAxis().setAutoScale(true);
    else
        m_analog->yAxis().setMinMax(chart.yAxisMin, chart.yAxisMax);
    m_digital->yAxis().setMinMax(0, CChannel::kDigitalAxisMax);
    for (const ChannelId id : ChannelId::all()) {
        const CChannel& c = m_engine.channel(id);
        CGraphPlot* plot = plotOf(id);
        plot->setColor(ColourFromRef(c.colour));
        plot->setVisible(c.enabled);
        // The current transforms are recorded so `remapLive` compares later changes against what
        // the new recording draws with.
        m_drawn[static_cast<std::size_t>(id.scopeIndex())] = {c.TransformFactor(), c.TransformTerm()};
    }
}

void CChartRecorderView::onPlotAppend(ChannelId id, const TraceBlock& block)
{
    // Each block is appended to the plot as it arrives; nothing is redrawn.
    plotOf(id)->chartAppend(block.data);
}

void CChartRecorderView::onXRange(double minMs, double maxMs)
{
    // Both graphs take the same range; the scroll bars are not updated here.
    m_analog->xAxis().setMinMax(minMs, maxMs);
    m_digital->xAxis().setMinMax(minMs, maxMs);
}

void CChartRecorderView::onCaptions(bool digital, const QStringList& texts, std::uint32_t colour)
{
    CGraph& g = digital ? *m_digital : *m_analog;
    // Caption i shows text i - 1 and all shown captions share one colour; with 2 texts and 4
    // captions, captions 1 and 2 show and 3 and 4 are hidden; texts beyond the caption count are
    // ignored.
    for (int i = 1; i <= g.captionCount(); ++i) {
        CGraphCaption* caption = g.caption(i);
        if (i <= texts.size()) {
            caption->setText(texts[i - 1]);
            caption->setColor(ColourFromRef(colour));
            caption->setVisible(true);
        } else {
            caption->setVisible(false);
        }
    }
}

void CChartRecorderView::onPlotVisibility(ChannelId id, bool visible, std::uint32_t colour, bool cleared)
{
    CGraphPlot* plot = plotOf(id);
    // Data is dropped only when the model reports the trace as cleared; otherwise only its colour
    // and visibility change.
    if (cleared)
        plot->clearData();
    plot->setColor(ColourFromRef(colour));
    plot->setVisible(visible);
}

void CChartRecorderView::onStatus(const QString& status)
{
    setWindowTitle(TitleWithStatus(m_baseTitle, status));
}

void CChartRecorderView::onStopped()
{
    // The captions of failed channels stay until the next start, so the user learns what failed.
    Replot(false);
    // The ranges after the replot become the default zoom, the mode is re-emitted and the bars
    // resynced.
    RememberRanges(true);
    SetInteractionMode(m_interactionMode);
    UpdateScrollBars(true);
    if (m_engine.chartData().autoscaleY)
        m_analog->yAxis().autoScaleNow();
}
