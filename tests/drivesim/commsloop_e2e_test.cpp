// The comms server's loop and node check against the drive simulator program over the real
// protocols.

#include "drivesimfixture.h"

#include "components/commsserver/localcommsserver.h"
#include "components/commsserver/nodecheck.h"
#include "platform/clock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <array>

#include <map>
#include <vector>

namespace {

// Stands in for the recording view: counts the data messages it is sent.
class Window : public QObject
{
public:
    int messages = 0;
    int wrongWParam = 0;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::Type(kCommsDataMessage))
            return QObject::event(e);
        ++messages;
        if (static_cast<CommsDataEvent*>(e)->wParam() != kCommsDataWParam)
            ++wrongWParam;
        return true;
    }
};

struct Entry
{
    std::int32_t code = 0;
    ObjectRecord record;
};

struct Object
{
    int menu = 0;
    int parameter = 0;
    int bit = 0;

    ObjectRecord record() const
    {
        ObjectRecord r;
        r.objectType = 1;
        r.menu = menu;
        r.parameter = parameter;
        r.bitNumber = bit;
        return r;
    }
    bool matches(const ObjectRecord& r) const
    {
        return r.objectType == 1 && r.menu == menu && r.parameter == parameter && r.bitNumber == bit;
    }
};

// A preset reference that holds 5.0 (raw 50), a sine, a free parameter and a status bit.
const std::vector<Object> kObjects{{1, 21, 0}, {5, 1, 0}, {20, 3, 0}, {10, 40, 3}};

class LoopOverModbus
{
public:
    LoopOverModbus(const CommsSettings& settings, const QString& node) : server(Clock::system()), node(node)
    {
        EXPECT_EQ(server.SetSettings(settings.toRecord()), 0);
        user = server.RegisterNotifyUser(6, &window, kCommsDataMessage, "Varnesk");
        EXPECT_GT(user, 0);
        for (const Object& o : kObjects)
            EXPECT_EQ(server.AddToLoop(user, 0, node, o.record(), 20), 0);
    }
    ~LoopOverModbus() { server.DeleteUser(user); }

    // Takes every queued entry, filed by object.
    void drain()
    {
        std::int32_t ignored = 0;
        QString address;
        ObjectRecord record;
        std::int32_t code;
        while ((code = server.GetLoopSample(user, ignored, address, record)) != CommsResult::QueueEmpty) {
            EXPECT_EQ(address, node);
            for (std::size_t i = 0; i < kObjects.size(); ++i) {
                if (kObjects[i].matches(record))
                    entries[i].push_back({code, record});
            }
        }
    }

    // Forgets the entries seen so far, then waits until every object has at least
    // `atLeast` new entries with the code, the newest among them.
    bool waitForEvery(std::int32_t code, int atLeast = 1)
    {
        entries.clear();
        return QTest::qWaitFor(
            [&] {
                drain();
                for (std::size_t i = 0; i < kObjects.size(); ++i) {
                    const auto& list = entries[i];
                    const auto good = std::count_if(list.begin(), list.end(),
                                                    [&](const Entry& e) { return e.code == code; });
                    if (good < atLeast || list.back().code != code)
                        return false;
                }
                return true;
            },
            10000);
    }

    LocalCommsServer server;
    QString node;
    Window window;
    std::int32_t user = 0;
    std::map<std::size_t, std::vector<Entry>> entries;
};

void expectGoodSamples(LoopOverModbus& loop)
{
    for (std::size_t i = 0; i < kObjects.size(); ++i) {
        double last = -1.0;
        for (const Entry& e : loop.entries[i]) {
            if (e.code != CommsResult::Ok)
                continue;
            // Object type 1 carries the time stamp in the float field, on the shared clock.
            EXPECT_GT(e.record.floatValue, last) << "object " << i;
            EXPECT_LE(e.record.floatValue, Clock::system().nowMs()) << "object " << i;
            last = e.record.floatValue;
            // The decimal places of the drive model's database.
            EXPECT_EQ(e.record.decimals, (std::array{1, 2, 0, 0}[i])) << "object " << i;
        }
    }
    for (const Entry& e : loop.entries[0])
        EXPECT_EQ(e.record.rawValue, 50);
    for (const Entry& e : loop.entries[2])
        EXPECT_EQ(e.record.rawValue, 0);
    for (const Entry& e : loop.entries[3])
        EXPECT_TRUE(e.record.rawValue == 0 || e.record.rawValue == 1) << e.record.rawValue;
    // The message reaches the window through a relay on its thread: one more turn of the
    // event loop may be needed after the samples were drained.
    EXPECT_TRUE(QTest::qWaitFor([&] { return loop.window.messages > 0; }, 2000));
    EXPECT_EQ(loop.window.wrongWParam, 0);
}

} // namespace

