#pragma once

#include "arguments.h"

#include "comms/comms.h"

#include <QString>

#include <memory>

class ComError;
class QObject;

// The comms set-up the program makes at start-up, for one command: the comms server,
// a kept temporary settings profile holding the chosen settings under the program's
// settings name, and a CComms that uses it. The profile is deleted with the session.
class ToolSession
{
public:
    explicit ToolSession(const CommsOptions& options);
    ~ToolSession();
    ToolSession(const ToolSession&) = delete;
    ToolSession& operator=(const ToolSession&) = delete;

    // Finds the server, writes and applies the settings and registers for one-off
    // requests (or for the loop with data announced to `window`). Messages go to
    // standard error; false when the link is not usable.
    bool open(QObject* window = nullptr);
    // The first half of open(): the server check and the applied settings profile,
    // without registering, for a caller that registers by itself (a recording).
    bool prepare();
    // Hands the prepared comms link over; the profile stays until the session ends.
    std::unique_ptr<CComms> releaseComms() { return std::move(m_comms); }

    CComms& comms() { return *m_comms; }
    const CommsOptions& options() const { return m_options; }
    const QString& profilePath() const { return m_profile; }

private:
    CommsOptions m_options;
    QString m_profile;
    std::unique_ptr<CComms> m_comms;
};

// Writes a line to standard error.
void PrintError(const QString& text);
// Writes a line to standard output.
void PrintLine(const QString& text);
// "Comms server error 0x…: …" on standard error.
void PrintComError(const ComError& error);
