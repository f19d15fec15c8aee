/*
 * Exports the automation object and its service name on the session bus, and decides when a
 * program started by bus activation should end. KeepToExistingBus must run before the application
 * object exists, and Register after construction. The object's clientCalled signal feeds caller
 * names into m_clients and the service watcher. When a watched name leaves the bus it is dropped,
 * and lastClientLeft fires once the set is empty, but only for an activation start whose event
 * filter saw no key, mouse-button or wheel press.
 */
#include "automationserver.h"

#include "autoscope.h"
#include "autoscope_adaptor.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcAutomation, "varnesk.automation")

} // namespace

AutomationServer::AutomationServer(CAutoScope& scope, bool activationStart, QObject* parent)
    : QObject(parent), m_scope(scope), m_activationStart(activationStart)
{
    // Only departures matter here: a name is added just after it made a call, so it is known to be
    // on the bus.
    m_watcher.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(&m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, &AutomationServer::onClientGone);
    connect(&m_scope, &CAutoScope::clientCalled, this, &AutomationServer::onClientCalled);
    // Only an activation start can end when its clients go, so only it needs to watch for hand
    // input.
    if (m_activationStart)
        QCoreApplication::instance()->installEventFilter(this);
}

AutomationServer::~AutomationServer()
{
    // A Register that failed has already withdrawn whatever it exported, so there is nothing to
    // undo then.
    if (m_registered) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject(QLatin1String(kObjectPath));
        bus.unregisterService(QLatin1String(kService));
    }
}

void AutomationServer::KeepToExistingBus()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    // The bus a user session provides without saying so.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // The per-user socket at $XDG_RUNTIME_DIR/bus counts as an existing bus even when the variable
    // is unset.
    if (!runtime.isEmpty() && QFileInfo(QDir(runtime).filePath(QStringLiteral("bus"))).exists())
        return;
    // An address that fails at once: the bus library would otherwise launch a daemon of its
    // own for the display, which stays after the program has gone.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

bool AutomationServer::Register()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qCWarning(lcAutomation, "Automation is off: there is no D-Bus session bus.");
        return false;
    }
    // The adaptor is parented to m_scope, so it lives as long as the scope object, and it exists
    // before the export so the export carries its interface.
    new AutoScopeAdaptor(&m_scope);
    if (!bus.registerObject(QLatin1String(kObjectPath), &m_scope)) {
        qCWarning(lcAutomation, "Automation is off: the object %s cannot be exported.", kObjectPath);
        return false;
    }
    // The object is withdrawn when the name cannot be claimed, so a failure leaves nothing on the
    // bus.
    if (!bus.registerService(QLatin1String(kService))) {
        bus.unregisterObject(QLatin1String(kObjectPath));
        qCWarning(lcAutomation, "Automation is off: another program owns the name %s.", kService);
        return false;
    }
    m_watcher.setConnection(bus);
    m_registered = true;
    return true;
}

bool AutomationServer::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
        // Someone works the program by hand: it is theirs now, whoever else leaves.
        m_userControl = true;
        // m_userControl never goes back to false, so later events need no inspection.
        QCoreApplication::instance()->removeEventFilter(this);
        break;
    default:
        break;
    }
    // Events are only observed and passed on, never consumed.
    return QObject::eventFilter(watched, event);
}

void AutomationServer::onClientCalled(const QString& client)
{
    // An empty name cannot be watched, and a repeat caller is already in the set.
    if (client.isEmpty() || m_clients.contains(client))
        return;
    m_clients.insert(client);
    m_watcher.addWatchedService(client);
}

void AutomationServer::onClientGone(const QString& client)
{
    if (!m_clients.remove(client))
        return;
    m_watcher.removeWatchedService(client);
    // For example, with clients A and B: A leaving leaves B, so nothing happens; B leaving empties
    // the set and the signal fires.
    if (m_clients.isEmpty() && m_activationStart && !m_userControl)
        emit lastClientLeft();
}
