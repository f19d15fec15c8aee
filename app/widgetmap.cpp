#include "widgetmap.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QSaveFile>
#include <QTabBar>
#include <QToolBar>
#include <QWidget>

namespace WidgetMap {

namespace {

// The widget's name, after its pane's when it sits in one.
QString Key(const QWidget* w)
{
    for (const QObject* o = w->parent(); o; o = o->parent())
        if (qobject_cast<const QDockWidget*>(o))
            return o->objectName() + QLatin1Char('/') + w->objectName();
    return w->objectName();
}

// A pane that shares its place with others shows only while its tab is chosen.
bool BehindATab(const QWidget* w)
{
    for (const QObject* o = w; o; o = o->parent())
        if (const auto* dock = qobject_cast<const QDockWidget*>(o))
            return !dock->isFloating() && dock->visibleRegion().isEmpty();
    return false;
}

QString Text(const QWidget* w)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(w))
        return edit->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text();
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return label->text();
    if (const auto* combo = qobject_cast<const QComboBox*>(w))
        return combo->currentText();
    if (const auto* list = qobject_cast<const QListWidget*>(w)) {
        QStringList lines;
        for (int i = 0; i < list->count(); ++i)
            lines << list->item(i)->text();
        return lines.join(QLatin1Char('\n'));
    }
    return QString();
}

QJsonObject Entry(const QWidget* w, const QString& text)
{
    const QPoint at = w->mapToGlobal(QPoint(0, 0));
    return {{QStringLiteral("rect"), QJsonArray{at.x(), at.y(), w->width(), w->height()}},
            {QStringLiteral("text"), text},
            {QStringLiteral("enabled"), w->isEnabled()}};
}

} // namespace

QJsonObject Snapshot(const QWidget& window)
{
    QJsonObject map;
    // The window itself, with its title (the active scope's state shows there) and whether it
    // has the keyboard (its keys reach it only then).
    QJsonObject self = Entry(&window, window.windowTitle());
    self.insert(QStringLiteral("active"), window.isActiveWindow());
    map.insert(QStringLiteral("window"), self);
    // The scopes' windows, with their titles (a scope's run state shows there).
    int scope = 0;
    for (const QMdiSubWindow* sub : window.findChildren<QMdiSubWindow*>())
        map.insert(QStringLiteral("scope%1").arg(++scope), Entry(sub, sub->windowTitle()));
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        // Qt's own parts are named "qt_..."; they are no place to click, and neither is a
        // pane behind another's tab.
        if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")) ||
            !w->isVisible() || BehindATab(w))
            continue;
        map.insert(Key(w), Entry(w, Text(w)));
    }
    // The tabs of panes that share a place, by their titles ("tab/Triggers").
    for (const QTabBar* bar : window.findChildren<QTabBar*>(Qt::FindDirectChildrenOnly)) {
        if (!bar->isVisible())
            continue;
        const QPoint at = bar->mapToGlobal(QPoint(0, 0));
        for (int i = 0; i < bar->count(); ++i) {
            const QRect tab = bar->tabRect(i).translated(at);
            map.insert(
                QStringLiteral("tab/") + bar->tabText(i),
                QJsonObject{{QStringLiteral("rect"), QJsonArray{tab.x(), tab.y(), tab.width(), tab.height()}},
                            {QStringLiteral("text"), bar->tabText(i)}});
        }
    }
    for (const QToolBar* bar : window.findChildren<QToolBar*>()) {
        for (QAction* action : bar->actions()) {
            const QWidget* button = bar->widgetForAction(action);
            if (button && button->isVisible() && !action->text().isEmpty())
                map.insert(QStringLiteral("toolbar/") + action->text().remove(QLatin1Char('&')),
                           Entry(button, action->text()));
        }
    }
    return map;
}

Writer::Writer(const QWidget& window, QString path, QObject* parent)
    : QObject(parent), m_window(window), m_path(std::move(path))
{
    connect(&m_timer, &QTimer::timeout, this, &Writer::poll);
    m_timer.start(200);
}

void Writer::poll()
{
    if (QFile::exists(m_path) || !m_window.isVisible())
        return;
    // Written whole and then renamed, so a reader never sees half a map.
    QSaveFile file(m_path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QJsonDocument(Snapshot(m_window)).toJson());
        file.commit();
    }
}

} // namespace WidgetMap
