#pragma once

#include "documentfollower.h"

#include "capture/channelid.h"
#include "capture/runmodes.h"

#include <QWidget>

class CChartRecorderDoc;
class CKnob;
class CNumEdit;
class CSwitch;
class PanelHost;
class QComboBox;
class QGroupBox;

// The "Triggers" panel: how the active scope's recording starts and stops, its trigger
// sources, levels and edges, and single shot or auto reset. It edits a copy of the scope's
// run modes and hands the whole copy back after every edit.
class CPanelTriggers : public QWidget
{
    Q_OBJECT

public:
    explicit CPanelTriggers(PanelHost& host, QWidget* parent = nullptr);
    ~CPanelTriggers() override;

    // Takes the active scope's run modes, relists the enabled channels as sources and
    // shows the copy; from then on the panel follows that scope's run-mode edits.
    void Refresh();
    // Follows `doc`, the scope that became active (null: none).
    void Bind(CChartRecorderDoc* doc) { m_follower.follow(doc); }
    // A channel was switched on or off: it joins or leaves both source lists. A source
    // that leaves falls back to "None Selected".
    void OnChannelChanged(ChannelId id, bool enabled);
    // What must not change while recording is greyed while Running and open again when
    // Stopped; Armed and Paused change nothing.
    void OnRunState(RunState state);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // One of the two source lists, and the run modes field it sets.
    enum class Source
    {
        Start,
        Stop
    };

    // The active scope, whose run-mode announcements the panel follows.
    CChartRecorderDoc* document();
    void onScopeChanged();
    void buildControls();
    // The builder's steps: the controls, one start or stop group, and what each control edits.
    void createControls();
    QGroupBox* buildGroup(const QString& title, const char* name, CKnob* mode, CNumEdit* time,
                          QComboBox* source, CNumEdit* value, CSwitch* edge);
    void connectControls();
    void fillControls();
    void rebuildSources();
    void addSource(QComboBox* list, ChannelId id, std::int32_t storedSource);
    void removeSource(Source which, ChannelId id);
    void onSourceChosen(Source which, int position);
    void onStartTime(double dayFraction);
    void onStopDuration(double dayFraction);
    void showInvalidTime();
    // Changes the copy and hands it to the scope, unless the panel is filling its controls.
    template <typename Edit> void edit(Edit&& change);
    void apply();

    QComboBox* sourceList(Source which) const;
    std::int32_t& sourceField(Source which);

    PanelHost& m_host;
    DocumentFollower m_follower{
        *this, [this](CChartRecorderDoc& doc) {
            connect(&doc, &CChartRecorderDoc::runModesChanged, this, &CPanelTriggers::onScopeChanged);
            connect(&doc, &CChartRecorderDoc::scopeReloaded, this, &CPanelTriggers::Refresh);
            // The sample rate sets how much pre-trigger the buffers hold.
            connect(&doc, &CChartRecorderDoc::chartDataChanged, this, &CPanelTriggers::Refresh);
            connect(&doc, &CChartRecorderDoc::channelSettingsChanged, this,
                    [this, &doc](ChannelId id) { OnChannelChanged(id, doc.channel(id).enabled); });
            m_follower.onRunState(doc, [this](RunState state) { OnRunState(state); });
        }};
    RunModes m_modes;
    // Set while the panel fills its own controls: their reports are not edits.
    bool m_filling = false;
    // Set while the panel hands its copy to the scope: that announcement is its own.
    bool m_applying = false;

    CKnob* m_startMode = nullptr;
    CNumEdit* m_startTime = nullptr;
    QComboBox* m_startSource = nullptr;
    CNumEdit* m_startValue = nullptr;
    CSwitch* m_startEdge = nullptr;
    CKnob* m_stopMode = nullptr;
    CNumEdit* m_stopDuration = nullptr;
    QComboBox* m_stopSource = nullptr;
    CNumEdit* m_stopValue = nullptr;
    CSwitch* m_stopEdge = nullptr;
    CSwitch* m_triggerMode = nullptr;
    CNumEdit* m_preTrigger = nullptr; // seconds kept before the start edge
};
