#pragma once

#include "recordingengine.h"

#include <QWidget>

#include <memory>

class CComms;
class CGraph;
class Clock;

// The scope's view: owns the recording engine and the analog and digital graphs, and
// shows what the engine announces (plot points at each tick, the scrolling time axis,
// comms error captions, the status in the window title).
class CChartRecorderView : public QWidget
{
    Q_OBJECT

public:
    CChartRecorderView(std::unique_ptr<CComms> comms, const Clock& clock, QWidget* parent = nullptr);
    ~CChartRecorderView() override;

    RecordingEngine& engine() { return *m_engine; }
    CGraph& analogGraph() { return *m_analog; }
    CGraph& digitalGraph() { return *m_digital; }

    // Plots, cursors and captions of both graphs, the axes and colours of the chart.
    void SetUpGraphs();
    // Redraws every enabled channel from its buffer, with the display transform unless
    // `fromFile` asks for the original offset and scaling.
    void Replot(bool fromFile);

    // The scope's title without its status; the window title is this plus the status.
    void setBaseTitle(const QString& title);
    QString baseTitle() const { return m_baseTitle; }

    // Colours travel as 0x00BBGGRR.
    static QColor ToColor(std::uint32_t colourRef);

private:
    CGraph& graphOf(int index12) { return index12 < RecordingEngine::kAnalogCount ? *m_analog : *m_digital; }
    int plotOf(int index12) const
    {
        return (index12 < RecordingEngine::kAnalogCount ? index12 : index12 - RecordingEngine::kAnalogCount) + 1;
    }
    void onDisplayReset(int chartLength);
    void onPlotAppend(int index12, const TraceBlock& block);
    void onXRange(double minMs, double maxMs);
    void onCaptions(bool digital, const QStringList& texts, std::uint32_t colour);
    void onPlotVisibility(int index12, bool visible, std::uint32_t colour, bool cleared);
    void onStatus(const QString& status);

    std::unique_ptr<RecordingEngine> m_engine;
    CGraph* m_analog;
    CGraph* m_digital;
    QString m_baseTitle;
};
