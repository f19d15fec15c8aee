#pragma once

#include <QDBusServiceWatcher>
#include <QObject>
#include <QSet>
#include <QString>

class CAutoScope;

// Puts the automation object on the session bus and keeps the program's lifetime as
// automation needs it: a program started by D-Bus activation, and not used by hand since,
// ends when the last program that called it has left the bus.
class AutomationServer : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* kService = "Varnesk.AutoScope";
    static constexpr const char* kObjectPath = "/AutoScope";

    // `activationStart`: the program was started by the bus for a client.
    AutomationServer(CAutoScope& scope, bool activationStart, QObject* parent = nullptr);
    ~AutomationServer() override;

    // Before the application object exists: with no session bus to be found, none is to be
    // launched on the program's behalf either (it would outlive the program).
    static void KeepToExistingBus();
    // Exports the object and claims the service name. Without a bus, or with the name owned
    // by another program, automation stays off (said once in the log) and the program goes on.
    bool Register();
    bool registered() const { return m_registered; }

    // The programs that called a method and are still on the bus. Property reads and writes
    // are answered by the bus library without the caller's name: they count for no one.
    const QSet<QString>& clients() const { return m_clients; }
    // The user worked the program's windows: it stays when its clients go.
    bool userControl() const { return m_userControl; }

signals:
    // An activation start has lost its last client and nobody used it by hand.
    void lastClientLeft();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onClientCalled(const QString& client);
    void onClientGone(const QString& client);

    CAutoScope& m_scope;
    QDBusServiceWatcher m_watcher;
    QSet<QString> m_clients;
    bool m_activationStart;
    bool m_userControl = false;
    bool m_registered = false;
};
