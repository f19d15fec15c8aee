#include "splashwnd.h"

#include "mainframe.h"
#include "pictures.h"
#include "startuprules.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>

namespace {
CSplashWnd* g_splash = nullptr;
}

CSplashWnd::CSplashWnd(CMainFrame* frame, const QPixmap& picture)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_frame(frame),
      m_picture(picture)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // The picture covers the whole window: no background to fill first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(m_picture.size());
    setCursor(Qt::ArrowCursor);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    m_timer.setInterval(kShowMs);
    connect(&m_timer, &QTimer::timeout, this, &CSplashWnd::HideSplash);
    m_timer.start();
    qApp->installEventFilter(this);
    g_splash = this;
}

CSplashWnd::~CSplashWnd()
{
    qApp->removeEventFilter(this);
    if (g_splash == this)
        g_splash = nullptr;
}

bool CSplashWnd::ShowSplash(CMainFrame* frame, const QString& installFolder)
{
    if (g_splash)
        return true;
    const QPixmap picture = QPixmap::fromImage(ReadBitmapFile(installFolder + QStringLiteral("/Splash.bmp")));
    if (picture.isNull())
        return false;
    auto* splash = new CSplashWnd(frame, picture);
    splash->show();
    return true;
}

CSplashWnd* CSplashWnd::current()
{
    return g_splash;
}

QString CSplashWnd::VersionText()
{
    return QStringLiteral("Version %1")
        .arg(StartupRules::normaliseVersion(QStringLiteral(VARNESK_FILE_VERSION)));
}

void CSplashWnd::HideSplash()
{
    if (m_frame && !m_frame->isEnabled()) {
        // A modal dialog is up: bring it forward and try again at the next tick.
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->raise();
        return;
    }
    m_timer.stop();
    // Its deletion waits for the event loop it was asked in, and the start-up dialog's own loop
    // comes first: from now on the keys and clicks are the program's again.
    qApp->removeEventFilter(this);
    if (m_frame) {
        m_frame->update();
        m_frame->PostStartupHandoff();
    }
    close();
}

void CSplashWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(0, 0, m_picture);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(18);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    const QRect text(0, 0, width() - 10, height() - 5);
    p.drawText(text, Qt::AlignRight | Qt::AlignBottom | Qt::TextSingleLine, VersionText());
}

bool CSplashWnd::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
        HideSplash();
        return true; // swallowed
    default:
        return false;
    }
}
