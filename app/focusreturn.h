#pragma once

#include <QObject>

class QWidget;

// Gives the keyboard back to the program's windows where no window manager does it (a bare
// X server): the main window when it is first shown, and the window a modal dialog came from
// when the dialog closes. Without it no window of the program is active after a file dialog
// or a message box, and the window's keys (F9, Ctrl+G, Ctrl+S, ...) do nothing until a click.
class CFocusReturn : public QObject
{
    Q_OBJECT

public:
    // Watches every window of the application for as long as `mainWindow` lives.
    explicit CFocusReturn(QWidget& mainWindow);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_mainWindow;
};
