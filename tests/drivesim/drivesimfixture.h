#pragma once

#include <QHostAddress>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <atomic>
#include <thread>

// Runs varnesk-drivesim from the build's bin folder and collects what it prints.
class DriveSimProcess
{
public:
    DriveSimProcess();
    ~DriveSimProcess();

    // Starts with the arguments and waits for its "listening on" lines; false if it
    // exits or does not get ready.
    bool start(const QStringList& arguments, int readyLines = 1);
    void setEnvironment(const QProcessEnvironment& environment)
    {
        m_process.setProcessEnvironment(environment);
    }
    // Ends it at once, as a crashed or unplugged drive would go.
    void kill();
    // Asks it to stop as a user's Ctrl+C would; its exit code, or -1.
    int interrupt();

    QStringList lines() const { return m_lines; }
    // Printed request lines starting with the word, e.g. "read".
    int countLines(const QString& prefix) const;

private:
    QProcess m_process;
    QStringList m_lines;
    QByteArray m_partial;
};

// A loopback port that was free a moment ago, on the address or on each of the addresses
// (the comms settings give one TCP port for every node); 0 when none was found.
int FreeTcpPort(const QHostAddress& address);
int FreeTcpPort(const QList<QHostAddress>& addresses);

// Two pseudo-terminals whose master sides are joined by a thread, so that what one side's
// serial port writes, the other side's reads: a null-modem cable between two device paths.
class PtyCable
{
public:
    PtyCable();
    ~PtyCable();

    bool ok() const { return m_ok; }
    QString endA() const { return m_names[0]; }
    QString endB() const { return m_names[1]; }
    // Clears what is left in end B's buffers and its exclusive-use flag after its user
    // died without closing it.
    void resetEndB();

private:
    void shuttle();

    bool m_ok = false;
    int m_master[2] = {-1, -1};
    int m_slave[2] = {-1, -1}; // held open so that the masters never see a hang-up
    QString m_names[2];
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
