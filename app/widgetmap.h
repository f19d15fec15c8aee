#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QTimer>

class QWidget;

// Test-only ("--widget-map FILE"): where the main window's named widgets are on the screen
// and what they show, so that a test driving the real program with X events knows where
// to click and can read what came of it. The map is written whenever FILE is missing, so
// a test deletes it to ask for a fresh one.
namespace WidgetMap {

// Every visible widget with an object name, keyed by that name after its pane's when it
// sits in one ("Pane61440/parameterBox"), the toolbar's buttons as "toolbar/Start Scope" and
// the window itself as "window" and the scopes' windows as "scope1", ... (their texts the
// titles):
// {"rect": [x, y, width, height] on the screen, "text": what it shows, "enabled": whether it
// takes clicks}; the window's entry also has "active": whether it is the active window.
QJsonObject Snapshot(const QWidget& window);

class Writer : public QObject
{
public:
    Writer(const QWidget& window, QString path, QObject* parent);

private:
    void poll();

    const QWidget& m_window;
    QString m_path;
    QTimer m_timer;
};

} // namespace WidgetMap
