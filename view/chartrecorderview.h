#pragma once

#include "capture/measurements.h"
#include "capture/recordingengine.h"
#include "viewarithmetic.h"

#include "components/graph/graph.h"

#include <QWidget>

#include <array>
#include <memory>
#include <vector>

class CChartRecorderDoc;
class CQRSToolTip;
class QScrollBar;

// A view of one scope's model: the analog and digital graphs with their scroll bars,
// the cursors and the tip window. It shows what the model announces (plot points at
// each tick, the scrolling time axis, comms error captions, the status in the window
// title) and edits the model's chart settings through it. Stopped, it lets the user
// zoom, pan and measure with two cursors.
class CChartRecorderView : public QWidget
{
    Q_OBJECT

public:
    // What a left-button drag does while stopped.
    enum class InteractionMode
    {
        Cursors,
        Pan,
        Zoom
    };

    // The model outlives the view.
    explicit CChartRecorderView(CChartRecorderDoc& doc, QWidget* parent = nullptr);
    ~CChartRecorderView() override;

    CChartRecorderDoc& document() { return m_doc; }
    CGraph& analogGraph() { return *m_analog; }
    CGraph& digitalGraph() { return *m_digital; }
    QScrollBar& analogScrollBar() { return *m_analogBar; }
    QScrollBar& digitalScrollBar() { return *m_digitalBar; }
    CQRSToolTip& toolTip() { return *m_toolTip; }

    void SetUpGraphs();
    // Pushes the chart settings (grid, colours, captions, timebase, Y range, cursors) to the graphs.
    void ApplyChartData();
    // Redraws every enabled channel from its buffer as the channels' settings say; `fromFile`
    // makes the result the default zoom.
    void Replot(bool fromFile);
    // The Restore Data command: the analog channels take back the offset, scaling and other
    // settings kept at the last load or stop, and the traces are redrawn as the default zoom.
    void RestoreData();
    // A scope was read into the model: its chart settings go to the graphs and its traces
    // are drawn (the default zoom when `fromFile`, a scope file with its own settings). The
    // channels keep every setting the file gave them.
    void ShowLoadedScope(bool fromFile);
    void DefaultZoom();
    void RememberRanges(bool asDefault);
    void SetInteractionMode(InteractionMode mode);
    void ToggleCursorMode();
    void ShowCursors(bool visible);
    void UpdateCursorReadouts();
    void UpdateScrollBars(bool useAnalogAxis);
    void OnHScroll(bool digital, ScrollAction action, int thumbPosition = 0);
    void ShowHoverTooltip(const CGraph& graph, Qt::MouseButtons buttons, double x, double y);
    void Layout();
    // The Y-axis label command's result: the analog caption, and two blanks on the digital
    // axis when there is a label, so both plot areas stay aligned.
    void ApplyYAxisLabel(const QString& label);

    // The chart commands of the Settings menu (all but the Y-axis label, whose dialog the
    // frame runs); enabled only while stopped.
    void OnShowGrid();
    void OnGridColour();
    void OnBackColour();
    void OnGraphFont();
    void OnPan();
    void OnPanBoth();
    void OnZoom();
    bool chartCommandsEnabled() const { return m_engine.runState() == RunState::Stopped; }

    InteractionMode interactionMode() const { return m_interactionMode; }
    bool linkedPan() const { return m_linkedPan; }
    void setLinkedPan(bool on) { m_linkedPan = on; }
    // Which graphs the main frame shows.
    void setGraphsShown(bool analog, bool digital);

    CursorReadouts analogReadouts() const { return m_analogReadouts; }
    CursorReadouts digitalReadouts() const { return m_digitalReadouts; }

