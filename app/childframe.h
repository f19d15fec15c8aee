#pragma once

#include <QMdiSubWindow>

class CChartRecorderView;

// The window of one scope: holds the scope's view under the scope's title.
class CChildFrame : public QMdiSubWindow
{
    Q_OBJECT

public:
    // `settingsName` is the program's comms settings name, applied at every start.
    CChildFrame(const QString& title, const QString& settingsName, QWidget* parent = nullptr);
    ~CChildFrame() override;

    CChartRecorderView* view() const { return m_view; }
    QString title() const { return m_title; }

    // The channels a new empty scope starts with until the new-chart dialog exists:
    // a few parameters of simulated drive 1 that move, so Start shows traces at once.
    static void SetStarterChannels(CChartRecorderView& view);

signals:
    // The view is about to go; it is still whole when this is emitted.
    void viewClosing(CChildFrame* frame);

private:
    CChartRecorderView* m_view;
    QString m_title;
    bool m_announced = false;

protected:
    void closeEvent(QCloseEvent* event) override;
};
