#pragma once

#include "recordingengine.h"
#include "viewarithmetic.h"

#include <QWidget>

#include <memory>

class CComms;
class CGraph;
class CQRSToolTip;
class Clock;
class QScrollBar;

// The scope's view: owns the recording engine and the analog and digital graphs with
// their scroll bars, and shows what the engine announces (plot points at each tick, the
// scrolling time axis, comms error captions, the status in the window title). Stopped,
// it lets the user zoom, pan and measure with two cursors.
class CChartRecorderView : public QWidget
{
    Q_OBJECT

public:
    // Graph track modes a left-button drag uses while stopped.
    enum InteractionMode { ModeCursors = 2, ModePan = 3, ModeZoom = 6 };

    CChartRecorderView(std::unique_ptr<CComms> comms, const Clock& clock, QWidget* parent = nullptr);
    ~CChartRecorderView() override;

    RecordingEngine& engine() { return *m_engine; }
    const RecordingEngine& engine() const { return *m_engine; }
    CGraph& analogGraph() { return *m_analog; }
    CGraph& digitalGraph() { return *m_digital; }
    QScrollBar& analogScrollBar() { return *m_analogBar; }
    QScrollBar& digitalScrollBar() { return *m_digitalBar; }
    CQRSToolTip& toolTip() { return *m_toolTip; }

    void SetUpGraphs();
    // Pushes the chart settings (grid, colours, captions, timebase, Y range, cursors) to the graphs.
    void ApplyChartData();
    // Redraws every enabled channel from its buffer; `fromFile` takes the offset and scaling
    // saved with the scope and makes the result the default zoom.
    void Replot(bool fromFile);
    // A scope was read into the engine: its chart settings go to the graphs and its traces
    // are drawn (with the settings file's offset and scaling when `fromFile`). The
    // channels keep every setting the file gave them.
    void ShowLoadedScope(bool fromFile);
    void DefaultZoom();
    void RememberRanges(bool asDefault);
    void SetInteractionMode(int mode);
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
    void OnShowGrid();      // 32864
    void OnGridColour();    // 32862
    void OnBackColour();    // 32863
    void OnGraphFont();     // 32870
    void OnPan();           // 32851
    void OnPanBoth();       // 32996
    void OnZoom();          // 32853
    bool chartCommandsEnabled() const { return m_engine->runState() == RunState::Stopped; }

    int interactionMode() const { return m_interactionMode; }
    bool linkedPan() const { return m_linkedPan; }
    void setLinkedPan(bool on) { m_linkedPan = on; }
    // Which graphs the main frame shows.
    void setGraphsShown(bool analog, bool digital);

    // The scope's settings file, reloaded by Replot(true) for the saved offset and scaling.
    void setSettingsFilePath(const QString& path) { m_settingsFile = path; }
    QString settingsFilePath() const { return m_settingsFile; }

    // Where the cursor readouts go (the cursors panel); not owned, may be null.
    void setReadoutSink(CursorReadoutSink* sink) { m_sink = sink; }
    CursorReadouts analogReadouts() const { return m_analogReadouts; }
    CursorReadouts digitalReadouts() const { return m_digitalReadouts; }

    // The scope's title without its status; the window title is this plus the status.
    void setBaseTitle(const QString& title);
    QString baseTitle() const { return m_baseTitle; }

    // Colours travel as 0x00BBGGRR.
    static QColor ToColor(std::uint32_t colourRef);

signals:
    // Channel settings were reloaded from the scope's settings file (panels refresh).
    void analogChannelsReloaded();
    // The cursors panel should show (cursor mode entered).
    void cursorsPanelWanted();
    // What a drag does now (the status bar's mode panes follow it).
    void interactionModeChanged(int mode);
    // A right click on a graph asks for the view's context menu at this global position.
    void contextMenuWanted(const QPoint& globalPosition);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Ranges
    {
        double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    };

    CGraph& graphOf(int index12) { return index12 < RecordingEngine::kAnalogCount ? *m_analog : *m_digital; }
    static int plotOf(int index12)
    {
        return (index12 < RecordingEngine::kAnalogCount ? index12 : index12 - RecordingEngine::kAnalogCount) + 1;
    }
    void connectGraph(CGraph& graph);
    void placeCursors();
    void setXRange(CGraph& graph, double minimum, double maximum);
    void onDisplayReset(int chartLength);
    void onPlotAppend(int index12, const TraceBlock& block);
    void onXRange(double minMs, double maxMs);
    void onCaptions(bool digital, const QStringList& texts, std::uint32_t colour);
    void onPlotVisibility(int index12, bool visible, std::uint32_t colour, bool cleared);
    void onStatus(const QString& status);
    void onStopped();

    std::unique_ptr<RecordingEngine> m_engine;
    CGraph* m_analog;
    CGraph* m_digital;
    QScrollBar* m_analogBar;
    QScrollBar* m_digitalBar;
    CQRSToolTip* m_toolTip;
    ScrollBarState m_analogScroll;
    ScrollBarState m_digitalScroll;
    bool m_analogShown = true;
    bool m_digitalShown = true;
    int m_interactionMode = ModePan;
    int m_previousMode = ModePan;
    bool m_linkedPan = true;
    bool m_dragging = false;
    Ranges m_defaultZoom;
    Ranges m_savedAnalog;
    Ranges m_savedDigital;
    bool m_tooltipDisabled = false;
    int m_tooltipWindow = 3;
    QString m_settingsFile;
    CursorReadoutSink* m_sink = nullptr;
    CursorReadouts m_analogReadouts;
    CursorReadouts m_digitalReadouts;
    QString m_baseTitle;
};
