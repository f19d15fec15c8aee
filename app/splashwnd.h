#pragma once

#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class CMainFrame;

// The splash screen: the install folder's "Splash.bmp" with the version drawn on it,
// hidden after three seconds or at the first key or mouse press.
class CSplashWnd : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kShowMs = 3000;

    // Shows the splash over `frame` unless one is showing or the picture is missing;
    // false when no splash is shown.
    static bool ShowSplash(CMainFrame* frame, const QString& installFolder);
    static CSplashWnd* current();
    // "Version 2.6.5.0": the program's file version with commas as points.
    static QString VersionText();

    // Hides when the main window takes input again; otherwise waits for the next tick.
    void HideSplash();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CSplashWnd(CMainFrame* frame, const QPixmap& picture);
    ~CSplashWnd() override;

    QPointer<CMainFrame> m_frame;
    QPixmap m_picture;
    QTimer m_timer;
};
