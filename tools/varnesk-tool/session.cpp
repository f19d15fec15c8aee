/*
 * Builds the comms link each tool command uses and writes the tool's output lines. prepare creates
 * the CComms, checks the server version, saves the chosen options into a temporary settings
 * profile and applies it. open then registers for one-off requests or for the loop. The profile
 * file lasts as long as the session, and the destructor drops the comms before deleting it.
 */
#include "session.h"

#include "comms/commstexts.h"

#include "components/commsserver/comerror.h"
#include "components/commsserver/commsserver.h"
#include "components/commsserver/commssettings.h"
#include "platform/tempfile.h"

#include <QFile>

#include <cstdio>

void PrintError(const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    // Flushed at once, so error lines and output lines keep their order when both streams go to
    // one place.
    std::fflush(stderr);
}

void PrintLine(const QString& text)
{
    std::fprintf(stdout, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stdout);
}

void PrintComError(const ComError& error)
{
    // The code is printed as eight zero-padded hex digits: 5 prints as 0x00000005.
    PrintError(QStringLiteral("Comms server error 0x%1: %2")
                   .arg(static_cast<quint32>(error.hresult()), 8, 16, QLatin1Char('0'))
                   .arg(QString::fromLocal8Bit(error.what())));
}

ToolSession::ToolSession(const CommsOptions& options) : m_options(options) {}

ToolSession::~ToolSession()
{
    // The user goes before the settings it was registered under.
    m_comms.reset();
    // An empty path means prepare never created the profile.
    if (!m_profile.isEmpty())
        QFile::remove(m_profile);
}

bool ToolSession::open(QObject* window)
{
    // prepare has already printed its message when it fails.
    if (!prepare())
        return false;
    try {
        // CComms shows its own reason when registering fails.
        return window ? m_comms->OpenForLoop(window) : m_comms->OpenForRequests();
    } catch (const ComError& e) {
        PrintComError(e);
        return false;
    }
}

bool ToolSession::prepare()
{
    try {
        m_comms = std::make_unique<CComms>();
        ICommsServer* server = m_comms->server();
        // A missing server and a server older than the required version both get the not-installed
        // message.
        if (!server || server->GetServerVersion() < CommsServerIds::kRequiredVersion) {
            const int v = CommsServerIds::kRequiredVersion;
            PrintError(QStringLiteral("ERROR: The QRCommsServer component could not be found on this system. "
                                      "Please install QRCommsServer V%1 or later.")
                           .arg(QString::asprintf("%d.%d.%d", v >> 16, (v >> 8) & 0xFF, v & 0xFF)));
            return false;
        }

        m_profile = CreateKeptTempFile();
        if (m_profile.isEmpty()) {
            PrintError(
                QStringLiteral("Unable to create the comms settings profile in the temporary folder."));
            return false;
        }
        CommsSettings settings;
        settings.protocol = m_options.protocol;
        // A zero port or baud and an empty device keep CommsSettings' own values.
        if (m_options.tcpPort > 0)
            settings.tcpPort = m_options.tcpPort;
        if (m_options.baud > 0)
            settings.baud = m_options.baud;
        if (!m_options.device.isEmpty())
            settings.device = m_options.device;
        if (!settings.save(m_profile)) {
            PrintError(QStringLiteral("Unable to write the comms settings profile %1.").arg(m_profile));
            return false;
        }
        // The CComms finds its settings by this profile name, so the file is saved before the
        // settings are applied.
        m_comms->setSettingsName(m_profile);
        m_comms->SetRetries(m_options.retries);
        if (!m_comms->ApplyNamedSettings()) {
            PrintError(QString::fromLatin1(CommsTexts::kApplySettingsFailed));
            return false;
        }
        return true;
    } catch (const ComError& e) {
        // A ComError from any step is printed and reported as false; m_comms may already exist at
        // that point.
        PrintComError(e);
        return false;
    }
}
