/*
 * Supports the drive simulator tests with three helpers. DriveSimProcess runs the simulator binary
 * from the test executable's folder and splits its standard output into lines that tests poll
 * while the event loop runs. FreeTcpPort finds a port that is free on one or several addresses.
 * PtyCable joins two pseudo-terminals through a background thread that copies bytes between their
 * master sides. The destructors stop both the process and the thread, and the child is also killed
 * if the test process dies, through a parent-death signal.
 */
#include "drivesimfixture.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

DriveSimProcess::DriveSimProcess()
{
    // Output may come in pieces; bytes after the last newline stay in m_partial until the rest of
    // their line arrives, so m_lines holds only whole lines.
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
        m_partial += m_process.readAllStandardOutput();
        qsizetype end;
        while ((end = m_partial.indexOf('\n')) >= 0) {
            m_lines << QString::fromUtf8(m_partial.left(end));
            m_partial.remove(0, end + 1);
        }
    });
    // A test that aborts must not leave a simulator running on its port or terminal.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    // Standard error is kept apart so it never mixes into the parsed lines.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setReadChannel(QProcess::StandardOutput);
}

DriveSimProcess::~DriveSimProcess()
{
    kill();
}

bool DriveSimProcess::start(const QStringList& arguments, int readyLines)
{
    // Lines and leftover bytes from an earlier run are dropped, so countLines sees only this run.
    m_lines.clear();
    m_partial.clear();
    m_process.start(QCoreApplication::applicationDirPath() + "/varnesk-drivesim", arguments);
    if (!m_process.waitForStarted(10000))
        return false;
    // True only once readyLines lines starting "listening on" have arrived and the process still
    // runs; an early exit or 10 s without them gives false.
    return QTest::qWaitFor(
               [&] {
                   return countLines("listening on") >= readyLines || m_process.state() != QProcess::Running;
               },
               10000) &&
           m_process.state() == QProcess::Running;
}

void DriveSimProcess::kill()
{
    // Does nothing once stopped, so the destructor may follow an explicit kill.
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(10000);
}

int DriveSimProcess::interrupt()
{
    // On Unix terminate sends SIGTERM; a timeout or a crash exit gives -1.
    m_process.terminate();
    if (!m_process.waitForFinished(10000))
        return -1;
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

int DriveSimProcess::countLines(const QString& prefix) const
{
    return int(std::count_if(m_lines.begin(), m_lines.end(),
                             [&](const QString& l) { return l.startsWith(prefix); }));
}

int FreeTcpPort(const QHostAddress& address)
{
    return FreeTcpPort(QList<QHostAddress>{address});
}

int FreeTcpPort(const QList<QHostAddress>& addresses)
{
    // Up to 20 tries; an empty list gives 0 at once.
    for (int attempt = 0; attempt < 20 && !addresses.isEmpty(); ++attempt) {
        QTcpServer first;
        // Port 0 lets the system pick a free port on the first address; if that listen fails, 0 is
        // returned without retrying.
        if (!first.listen(addresses.front(), 0))
            return 0;
        const quint16 port = first.serverPort();
        std::vector<std::unique_ptr<QTcpServer>> others;
        bool freeOnAll = true;
        for (qsizetype i = 1; i < addresses.size() && freeOnAll; ++i) {
            others.push_back(std::make_unique<QTcpServer>());
            // Tries the same port on each further address and stops at the first that is taken;
            // every server closes when the pass ends, so the port was only known to be free at
            // that moment.
            freeOnAll = others.back()->listen(addresses[i], port);
        }
        if (freeOnAll)
            return port;
    }
    return 0;
}

PtyCable::PtyCable()
{
    // Any failed step returns early with m_ok false and no thread; the destructor closes whatever
    // descriptors were opened.
    for (int i = 0; i < 2; ++i) {
        m_master[i] = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master[i] < 0 || ::grantpt(m_master[i]) != 0 || ::unlockpt(m_master[i]) != 0)
            return;
        const char* name = ::ptsname(m_master[i]);
        if (!name)
            return;
        m_names[i] = QString::fromLocal8Bit(name);
        m_slave[i] = ::open(name, O_RDWR | O_NOCTTY);
        if (m_slave[i] < 0)
            return;
        // Raw at once: an echoing terminal would send every request straight back.
        termios raw{};
        ::tcgetattr(m_slave[i], &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(m_slave[i], TCSANOW, &raw);
    }
    m_ok = true;
    // Started only once both ends are ready.
    m_thread = std::thread([this] { shuttle(); });
}

PtyCable::~PtyCable()
{
    // The shuttle loop checks m_stop at least every 20 ms, so the join returns soon.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    for (int fd : {m_master[0], m_master[1], m_slave[0], m_slave[1]}) {
        if (fd >= 0)
            ::close(fd);
    }
}

// TIOCNXCL clears the exclusive-use mode and tcflush drops data queued in both directions on end
// B.
void PtyCable::resetEndB()
{
    ::ioctl(m_slave[1], TIOCNXCL);
    ::tcflush(m_slave[1], TCIOFLUSH);
}

void PtyCable::shuttle()
{
    // What master i reads is written to master 1 - i.
    pollfd fds[2] = {{m_master[0], POLLIN, 0}, {m_master[1], POLLIN, 0}};
    char buffer[512];
    while (!m_stop) {
        // The timeout only bounds how long the destructor waits for this thread.
        if (::poll(fds, 2, 20) <= 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            if (!(fds[i].revents & POLLIN))
                continue;
            const ssize_t n = ::read(m_master[i], buffer, sizeof buffer);
            // Repeats partial writes until all n bytes are passed on or a write fails; a read of 0
            // or less writes nothing.
            for (ssize_t done = 0; n > 0 && done < n;) {
                const ssize_t w = ::write(m_master[1 - i], buffer + done, std::size_t(n - done));
                if (w <= 0)
                    break;
                done += w;
            }
        }
    }
}
