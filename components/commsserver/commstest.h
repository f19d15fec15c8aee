#pragma once

#include "commssettings.h"
#include "objectrecord.h"
#include "transport.h"

#include <QObject>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <vector>

class QThread;
class QTimer;

// The settings dialog's "Test": one read of one parameter from one node, with settings
// that are not applied yet. The read runs on a thread of its own with a transport of its
// own, so the window never waits on it, and the comms server's users are not disturbed.
// Within the response timeout of the moment the transport is ready, finished() gives the
// value, or what failed in words a user can act on.
class CommsTest final : public QObject
{
    Q_OBJECT

public:
    explicit CommsTest(QObject* parent = nullptr);
    // Waits only for a read still running to give up, which it does at once.
    ~CommsTest() override;

    // Starts a test of menu.parameter on the node; one still running is abandoned.
    void start(const CommsSettings& settings, const QString& nodeAddress, int menu, int parameter);
    bool running() const { return m_running; }

    // How a read ended, and the line that says so.
    struct Outcome
    {
        std::int32_t code = 0; // CommsResult: 0, a drive's refusal, -172, -173, -16
        ObjectRecord record;
        LinkProblem problem;
    };
    static QString resultText(const CommsSettings& settings, const QString& nodeAddress, int menu,
                              int parameter, const Outcome& outcome);
    // A parameter as users type it, "#10.001", "10.001" or "10.1": menu 0..99, parameter
    // 0..999. The comms server sits below the program's own numbering, so it reads its own.
    static bool parseParameter(QStringView text, int& menu, int& parameter);
    // "#10.001".
    static QString parameterLabel(int menu, int parameter);
    // The line for a node that did not answer within the response timeout.
    static QString noAnswerText(const QString& nodeAddress, int timeoutMs);

signals:
    void finished(bool ok, const QString& text);

private:
    void transportReady(std::uint64_t serial);
    void deliver(std::uint64_t serial, const Outcome& outcome);
    void giveUp();
    // Tells the running read to stop waiting, and keeps its thread until it has ended.
    void abandon();
    void reap();

    std::uint64_t m_serial = 0;
    bool m_running = false;
    CommsSettings m_settings;
    QString m_node;
    int m_menu = 0;
    int m_parameter = 0;
    std::unique_ptr<QThread> m_thread;
    std::vector<std::unique_ptr<QThread>> m_ending; // abandoned reads still giving up
    QTimer* m_deadline;
};
