#include "instancehandover.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QFileInfo>

namespace {

// A running program answers at once (it only notes the path), so a long wait means it hangs.
constexpr int kCallTimeoutMs = 10000;
// How often a file waits to be opened while the program is starting or a dialog is up.
constexpr int kRetryMs = 200;

} // namespace

InstanceHandover::InstanceHandover(std::function<void(const QString&)> open, std::function<bool()> ready,
                                   QObject* parent)
    : QObject(parent), m_open(std::move(open)), m_ready(std::move(ready))
{
    m_retry.setInterval(kRetryMs);
    connect(&m_retry, &QTimer::timeout, this, &InstanceHandover::OpenPending);
}

InstanceHandover::~InstanceHandover()
{
    if (m_registered) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject(QLatin1String(kObjectPath));
        bus.unregisterService(QLatin1String(kService));
    }
}

bool InstanceHandover::Register()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    if (!bus.registerObject(QLatin1String(kObjectPath), this, QDBusConnection::ExportScriptableSlots))
        return false;
    if (!bus.registerService(QLatin1String(kService))) {
        bus.unregisterObject(QLatin1String(kObjectPath));
        return false;
    }
    m_registered = true;
    return true;
}

QString InstanceHandover::HandOver(const QString& path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return QStringLiteral("The file cannot be handed to it: there is no D-Bus session bus.");
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kObjectPath),
                                                       QLatin1String(kService), QStringLiteral("Open"));
    // The running program may have another working folder.
    call << QFileInfo(path).absoluteFilePath();
    const QDBusReply<bool> reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.isValid() && reply.value())
        return QString();
    return QStringLiteral("The file cannot be handed to it: %1").arg(reply.error().message());
}

bool InstanceHandover::Open(const QString& path)
{
    m_pending << path;
    // Not within the bus call: the caller has its answer before any question is asked here.
    QTimer::singleShot(0, this, &InstanceHandover::OpenPending);
    return true;
}

void InstanceHandover::OpenPending()
{
    if (m_pending.isEmpty()) {
        m_retry.stop();
        return;
    }
    if (!m_ready()) {
        m_retry.start();
        return;
    }
    m_retry.stop();
    // One at a time: each open may ask the user, and the next waits for that to end.
    const QString path = m_pending.takeFirst();
    m_open(path);
    if (!m_pending.isEmpty())
        m_retry.start();
}
