#pragma once

#include <QMdiSubWindow>
#include <QPointer>

class CChartRecorderDoc;
class CChartRecorderView;
class CDlgSaving;

// The window of one scope: holds the scope's model (its document) and its view under the
// scope's title.
class CChildFrame : public QMdiSubWindow
{
    Q_OBJECT

public:
    // `settingsName` is the program's comms settings name, applied at every start.
    CChildFrame(const QString& title, const QString& settingsName, QWidget* parent = nullptr);
    ~CChildFrame() override;

    CChartRecorderView* view() const { return m_view; }
    CChartRecorderDoc* document() const { return m_doc; }
    QString title() const { return m_title; }
    // The scope took a file's name.
    void setTitle(const QString& title);

signals:
    // The view is about to go; it is still whole when this is emitted.
    void viewClosing(CChildFrame* frame);

private:
    void onScopeReloaded();
    void onProgressShown(const QString& text);
    void onProgressHidden();

    CChartRecorderView* m_view;
    CChartRecorderDoc* m_doc;
    QString m_title;
    // The loading / saving box while one is up; owned by this frame, so it goes with it.
    QPointer<CDlgSaving> m_savingBox;
    bool m_announced = false;

protected:
    void closeEvent(QCloseEvent* event) override;
};
