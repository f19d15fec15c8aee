#pragma once

#include <QWidget>

#include <cstdint>

class CKnob;
class CNumEdit;
class CSlide;
class CStateButton;
class PanelHost;
class QBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
enum class RunState : std::int32_t;

// The "Timebase & Scaling" panel: the active scope's time per division (a six-turn knob and
// a decimal entry box), its sample rate (a 13-position knob and a list), the analog Y axis
// range and autoscale, and the application's maximum buffer size with the time it lasts.
class CPanelTimebase : public QWidget
{
    Q_OBJECT

public:
    explicit CPanelTimebase(PanelHost& host, QWidget* parent = nullptr);

    // Fills the controls from the active scope.
    void Refresh();
    // The rate controls are usable only while the scope is stopped.
    void OnRunState(RunState state);
    int turn() const { return m_turn; }
    bool isWide() const { return m_wide; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private slots:
    // The decimal entry boxes' Change, connected late-bound.
    void onTimeDivBox();
    void onYMaxBox();
    void onYMinBox();

private:
    QWidget* decimalBox(const char* name);
    void setBox(QWidget* box, int value);
    int boxValue(const QWidget* box) const;
    void applyTimePerDiv(int timePerDivMs);
    void onTimeDivKnob(int position);
    void onRateKnob(int index);
    void onRateList(int index);
    void onAutoscale(bool on);
    void onYBox(bool maximum);
    void onBufferSlide(int value);
    void showEstimate();
    void arrange();

    PanelHost& m_host;
    bool m_guard = false;
    int m_turn = 0;
    bool m_wide = false;

    CKnob* m_timeDivKnob;
    QWidget* m_timeDivBox;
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
