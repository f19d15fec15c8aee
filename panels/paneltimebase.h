#pragma once

#include "documentfollower.h"

#include <QWidget>

#include <cstdint>

class CChartRecorderDoc;
class CKnob;
class CSlide;
class CStateButton;
class PanelHost;
class QBoxLayout;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
enum class RunState : std::int32_t;

// The "Timebase & Scaling" panel: the active scope's time per division (a six-turn knob and
// a decimal entry box), its sample rate (a 13-position knob and a list), the analog Y axis
// range and autoscale, and the application's maximum buffer size with the time it lasts.
// Every edit is a command of the scope model; the panel shows what the scope holds.
class CPanelTimebase : public QWidget
{
    Q_OBJECT

public:
    explicit CPanelTimebase(PanelHost& host, QWidget* parent = nullptr);

    // Fills the controls from the active scope, and follows that scope's chart edits.
    void Refresh();
    // Follows `doc`, the scope that became active (null: none).
    void Bind(CChartRecorderDoc* doc) { m_follower.follow(doc); }
    // The rate controls are usable only while the scope is stopped.
    void OnRunState(RunState state);
    int turn() const { return m_turn; }
    // The knobs set from outside the panel (automation), as if the user had put them there:
    // the time/div knob to `position` (0..10,000 ms) within its current turn, the rate knob
    // to `index` in the rate table.
    void SetTimeDivKnob(int position);
    void SetRateKnob(int index);
    bool isWide() const { return m_wide; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private slots:
    // The decimal entry boxes' Commit and InvalidEntry, connected late-bound.
    void onTimeDivBox();
    void onTimeDivInvalid();
    void onYMaxBox();
    void onYMinBox();
    void onYInvalid();

private:
    // The constructor's groups, one function each, and what each control edits.
    QGroupBox* buildTimeGroup();
    QGroupBox* buildYGroup();
    QGroupBox* buildBufferGroup();
    void connectControls();
    QWidget* decimalBox(const char* name);
    void setBox(QWidget* box, int value);
    int boxValue(const QWidget* box) const;
    // The active scope, whose chart announcements the panel follows.
    CChartRecorderDoc* document();
    void onScopeChanged();
    // Runs one of the panel's own edits; the scope's announcement of it is not followed,
    // since the handler shows the outcome itself.
    template <typename Command> auto edit(CChartRecorderDoc& doc, Command&& command);

    void showTimePerDiv(const CChartRecorderDoc& doc);
    void showRate(const CChartRecorderDoc& doc);
    void showYAxis(const CChartRecorderDoc& doc);
    void showTimeDivRefusal(const QString& refusal);
    void onTimeDivKnob(int position);
    // The time/div knob's outcome: the scope takes the time, the box and any refusal show.
    void applyTimeDivKnob(CChartRecorderDoc& doc, int turn, int timePerDivMs);
    void onRateKnob(int index);
    void onRateList(int index);
    void onAutoscale(bool on);
    void onYBox(bool maximum);
    void onBufferSlide(int value);
    void showEstimate();
    void arrange();

    PanelHost& m_host;
    DocumentFollower m_follower{
        *this, [this](CChartRecorderDoc& doc) {
            connect(&doc, &CChartRecorderDoc::chartDataChanged, this, &CPanelTimebase::onScopeChanged);
            connect(&doc, &CChartRecorderDoc::scopeReloaded, this, &CPanelTimebase::Refresh);
            m_follower.onRunState(doc, [this](RunState state) { OnRunState(state); });
        }};
    // Set while the panel writes its own controls: their reports are not edits.
    bool m_guard = false;
    // Set while one of the panel's own edits runs.
    bool m_editing = false;
    int m_turn = 0;
    bool m_wide = false;

    CKnob* m_timeDivKnob;
    QWidget* m_timeDivBox;
    QLabel* m_timeDivRefusal;
    CKnob* m_rateKnob;
    QComboBox* m_rateList;
    CStateButton* m_autoscale;
    QWidget* m_yMax;
    QWidget* m_yMin;
    CSlide* m_bufferSlide;
    QLineEdit* m_bufferBox;
    QLabel* m_estimate;
    QWidget* m_timeGroup;
    QWidget* m_yGroup;
    QBoxLayout* m_groups;
};