    // The line style a channel's trace takes when printed without colour.
    static Qt::PenStyle LineStyleOf(ChannelId id);
    // The scope's title without its status; the window title is this plus the status.
    void setBaseTitle(const QString& title);
    QString baseTitle() const { return m_baseTitle; }

signals:
    // The cursors panel should show (cursor mode entered).
    void cursorsPanelWanted();
    // The cursors moved or were shown or hidden (the cursors panel shows the readouts).
    void cursorReadoutsChanged(bool digital, const CursorReadouts& readouts);
    // With the readouts: one set's figures between its cursors (not shown when hidden or
    // while recording).
    void cursorMeasurementsChanged(const CursorMeasurements& measurements);
    // What a drag does now (the status bar's mode panes follow it).
    void interactionModeChanged(InteractionMode mode);
    // A right click on a graph asks for the view's context menu at this global position.
    void contextMenuWanted(const QPoint& globalPosition);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Ranges
    {
        double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    };

    CGraph& graphOf(ChannelId id) { return id.isDigital() ? *m_digital : *m_analog; }
    CGraphPlot* plotOf(ChannelId id) { return graphOf(id).plot(id.number()); }
    static CGraph::TrackMode trackModeOf(InteractionMode mode);
    void setCursorReadouts(bool digital, const CursorReadouts& readouts);
    // Grid, colours (the cursors' too), font and the Y-axis caption as the chart settings say; the axes keep
    // their ranges.
    void ShowAppearance();
    // The model's chart settings changed: the appearance, and the axes where their settings changed.
    void onChartDataChanged();
    // What the graphs' axes were last set from.
    void rememberAxisSettings();
    void connectGraph(CGraph& graph);
    void placeCursors();
    void setXRange(CGraph& graph, double minimum, double maximum);
    // Where the traces break: the gaps a channel leaves only when it was not read.
    double breakGap() const;
    void onDisplayReset(int chartLength);
    void onPlotAppend(ChannelId id, const TraceBlock& block);
    void onXRange(double minMs, double maxMs);
    void onCaptions(bool digital, const QStringList& texts, std::uint32_t colour);
    void onPlotVisibility(ChannelId id, bool visible, std::uint32_t colour, bool cleared);
    void onStatus(const QString& status);
    // A channel's settings changed: a stopped trace follows its display settings at once.
    void onChannelSettingsChanged(ChannelId id);
    // Draws the channels' held samples on their plots in place of what they showed, with
    // their display settings; the latest sample time among them.
    std::int32_t drawHeld(const std::vector<ChannelId>& ids);
    // A recording's points drawn so far take the channel's new display transform.
    void remapLive(ChannelId id);
    void onStopped();

    CChartRecorderDoc& m_doc;
    // Read only: the view changes the scope through the model's commands.
    const RecordingEngine& m_engine;
    CGraph* m_analog;
    CGraph* m_digital;
    QScrollBar* m_analogBar;
    QScrollBar* m_digitalBar;
    CQRSToolTip* m_toolTip;
    ScrollBarState m_analogScroll;
    ScrollBarState m_digitalScroll;
    bool m_analogShown = true;
    bool m_digitalShown = true;
    InteractionMode m_interactionMode = InteractionMode::Pan;
    InteractionMode m_previousMode = InteractionMode::Pan;
    bool m_linkedPan = true;
    bool m_dragging = false;
    Ranges m_defaultZoom;
    Ranges m_savedAnalog;
    Ranges m_savedDigital;
    bool m_tooltipDisabled = false;
    int m_tooltipWindow = 3;
    CursorReadouts m_analogReadouts;
    CursorReadouts m_digitalReadouts;
    QString m_baseTitle;
    // The axis settings last put on the graphs.
    struct AxisSettings
    {
        std::int32_t timePerDiv = 0;
        bool autoscale = true;
        std::int32_t yMin = 0;
        std::int32_t yMax = 0;
    };
    AxisSettings m_axes;
    // The display transform each channel's held samples were last drawn with.
    struct DrawnTransform
    {
        long double factor = 0;
        long double term = 0;
        bool operator==(const DrawnTransform&) const = default;
    };
    std::array<DrawnTransform, kScopeChannelCount> m_drawn{};
    bool m_replotting = false;
    // Built on the stopped samples when the cursors first measure them.
    ScopeMeasurer m_measurer;
};
