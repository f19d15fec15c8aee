#include "focusreturn.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

CFocusReturn::CFocusReturn(QWidget& mainWindow) : QObject(&mainWindow), m_mainWindow(mainWindow)
{
    // Dialogs are windows of their own, so only the application sees them all.
    qApp->installEventFilter(this);
}

bool CFocusReturn::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Spontaneous ones come from the window system (minimised, restored), which then decides.
    if ((type != QEvent::Show && type != QEvent::Hide) || event->spontaneous() || !watched->isWidgetType())
        return false;
    auto* window = static_cast<QWidget*>(watched);
    if (!window->isWindow())
        return false;
    // Only when no other window has the keyboard: the program never takes it from another.
    QWidget* active = QApplication::activeWindow();
    if (type == QEvent::Show) {
        if (window == &m_mainWindow && !active)
            window->activateWindow();
        return false;
    }
    if (!window->isModal())
        return false;
    // Back to a modal dialog still open beneath this one, else to the window it was opened over.
    QWidget* back = QApplication::activeModalWidget();
    if (!back || back == window)
        back = window->parentWidget() ? window->parentWidget()->window() : &m_mainWindow;
    // Asked for even when Qt already counts that window active: the window system may yet
    // report the keyboard gone with the closed dialog.
    if ((!active || active == window || active == back) && back->isVisible())
        back->activateWindow();
    return false;
}