TEST(CommsLoopOverModbus, TcpSamplesStopWithTheSimulatorAndReturnWithIt)
{
    qputenv("VARNESK_LOOPBACK_ONLY", "1");
    const int port = FreeTcpPort(QHostAddress("127.0.0.2"));
    ASSERT_NE(port, 0);
    const QStringList args{"--tcp", QStringLiteral("127.0.0.2:%1").arg(port)};
    DriveSimProcess sim;
    ASSERT_TRUE(sim.start(args));

    CommsSettings settings;
    settings.protocol = protocolId(Protocol::TcpIp);
    settings.tcpPort = port;
    settings.timeoutMs = 300;
    LoopOverModbus loop(settings, "(127.0.0.2)");

    ASSERT_TRUE(loop.waitForEvery(toCode(CommsResult::Ok), 5));
    expectGoodSamples(loop);

    sim.kill();
    ASSERT_TRUE(loop.waitForEvery(toCode(CommsResult::CommsFailure)));

    // Same user, same loop objects: nothing is registered again.
    ASSERT_TRUE(sim.start(args));
    ASSERT_TRUE(loop.waitForEvery(toCode(CommsResult::Ok), 5));
    expectGoodSamples(loop);
}

TEST(CommsLoopOverModbus, RtuSamplesStopWithTheSimulatorAndReturnWithIt)
{
    PtyCable cable;
    ASSERT_TRUE(cable.ok());
    const QStringList args{"--rtu", cable.endB(), "--baud", "115200", "--node", "2"};
    DriveSimProcess sim;
    ASSERT_TRUE(sim.start(args));

    CommsSettings settings;
    settings.protocol = protocolId(Protocol::QrRtu);
    settings.device = cable.endA();
    settings.baud = 115200;
    settings.timeoutMs = 300;
    LoopOverModbus loop(settings, "2");

    ASSERT_TRUE(loop.waitForEvery(toCode(CommsResult::Ok), 5));
    expectGoodSamples(loop);

    sim.kill();
    ASSERT_TRUE(loop.waitForEvery(toCode(CommsResult::CommsFailure)));

    cable.resetEndB();
    ASSERT_TRUE(sim.start(args));
    ASSERT_TRUE(loop.waitForEvery(toCode(CommsResult::Ok), 5));
    expectGoodSamples(loop);
}

// The node check reads #11.037 (register 1136): any answer of the drive, a refusal or "busy"
// included, shows the node is there; only a drive that says nothing is unreachable.
TEST(NodeCheckOverModbus, EveryAnswerOfTheDriveCountsAsReachable)
{
    qputenv("VARNESK_LOOPBACK_ONLY", "1");
    const int reg = NodeCheck::kMenu * 100 + NodeCheck::kParameter - 1;
    const struct
    {
        QStringList switches;
        std::int32_t result;
    } cases[] = {
        {{}, 1},
        {{"--exception", QStringLiteral("6:%1").arg(reg)}, 1},  // busy
        {{"--exception", QStringLiteral("5:%1").arg(reg)}, 1},  // acknowledge
        {{"--exception", QStringLiteral("4:%1").arg(reg)}, 1},  // device failure
        {{"--exception", QStringLiteral("2:%1").arg(reg)}, 1},  // no such parameter
        {{"--exception", QStringLiteral("11:%1").arg(reg)}, 0}, // the gateway found no drive
        {{"--silent"}, 0},
    };
    for (const auto& c : cases) {
        const int port = FreeTcpPort(QHostAddress("127.0.0.2"));
        ASSERT_NE(port, 0);
        DriveSimProcess sim;
        ASSERT_TRUE(sim.start(QStringList{"--tcp", QStringLiteral("127.0.0.2:%1").arg(port)} + c.switches));
        CommsSettings settings;
        settings.protocol = protocolId(Protocol::TcpIp);
        settings.tcpPort = port;
        settings.timeoutMs = 300;
        LocalCommsServer server(Clock::system());
        ASSERT_EQ(server.SetSettings(settings.toRecord()), 0);
        NodeCheck check(server);
        check.StartCheck("(127.0.0.2)");
        std::int32_t result = -1;
        bool done = false;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                check.PollCheck(result, done);
                return done;
            },
            10000))
            << c.switches.join(' ').toStdString();
        EXPECT_EQ(result, c.result) << c.switches.join(' ').toStdString();
    }
}
