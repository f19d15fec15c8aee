/*
 * Shows a scope's recording as two stacked graphs, analog and digital, each with its own
 * horizontal scroll bar, all fed by a RecordingEngine's signals. While the engine records, its
 * signals clear, append to and range the graphs. Once it is stopped, the mouse handlers allow pan,
 * zoom and two measuring cursors, and the scroll bars move the X axes. m_linkedPan decides whether
 * scrolling, scroll-bar state and cursor X positions on one graph carry over to the other.
 * m_interactionMode, the saved ranges and the ChartData held by the engine are shared by almost
 * every method. Replot rebuilds the plots from the channel buffers after a stop or a load.
 */
#include "chartrecorderview.h"

#include "qrstooltip.h"

#include "comms/comms.h"
#include "components/graph/graph.h"
#include "platform/initext.h"
#include "platform/locale.h"
#include "platform/settingsstore.h"
#include "platform/userprompt.h"

#include <QFileInfo>
#include <QScrollBar>

#include <algorithm>

namespace {

// Any action not listed here, such as a drag of the slider, is handled as a thumb position.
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

CChartRecorderView::CChartRecorderView(std::unique_ptr<CComms> comms, const Clock& clock, QWidget* parent)
    : QWidget(parent), m_engine(std::make_unique<RecordingEngine>(std::move(comms), clock)),
      m_analog(new CGraph(this)), m_digital(new CGraph(this)), m_analogBar(new QScrollBar(Qt::Horizontal, this)),
      m_digitalBar(new QScrollBar(Qt::Horizontal, this)), m_toolTip(new CQRSToolTip(this))
{
    m_analog->setObjectName(QStringLiteral("analogGraph"));
    m_digital->setObjectName(QStringLiteral("digitalGraph"));
    m_analogBar->setObjectName(QStringLiteral("analogScrollBar"));
    m_digitalBar->setObjectName(QStringLiteral("digitalScrollBar"));
    const SettingsStore& settings = SettingsStore::instance();
    // A nonzero "DisablePlotTooltip" turns hover tips off. "TooltipWindow" is the half-width in
    // pixels of the hot rectangle ShowHoverTooltip builds, 3 by default.
    m_tooltipDisabled = settings.readInt(QStringLiteral("Settings"), QStringLiteral("DisablePlotTooltip"), 0) != 0;
    m_tooltipWindow = settings.readInt(QStringLiteral("Settings"), QStringLiteral("TooltipWindow"), 3);

    RecordingEngine* e = m_engine.get();
    connect(e, &RecordingEngine::displayReset, this, &CChartRecorderView::onDisplayReset);
    connect(e, &RecordingEngine::plotAppend, this, &CChartRecorderView::onPlotAppend);
    connect(e, &RecordingEngine::xRangeChanged, this, &CChartRecorderView::onXRange);
    connect(e, &RecordingEngine::captionsChanged, this, &CChartRecorderView::onCaptions);
    connect(e, &RecordingEngine::plotVisibilityChanged, this, &CChartRecorderView::onPlotVisibility);
    connect(e, &RecordingEngine::statusTextChanged, this, &CChartRecorderView::onStatus);
    connect(e, &RecordingEngine::recordingStopped, this, &CChartRecorderView::onStopped);
    // Hover tips are only offered while stopped, so a tip still open is dismissed as soon as a run
    // starts.
    connect(e, &RecordingEngine::runStateChanged, this, [this](RunState state) {
        if (state != RunState::Stopped)
            m_toolTip->dismiss();
    });
    connectGraph(*m_analog);
    connectGraph(*m_digital);
    for (QScrollBar* bar : {m_analogBar, m_digitalBar}) {
        // The lambda tells the two bars apart by comparing against m_digitalBar, and passes the
        // slider's current position as the thumb position.
        connect(bar, &QScrollBar::actionTriggered, this, [this, bar](int action) {
            OnHScroll(bar == m_digitalBar, toScrollAction(action), bar->sliderPosition());
        });
    }
    // Called after the connections, since it reads the engine's chart data and channels and emits
    // interactionModeChanged.
    SetUpGraphs();
}

CChartRecorderView::~CChartRecorderView()
{
    // The engine stops a running recording while the graphs still exist.
    m_engine.reset();
}

// Colours are stored as 0x00BBGGRR, with red in the low byte: the default grid colour 0x006000
// becomes QColor(0, 96, 0).
QColor CChartRecorderView::ToColor(std::uint32_t c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

void CChartRecorderView::connectGraph(CGraph& graph)
{
    CGraph* g = &graph;
    connect(g, &CGraph::mouseDown, this, [this, g](Qt::MouseButtons buttons, Qt::KeyboardModifiers, int x, int y) {
        // A right click asks for the context menu in any run state; a left drag only starts while
        // stopped.
        if (buttons & Qt::RightButton) {
            emit contextMenuWanted(g->mapToGlobal(QPoint(x, y)));
            return;
        }
        if (!(buttons & Qt::LeftButton) || m_engine->runState() != RunState::Stopped)
            return;
        // Both graphs take the current interaction mode as their track mode, so a drag works the
        // same on either graph.
        m_dragging = true;
        m_analog->setTrackMode(m_interactionMode);
        m_digital->setTrackMode(m_interactionMode);
        if (m_interactionMode == ModePan)
            g->setCursor(Qt::ClosedHandCursor);
    });
    connect(g, &CGraph::mouseUp, this, [this, g](Qt::MouseButtons, Qt::KeyboardModifiers, int, int y) {
        // A mouse-up without a drag started by mouseDown is ignored. Afterwards both graphs go
        // back to plot-area tracking.
        if (!m_dragging)
            return;
        m_dragging = false;
        m_analog->setTrackMode(CGraph::TrackPlotAreaEvents);
        m_digital->setTrackMode(CGraph::TrackPlotAreaEvents);
        g->unsetCursor();
        if (m_interactionMode == ModePan || m_interactionMode == ModeZoom) {
            // After a pan or zoom, the scroll bars follow the digital axis only when the button
            // was released inside the digital graph's height; otherwise the analog axis is the
            // reference.
            const bool inDigital = g == m_digital && y >= 0 && y < m_digital->height();
            UpdateScrollBars(!inDigital);
        }
    });
    connect(g, &CGraph::cursorMoved, this, [this, g](int, double, double, bool) {
        // A move of an analog cursor goes through UpdateCursorReadouts, which under linked pan
        // also moves the digital cursors. A move of a digital cursor updates only the digital
        // readouts.
        if (g == m_analog) {
            UpdateCursorReadouts();
        } else {
            m_digitalReadouts = ReadoutsFor(QPointF(m_digital->cursor(1)->x(), m_digital->cursor(1)->y()),
                                            QPointF(m_digital->cursor(2)->x(), m_digital->cursor(2)->y()),
                                            m_engine->chartData().cursorsVisible);
            if (m_sink)
                m_sink->setDigitalReadouts(m_digitalReadouts);
        }
    });
    connect(g, &CGraph::plotAreaMouseMove, this,
            [this, g](Qt::MouseButtons buttons, Qt::KeyboardModifiers, double x, double y) {
                ShowHoverTooltip(*g, buttons, x, y);
            });
    connect(g, &CGraph::plotMouseMove, this,
            [this, g](Qt::MouseButtons buttons, Qt::KeyboardModifiers, double x, double y, int, qsizetype) {
                // Over a plot the pointer becomes a cross. Both hover signals lead to the same
                // tooltip check.
                g->setCursor(Qt::CrossCursor);
                ShowHoverTooltip(*g, buttons, x, y);
            });
}

void CChartRecorderView::SetUpGraphs()
{
    const ChartData& chart = m_engine->chartData();
    const QString separator = DecimalSeparator();
    // The chart length comes from the user settings, 10000 if unset. Replot may later grow it to
    // fit a whole trace.
    const int chartLength =
        SettingsStore::instance().readInt(QStringLiteral("Settings"), QStringLiteral("ChartLength"), 10000);
    for (CGraph* g : {m_analog, m_digital}) {
        const bool digital = g == m_digital;
        g->setPlotCount(digital ? RecordingEngine::kDigitalCount : RecordingEngine::kAnalogCount);
        g->setCaptionCount(digital ? RecordingEngine::kDigitalCount : RecordingEngine::kAnalogCount);
        g->setCursorCount(2);
        g->setDecimalSeparator(separator);
        g->xAxis().setCaption(digital ? QString() : QStringLiteral("Time (seconds)"));
        g->xAxis().setLabelFormat(QStringLiteral("*1E-3"));
        g->yAxis().setLabelFormat(separator + QStringLiteral("########"));
        g->yAxis().setGridVisible(true);
        g->setChartLength(chartLength);
        g->cursor(1)->setColor(ToColor(chart.cursor1Colour));
        g->cursor(2)->setColor(ToColor(chart.cursor2Colour));
        g->xAxis().setGridColor(ToColor(chart.gridColour));
        g->yAxis().setGridColor(ToColor(chart.gridColour));
        // The first X range is ten divisions from 0: at 100 ms per division that is 0..1000 ms.
        setXRange(*g, 0, chart.xSpanMs());
        g->setTrackMode(CGraph::TrackPlotAreaEvents);
        for (int i = 1; i <= g->captionCount(); ++i)
            g->caption(i)->setVisible(false);
    }
    // Channels 0..7 go to the analog graph and 8..11 to the digital one, and the index within the
    // set picks the default colour. Digital channels are also forced into their band.
    for (int i = 0; i < RecordingEngine::kChannelCount; ++i) {
        CChannel& c = m_engine->channel(i);
        const bool digital = i >= RecordingEngine::kAnalogCount;
        c.index = digital ? i - RecordingEngine::kAnalogCount : i;
        c.SetDefaultColour(c.index);
        if (digital)
            c.ForceDigitalDisplay(c.index);
        CGraphPlot* plot = graphOf(i).plot(plotOf(i));
        plot->setColor(ToColor(c.colour));
        plot->setVisible(c.enabled);
    }
    // The digital Y axis is fixed at 0..7, which is kDigitalAxisMax for four bands of two units
    // each.
    m_digital->yAxis().setMinMax(0, 7);
    if (chart.autoscaleY)
        m_analog->yAxis().setAutoScale(true);
    else
        m_analog->yAxis().setMinMax(chart.yAxisMin, chart.yAxisMax);
    UpdateCursorReadouts();
    SetInteractionMode(m_interactionMode);
    // The starting view becomes the default zoom before the scroll bars are derived from the
    // analog axis.
    RememberRanges(true);
    UpdateScrollBars(true);
}

void CChartRecorderView::setXRange(CGraph& g, double minimum, double maximum)
{
    g.xAxis().setMinMax(minimum, maximum);
    // Every X range change also resets the tick spacing to one division, so the grid keeps one
    // line per division.
    g.xAxis().setMajorTickSpacing(m_engine->chartData().timePerDiv);
}

void CChartRecorderView::ApplyChartData()
{
    const ChartData& chart = m_engine->chartData();
    for (CGraph* g : {m_analog, m_digital}) {
        for (CGraphAxis* axis : {&g->xAxis(), &g->yAxis()}) {
            axis->setGridVisible(chart.showGrid);
            axis->setGridColor(ToColor(chart.gridColour));
        }
        g->setPlotAreaColor(ToColor(chart.backColour));
        QFont font(chart.graphFontName, chart.graphFontSize);
        font.setItalic(chart.graphFontItalic);
        // A weight of 700 or more maps to bold; anything lighter maps to normal.
        font.setWeight(chart.graphFontWeight >= 700 ? QFont::Bold : QFont::Normal);
        g->setLabelFont(font);
    }
    ApplyYAxisLabel(chart.yAxisLabel);
    // The left edge is kept and only the span changes: with xMin 2000 and 500 ms per division the
    // range becomes 2000..7000.
    const double xMin = m_analog->xAxis().minimum();
    setXRange(*m_analog, xMin, xMin + chart.xSpanMs());
    setXRange(*m_digital, xMin, xMin + chart.xSpanMs());
    // With autoscale on, the analog Y axis is left to the graph.
    if (!chart.autoscaleY) {
        m_analog->yAxis().setMinMax(chart.yAxisMin, chart.yAxisMax);
        m_digital->yAxis().setMinMax(0, 7);
    }
    // Cursors that are visible in the chart data put the view into cursor mode. A false value does
    // not hide cursors that are already shown.
    if (chart.cursorsVisible) {
        ShowCursors(true);
        if (m_interactionMode != ModeCursors)
            ToggleCursorMode();
    }
    for (int i = 0; i < RecordingEngine::kChannelCount; ++i)
        graphOf(i).plot(plotOf(i))->setColor(ToColor(m_engine->channel(i).colour));
    UpdateScrollBars(true);
}

void CChartRecorderView::ApplyYAxisLabel(const QString& label)
{
    // The label is stored in the chart data as well, so it is saved with the scope.
    m_engine->chartData().yAxisLabel = label;
    m_analog->yAxis().setCaption(label);
    m_digital->yAxis().setCaption(label.isEmpty() ? QString() : QStringLiteral("  "));
}

void CChartRecorderView::OnShowGrid()
{
    // The grid alone: the axes keep their zoom.
    const bool show = !m_engine->chartData().showGrid;
    m_engine->chartData().showGrid = show;
    for (CGraph* g : {m_analog, m_digital}) {
        g->xAxis().setGridVisible(show);
        g->yAxis().setGridVisible(show);
    }
}

void CChartRecorderView::OnGridColour()
{
    // A cancelled dialog changes nothing.
    if (const auto colour = UserPrompt::current().chooseColour(m_engine->chartData().gridColour)) {
        m_engine->chartData().gridColour = *colour;
        for (CGraph* g : {m_analog, m_digital}) {
            g->xAxis().setGridColor(ToColor(*colour));
            g->yAxis().setGridColor(ToColor(*colour));
        }
    }
}

void CChartRecorderView::OnBackColour()
{
    if (const auto colour = UserPrompt::current().chooseColour(m_engine->chartData().backColour)) {
        m_engine->chartData().backColour = *colour;
        m_analog->setPlotAreaColor(ToColor(*colour));
        m_digital->setPlotAreaColor(ToColor(*colour));
    }
}

void CChartRecorderView::OnGraphFont()
{
    ChartData& chart = m_engine->chartData();
    const auto font = UserPrompt::current().chooseFont(
        {chart.graphFontName, chart.graphFontSize, chart.graphFontWeight, chart.graphFontItalic});
    if (!font)
        return;
    chart.graphFontName = font->name;
    chart.graphFontSize = font->pointSize;
    chart.graphFontWeight = font->weight;
    chart.graphFontItalic = font->italic;
    // The whole chart is reapplied, so the X span and the plot colours are also refreshed from the
    // chart data.
    ApplyChartData();
}

void CChartRecorderView::OnPan()
{
    // Unlinked pan leaves the scroll bars as they are.
    m_linkedPan = false;
    SetInteractionMode(ModePan);
}

void CChartRecorderView::OnPanBoth()
{
    m_linkedPan = true;
    SetInteractionMode(ModePan);
    // Linking takes the analog axis as the reference, so both graphs end up with its range.
    UpdateScrollBars(true);
}

void CChartRecorderView::OnZoom()
{
    m_linkedPan = false;
    // Zoom first passes through unlinked pan and a scroll-bar resync, which emits
    // interactionModeChanged twice.
    SetInteractionMode(ModePan);
    UpdateScrollBars(true);
    SetInteractionMode(ModeZoom);
}

void CChartRecorderView::Replot(bool fromFile)
{
    RememberRanges(fromFile);
    m_analog->clearData();
    m_digital->clearData();
    // With no file, or when the file does not exist, the settings are empty and no channel is
    // reloaded.
    const IniText settings =
        fromFile && QFileInfo::exists(m_settingsFile) ? IniText::fromFile(m_settingsFile) : IniText();
    bool reloaded = false;
    // The engine's elapsed time only grows here: it becomes the latest of its own value and each
    // plotted trace's last time.
    std::int32_t elapsed = m_engine->elapsedMs();
    for (int i = 0; i < RecordingEngine::kChannelCount; ++i) {
        CChannel& c = m_engine->channel(i);
        const bool digital = i >= RecordingEngine::kAnalogCount;
        // Only analog channels reload. The call comes before "||", so each one loads even after an
        // earlier one has succeeded.
        if (!digital && !settings.isEmpty())
            reloaded = c.LoadSettings(i, settings, false) || reloaded;
        CGraph& g = graphOf(i);
        CGraphPlot* plot = g.plot(plotOf(i));
        plot->setColor(ToColor(c.colour));
        plot->setVisible(c.enabled);
        if (!c.enabled)
            continue;
        const TraceBlock block = c.TakeAll(true);
        if (block.count == 0)
            continue;
        // The chart length is grown to hold the whole trace and never shrunk, so no plotted sample
        // is lost.
        if (qsizetype(block.count) > g.chartLength())
            g.setChartLength(qsizetype(block.count));
        plot->chartAppend(block.data);
        // The block's last time is taken as the newest sample of that trace.
        elapsed = std::max(elapsed, static_cast<std::int32_t>(block.times()[block.count - 1]));
    }
    m_engine->setElapsedMs(elapsed);
    if (reloaded)
        emit analogChannelsReloaded();
    // A scope loaded from file is shown at its default zoom.
    if (fromFile)
        DefaultZoom();
    const int span = m_engine->chartData().xSpanMs();
    // If the view still starts at 0 and the trace is longer than one span, the last span is shown:
    // span 1000 and elapsed 4500 give 3500..4500.
    if (m_analog->xAxis().minimum() == 0 && span < elapsed) {
        setXRange(*m_analog, elapsed - span, elapsed);
        setXRange(*m_digital, elapsed - span, elapsed);
    }
    UpdateScrollBars(true);
}

void CChartRecorderView::ShowLoadedScope(bool fromFile)
{
    // The chart data is applied first, so Replot tests the loaded X span; autoscale then runs once
    // over the loaded data.
    ApplyChartData();
    Replot(fromFile);
    if (m_engine->chartData().autoscaleY) {
        m_analog->yAxis().setAutoScale(true);
        m_analog->yAxis().autoScaleNow();
    }
}

void CChartRecorderView::RememberRanges(bool asDefault)
{
    // Both graphs' X and Y ranges are saved; with asDefault the analog ones also become the
    // default zoom.
    m_savedAnalog = {m_analog->xAxis().minimum(), m_analog->xAxis().maximum(), m_analog->yAxis().minimum(),
                     m_analog->yAxis().maximum()};
    m_savedDigital = {m_digital->xAxis().minimum(), m_digital->xAxis().maximum(), m_digital->yAxis().minimum(),
                      m_digital->yAxis().maximum()};
    if (asDefault)
        m_defaultZoom = m_savedAnalog;
}

void CChartRecorderView::DefaultZoom()
{
    // Both graphs share the default X range, and the digital Y axis always returns to its fixed
    // 0..7.
    setXRange(*m_analog, m_defaultZoom.xMin, m_defaultZoom.xMax);
    setXRange(*m_digital, m_defaultZoom.xMin, m_defaultZoom.xMax);
    m_analog->yAxis().setMinMax(m_defaultZoom.yMin, m_defaultZoom.yMax);
    m_digital->yAxis().setMinMax(0, 7);
    RememberRanges(true);
    m_linkedPan = true;
    // The default zoom always ends in linked pan.
    SetInteractionMode(ModePan);
    UpdateScrollBars(true);
}

void CChartRecorderView::SetInteractionMode(int mode)
{
    // Every mode change goes through here so that listeners of interactionModeChanged stay in step
    // with the view.
    m_interactionMode = mode;
    emit interactionModeChanged(mode);
}

void CChartRecorderView::placeCursors()
{
    for (CGraph* g : {m_analog, m_digital}) {
        // CursorPlacement places the two cursors inside each graph's visible ranges, and is told
        // which graph is the digital one.
        const auto at = CursorPlacement(g->xAxis().minimum(), g->xAxis().maximum(), g->yAxis().minimum(),
                                        g->yAxis().maximum(), g == m_digital);
        g->cursor(1)->setPosition(at[0].x(), at[0].y());
        g->cursor(2)->setPosition(at[1].x(), at[1].y());
    }
    UpdateCursorReadouts();
}

void CChartRecorderView::ToggleCursorMode()
{
    if (m_interactionMode != ModeCursors) {
        // The mode in use before cursor mode is remembered; leaving cursor mode returns to it, or
        // to pan if that mode was cursor mode too.
        m_previousMode = m_interactionMode;
        SetInteractionMode(ModeCursors);
        ShowCursors(true);
        placeCursors();
        emit cursorsPanelWanted();
        return;
    }
    ShowCursors(false);
    SetInteractionMode(m_previousMode == ModeCursors ? ModePan : m_previousMode);
}

void CChartRecorderView::ShowCursors(bool visible)
{
    ChartData& chart = m_engine->chartData();
    for (CGraph* g : {m_analog, m_digital}) {
        if (visible) {
            g->cursor(1)->setColor(ToColor(chart.cursor1Colour));
            g->cursor(2)->setColor(ToColor(chart.cursor2Colour));
        }
        g->cursor(1)->setVisible(visible);
        g->cursor(2)->setVisible(visible);
    }
    // Visibility is kept in the chart data, so it is saved, and ApplyChartData re-enters cursor
    // mode from it.
    chart.cursorsVisible = visible;
    UpdateCursorReadouts();
}

void CChartRecorderView::UpdateCursorReadouts()
{
    const bool visible = m_engine->chartData().cursorsVisible;
    const CGraphCursor& a1 = *m_analog->cursor(1);
    const CGraphCursor& a2 = *m_analog->cursor(2);
    // Readouts are recomputed even for hidden cursors; the visibility flag goes along to
    // ReadoutsFor.
    m_analogReadouts = ReadoutsFor(QPointF(a1.x(), a1.y()), QPointF(a2.x(), a2.y()), visible);
    if (m_sink)
        m_sink->setAnalogReadouts(m_analogReadouts);
    // Under linked pan the digital cursors follow the analog X positions but keep their own Y.
    if (m_linkedPan) {
        m_digital->cursor(1)->setX(a1.x());
        m_digital->cursor(2)->setX(a2.x());
        m_digitalReadouts = ReadoutsFor(QPointF(m_digital->cursor(1)->x(), m_digital->cursor(1)->y()),
                                        QPointF(m_digital->cursor(2)->x(), m_digital->cursor(2)->y()), visible);
        if (m_sink)
            m_sink->setDigitalReadouts(m_digitalReadouts);
    }
}

void CChartRecorderView::UpdateScrollBars(bool useAnalogAxis)
{
    CGraph& ref = useAnalogAxis ? *m_analog : *m_digital;
    // ScrollBarsFor derives position, page and range from the reference axis, the elapsed time and
    // one division; the axis is then set from that state, which may move it.
    const ScrollBarState state = ScrollBarsFor(ref.xAxis().minimum(), ref.xAxis().maximum(), m_engine->elapsedMs(),
                                               m_engine->chartData().timePerDiv);
    auto apply = [&](CGraph& g, QScrollBar* bar, ScrollBarState& stored) {
        stored = state;
        g.xAxis().setMinMax(state.axisMinimum(), state.axisMaximum());
        // The bar's signals are blocked while its range and value are set, so the update does not
        // feed back.
        const QSignalBlocker block(bar);
        bar->setRange(0, state.maxPosition());
        bar->setPageStep(state.page);
        bar->setSingleStep(10);
        bar->setValue(state.position);
    };
    // The reference graph always takes the state; the other one takes it only under linked pan.
    if (m_linkedPan || useAnalogAxis)
        apply(*m_analog, m_analogBar, m_analogScroll);
    if (m_linkedPan || !useAnalogAxis)
        apply(*m_digital, m_digitalBar, m_digitalScroll);
}

void CChartRecorderView::OnHScroll(bool digital, ScrollAction action, int thumbPosition)
{
    // While recording, the engine owns the X range, so scroll actions are ignored.
    if (m_engine->runState() != RunState::Stopped)
        return;
    ScrollBarState& state = digital ? m_digitalScroll : m_analogScroll;
    state.position = ScrollTarget(state, action, thumbPosition);
    auto move = [&](CGraph& g, QScrollBar* bar, ScrollBarState& stored) {
        stored.position = state.position;
        // The new X range is one page wide from the new position's axis minimum.
        g.xAxis().setMinMax(stored.axisMinimum(), stored.axisMinimum() + stored.page);
        bar->setSliderPosition(stored.position);
    };
    // Under linked pan the other graph moves to the same position.
    if (digital || m_linkedPan)
        move(*m_digital, m_digitalBar, m_digitalScroll);
    if (!digital || m_linkedPan)
        move(*m_analog, m_analogBar, m_analogScroll);
}

void CChartRecorderView::ShowHoverTooltip(const CGraph& graph, Qt::MouseButtons buttons, double x, double y)
{
    // A tip only appears while stopped, with no button held, when tips are enabled.
    if (m_engine->runState() != RunState::Stopped || buttons != Qt::NoButton || m_tooltipDisabled)
        return;
    const QPoint at = graph.mapTo(this, graph.valueToPosition(x, y).toPoint());
    // The hot rectangle runs from TooltipWindow pixels left of and above the point to the same
    // distance right of and below it: 3 px each way by default.
    const QRect hot(at - QPoint(m_tooltipWindow, m_tooltipWindow), at + QPoint(m_tooltipWindow, m_tooltipWindow));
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
    // LayoutFor shares the height between the shown graphs and their bars. Negative graph heights
    // are clamped to 0, and a hidden graph and its bar are not repositioned.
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
    // Base class first, then the graphs are laid out for the new size.
    Layout();
}

void CChartRecorderView::setBaseTitle(const QString& title)
{
    m_baseTitle = title;
    // The title is rebuilt at once with the engine's current status.
    onStatus(m_engine->statusText());
}

void CChartRecorderView::onDisplayReset(int chartLength)
{
    const ChartData& chart = m_engine->chartData();
    for (CGraph* g : {m_analog, m_digital}) {
        // Both graphs are cleared, set to the engine's chart length and put back to 0..span.
        g->clearData();
        g->setChartLength(chartLength);
        setXRange(*g, 0, chart.xSpanMs());
    }
    if (chart.autoscaleY)
        m_analog->yAxis().setAutoScale(true);
    else
        m_analog->yAxis().setMinMax(chart.yAxisMin, chart.yAxisMax);
    m_digital->yAxis().setMinMax(0, 7);
    // The visibility and colour of each plot follow its channel's current settings.
    for (int i = 0; i < RecordingEngine::kChannelCount; ++i) {
        const CChannel& c = m_engine->channel(i);
        CGraphPlot* plot = graphOf(i).plot(plotOf(i));
        plot->setColor(ToColor(c.colour));
        plot->setVisible(c.enabled);
    }
}

void CChartRecorderView::onPlotAppend(int index12, const TraceBlock& block)
{
    // index12 is the place among all twelve channels; graphOf and plotOf pick the graph and the
    // plot within it.
    graphOf(index12).plot(plotOf(index12))->chartAppend(block.data);
}

void CChartRecorderView::onXRange(double minMs, double maxMs)
{
    // While recording, both graphs share one X range.
    m_analog->xAxis().setMinMax(minMs, maxMs);
    m_digital->xAxis().setMinMax(minMs, maxMs);
}

void CChartRecorderView::onCaptions(bool digital, const QStringList& texts, std::uint32_t colour)
{
    CGraph& g = digital ? *m_digital : *m_analog;
    // The first texts.size() captions are shown in one colour and the rest are hidden, so an empty
    // list hides all of them.
    for (int i = 1; i <= g.captionCount(); ++i) {
        CGraphCaption* caption = g.caption(i);
        if (i <= texts.size()) {
            caption->setText(texts[i - 1]);
            caption->setColor(ToColor(colour));
            caption->setVisible(true);
        } else {
            caption->setVisible(false);
        }
    }
}

void CChartRecorderView::onPlotVisibility(int index12, bool visible, std::uint32_t colour, bool cleared)
{
    CGraphPlot* plot = graphOf(index12).plot(plotOf(index12));
    // A cleared plot drops its data before it is recoloured.
    if (cleared)
        plot->clearData();
    plot->setColor(ToColor(colour));
    plot->setVisible(visible);
}

void CChartRecorderView::onStatus(const QString& status)
{
    setWindowTitle(TitleWithStatus(m_baseTitle, status));
}

void CChartRecorderView::onStopped()
{
    // The plots are redrawn from the channel buffers without reloading settings. The view at stop
    // becomes the default zoom, and the mode is re-emitted for listeners.
    Replot(false);
    onCaptions(false, {}, 0);
    onCaptions(true, {}, 0);
    RememberRanges(true);
    SetInteractionMode(m_interactionMode);
    UpdateScrollBars(true);
    // With autoscale on, the Y axis is fitted once to the final data.
    if (m_engine->chartData().autoscaleY)
        m_analog->yAxis().autoScaleNow();
}
