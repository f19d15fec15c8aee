#include "components/commsserver/localcommsserver.h"
#include "components/commsserver/sim/simtransport.h"
#include "platform/clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>

#include "waitfor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <semaphore>
#include <thread>

namespace {

ObjectRecord parameter(int menu, int par, int bit = 0)
{
    ObjectRecord r;
    r.objectType = 1;
    r.menu = menu;
    r.parameter = par;
    r.bitNumber = bit;
    return r;
}

struct Sample
{
    std::int32_t code = 0;
    QString node;
    ObjectRecord record;
};

// Records the data messages the server posts.
class Window : public QObject
{
public:
    std::vector<std::pair<int, int>> events; // type, wParam

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == static_cast<QEvent::Type>(kCommsDataMessage)) {
            events.emplace_back(e->type(), static_cast<CommsDataEvent*>(e)->wParam());
            return true;
        }
        return QObject::event(e);
    }
};

// A transport whose reads wait until the test lets them go, to hold a request in flight.
class GatedTransport : public Transport
{
public:
    explicit GatedTransport(std::shared_ptr<SimDrives> drives) : m_inner(std::move(drives)) {}
    void read(const QString& node, std::span<ObjectRecord> records, std::span<std::int32_t> status) override
    {
        ++waiting;
        gate.acquire();
        m_inner.read(node, records, status);
    }
    std::int32_t write(const QString& node, const ObjectRecord& record) override
    {
        return m_inner.write(node, record);
    }
    static inline std::counting_semaphore<100> gate{0};
    static inline std::atomic<int> waiting{0}; // reads that came to the gate

private:
    SimTransport m_inner;
};

// Counts the transport calls and how many records each carried.
class CountingTransport : public Transport
{
public:
    explicit CountingTransport(std::shared_ptr<SimDrives> drives) : m_inner(std::move(drives)) {}
    void read(const QString& node, std::span<ObjectRecord> records, std::span<std::int32_t> status) override
    {
        {
            std::lock_guard lock(mutex);
            batches.push_back(records.size());
        }
        m_inner.read(node, records, status);
    }
    std::int32_t write(const QString& node, const ObjectRecord& record) override
    {
        return m_inner.write(node, record);
    }
    static inline std::mutex mutex;
    static inline std::vector<std::size_t> batches;

private:
    SimTransport m_inner;
};

// Node "4" is silent: its reads wait until the test ends the silence (as a response
// timeout would), then fail at once.
class SilentNodeTransport : public Transport
{
public:
    explicit SilentNodeTransport(std::shared_ptr<SimDrives> drives) : m_inner(std::move(drives)) {}
    void read(const QString& node, std::span<ObjectRecord> records, std::span<std::int32_t> status) override
    {
        if (node != QStringLiteral("4")) {
            m_inner.read(node, records, status);
            return;
        }
        ++silentReads;
        while (!timedOut)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::fill(status.begin(), status.end(), toCode(CommsResult::CommsFailure));
    }
    std::int32_t write(const QString& node, const ObjectRecord& record) override
    {
        return m_inner.write(node, record);
    }

    static inline std::atomic<bool> timedOut{false};
    static inline std::atomic<int> silentReads{0};

private:
    SimTransport m_inner;
};

class CommsServerTest : public ::testing::Test
{
protected:
    ManualClock clock{0.0};
    std::shared_ptr<SimDrives> drives = std::make_shared<SimDrives>(clock);
    std::atomic<int> transportsMade{0};
    std::atomic<int> lastProtocol{0};
    bool gated = false;
    bool counting = false;
    bool silentNode = false;
    std::unique_ptr<LocalCommsServer> server;

    void SetUp() override { server = makeServer(); }

    std::unique_ptr<LocalCommsServer> makeServer()
    {
        return std::make_unique<LocalCommsServer>(
            clock, [this](const CommsSettings& s, const Clock&) -> std::unique_ptr<Transport> {
                ++transportsMade;
                lastProtocol = s.protocol;
                if (s.protocol != protocolId(Protocol::Simulated))
                    return nullptr;
                if (gated)
                    return std::make_unique<GatedTransport>(drives);
                if (counting)
                    return std::make_unique<CountingTransport>(drives);
                if (silentNode)
                    return std::make_unique<SilentNodeTransport>(drives);
                return std::make_unique<SimTransport>(drives);
            });
    }

    std::int32_t user()
    {
        const std::int32_t id = server->RegisterUser(1, 0, 0, QStringLiteral("Varnesk"));
        EXPECT_GT(id, 0);
        return id;
    }

    std::vector<Sample> drain(std::int32_t id)
    {
        std::vector<Sample> out;
        for (;;) {
            Sample s;
            std::int32_t ignored = -5;
            s.code = server->GetLoopSample(id, ignored, s.node, s.record);
            EXPECT_EQ(ignored, 0);
            if (s.code == -101)
                return out;
            out.push_back(s);
        }
    }

    bool waitQueued(std::int32_t id, std::size_t count)
    {
        return QTest::qWaitFor([&] { return server->queuedEntries(id) >= count; }, 5000);
    }

    // Runs one request to its end as the comms link does: busy polling, no sleep.
    std::pair<std::int32_t, std::int32_t> awaitReply(std::int32_t id)
    {
        std::int32_t kind = 0;
        std::int32_t status = 0;
        while (!server->PollReply(id, kind, status)) {
        }
        return {kind, status};
    }
};

} // namespace

TEST_F(CommsServerTest, UsersStartAtOneAndKeepTheirOwnQueues)
{
    const std::int32_t a = user();
    const std::int32_t b =
        server->RegisterNotifyUser(6, nullptr, kCommsDataMessage, QStringLiteral("Varnesk"));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(server->GetServerVersion(), 0x10300);

    ASSERT_EQ(server->AddToLoop(a, 0, QStringLiteral("1"), parameter(5, 1), 10), 0);
    ASSERT_EQ(server->AddToLoop(b, 0, QStringLiteral("2"), parameter(4, 1), 10), 0);
    ASSERT_TRUE(waitQueued(a, 1));
    ASSERT_TRUE(waitQueued(b, 1));
    for (int ms : {10, 20, 30}) {
        clock.setMs(ms);
        ASSERT_TRUE(waitQueued(a, ms / 10 + 1));
        ASSERT_TRUE(waitQueued(b, ms / 10 + 1));
    }
    for (const Sample& s : drain(a)) {
        EXPECT_EQ(s.node, QStringLiteral("1"));
        EXPECT_EQ(s.record.menu, 5);
    }
    for (const Sample& s : drain(b)) {
        EXPECT_EQ(s.node, QStringLiteral("2"));
        EXPECT_EQ(s.record.menu, 4);
    }
}

TEST_F(CommsServerTest, ProtocolsNotSpokenHereRefuseRegistration)
{
    const std::int32_t before = user();
    for (std::int32_t protocol : {1, 2, 5, 0, 99}) {
        CommsSettings s;
        s.protocol = protocol;
        ASSERT_EQ(server->SetSettings(s.toRecord()), 0);
        EXPECT_EQ(server->RegisterUser(1, 0, 0, QStringLiteral("Varnesk")), -16) << protocol;
        EXPECT_EQ(server->RegisterNotifyUser(6, nullptr, 1315, QStringLiteral("Varnesk")), -16) << protocol;
        EXPECT_EQ(lastProtocol.load(), protocol);
    }
    // A user registered before keeps its id; its requests fail with the same code.
    ASSERT_EQ(server->QueueRead(before, QStringLiteral("1"), parameter(5, 1)), 0);
    EXPECT_EQ(awaitReply(before), std::make_pair(17, -16));

    const int made = transportsMade;
    ASSERT_EQ(server->SetSettings(CommsSettings().toRecord()), 0);
    EXPECT_GT(user(), before);
    // Applying the same settings again does not remake the transport.
    ASSERT_EQ(server->SetSettings(CommsSettings().toRecord()), 0);
    EXPECT_GT(user(), before);
    EXPECT_EQ(transportsMade.load(), made + 1);
}

TEST_F(CommsServerTest, EachObjectKeepsItsOwnPeriodOnTheClock)
{
    const std::int32_t id = user();
    clock.setMs(1000);
    ASSERT_EQ(server->AddToLoop(id, 0, QStringLiteral("1"), parameter(5, 1), 10), 0);
    ASSERT_EQ(server->AddToLoop(id, 0, QStringLiteral("1"), parameter(3, 2), 25), 0);
    ASSERT_TRUE(waitQueued(id, 2));
    // The first samples are read at once, with the value of their read time.
    std::vector<Sample> first = drain(id);
    ASSERT_EQ(first.size(), 2u);
    for (const Sample& s : first) {
        EXPECT_EQ(s.code, 0);
        EXPECT_DOUBLE_EQ(s.record.floatValue, 1000.0);
        EXPECT_EQ(s.record.rawValue, SimDrives::valueAt(1, s.record.menu, s.record.parameter, 1000.0)->raw);
    }

    for (int ms = 1005; ms <= 1100; ms += 5) {
        clock.setMs(ms);
        ASSERT_TRUE(waitQueued(id, static_cast<std::size_t>((ms - 1000) / 10 + (ms - 1000) / 25)));
    }
    std::vector<double> fast;
    std::vector<double> slow;
    for (const Sample& s : drain(id))
        (s.record.menu == 5 ? fast : slow).push_back(s.record.floatValue);
    EXPECT_EQ(fast, (std::vector<double>{1010, 1020, 1030, 1040, 1050, 1060, 1070, 1080, 1090, 1100}));
    EXPECT_EQ(slow, (std::vector<double>{1025, 1050, 1075, 1100}));

    // A lane that comes late reads once, stamps the read with its own time and counts
    // the slots it passed; it never makes up values for them.
    clock.setMs(1205);
    ASSERT_TRUE(waitQueued(id, 2));
    for (const Sample& s : drain(id)) {
        EXPECT_DOUBLE_EQ(s.record.floatValue, 1205.0);
        EXPECT_EQ(s.record.rawValue, SimDrives::valueAt(1, s.record.menu, s.record.parameter, 1205.0)->raw);
    }
    std::int64_t dropped = -1;
    EXPECT_EQ(server->GetLoopSlotsDropped(id, QStringLiteral("1"), parameter(5, 1), dropped), 0);
    EXPECT_EQ(dropped, 9); // 1110 .. 1190; 1200 is the late read's
    EXPECT_EQ(server->GetLoopSlotsDropped(id, QStringLiteral("1"), parameter(3, 2), dropped), 0);
    EXPECT_EQ(dropped, 3); // 1125 .. 1175
    EXPECT_EQ(server->GetLoopSlotsDropped(id, QStringLiteral("2"), parameter(3, 2), dropped), -104);
}

TEST_F(CommsServerTest, ObjectsOfOnePeriodShareTheirReads)
{
    server.reset();
    counting = true;
    server = makeServer();
    const std::int32_t id = user();
    // Added at different moments, read at once, then due together on the period's grid.
    clock.setMs(3);
    ASSERT_EQ(server->AddToLoop(id, 0, QStringLiteral("1"), parameter(5, 1), 10), 0);
    ASSERT_TRUE(waitQueued(id, 1));
    clock.setMs(7);
    ASSERT_EQ(server->AddToLoop(id, 0, QStringLiteral("1"), parameter(5, 2), 10), 0);
    ASSERT_TRUE(waitQueued(id, 2));
    {
        std::lock_guard lock(CountingTransport::mutex);
        CountingTransport::batches.clear();
    }
    clock.setMs(10);
    ASSERT_TRUE(waitQueued(id, 4));
    clock.setMs(20);
    ASSERT_TRUE(waitQueued(id, 6));
    {
        std::lock_guard lock(CountingTransport::mutex);
        EXPECT_EQ(CountingTransport::batches, (std::vector<std::size_t>{2, 2}));
    }
    std::map<int, std::vector<double>> stamps;
    for (const Sample& s : drain(id))
        stamps[s.record.parameter].push_back(s.record.floatValue);
    EXPECT_EQ(stamps[1], (std::vector<double>{3, 10, 20}));
    EXPECT_EQ(stamps[2], (std::vector<double>{7, 10, 20}));
}

TEST_F(CommsServerTest, DataMessageIsPostedOncePerDrain)
{
    Window window;
    const std::int32_t id =
        server->RegisterNotifyUser(6, &window, kCommsDataMessage, QStringLiteral("Varnesk"));
    ASSERT_GT(id, 0);
    ASSERT_EQ(server->AddToLoop(id, 0, QStringLiteral("1"), parameter(5, 1), 5), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.events.empty(); }, 5000));
    EXPECT_EQ(window.events.front(), std::make_pair(1315, 60));

    // More samples before the queue is drained bring no further message.
    clock.setMs(50);
    ASSERT_TRUE(waitQueued(id, 2));
    QCoreApplication::processEvents();
    EXPECT_EQ(window.events.size(), 1u);

    EXPECT_EQ(drain(id).size(), 2u);
    clock.setMs(100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.events.size() == 2; }, 5000));
}

TEST_F(CommsServerTest, DestroyedWindowIsNeverPostedTo)
{
    auto window = std::make_unique<Window>();
    const std::int32_t id = server->RegisterNotifyUser(6, window.get(), kCommsDataMessage, QString());
    ASSERT_EQ(server->AddToLoop(id, 0, QStringLiteral("1"), parameter(5, 1), 1), 0);
    window.reset();
    for (int i = 1; i <= 20; ++i) {
        clock.setMs(i);
        QCoreApplication::processEvents();
        drain(id);
    }
    clock.setMs(21); // a sample left queued, whether or not the lane kept up with the drains
    ASSERT_TRUE(waitQueued(id, 1));
    QCoreApplication::processEvents(); // a dangling post would crash here under the sanitizers
    EXPECT_EQ(server->DeleteUser(id), 0);
}

TEST_F(CommsServerTest, DeleteUserDropsItsLoopObjectsAndQueue)
{
    const std::int32_t a = user();
    const std::int32_t b = user();
    ASSERT_EQ(server->AddToLoop(a, 0, QStringLiteral("1"), parameter(5, 1), 10), 0);
    ASSERT_EQ(server->AddToLoop(a, 0, QStringLiteral("1"), parameter(5, 2), 10), 0);
    ASSERT_EQ(server->AddToLoop(b, 0, QStringLiteral("1"), parameter(5, 1), 10), 0);
    ASSERT_TRUE(waitQueued(a, 2));

    EXPECT_EQ(server->DeleteUser(a), 0);
    EXPECT_EQ(server->loopObjectCount(a), 0u);
    EXPECT_EQ(server->queuedEntries(a), 0u);
    std::int32_t ignored = 0;
    QString node;
    ObjectRecord record;
    EXPECT_EQ(server->GetLoopSample(a, ignored, node, record), -101);
    EXPECT_EQ(server->DeleteUser(a), -11);
    EXPECT_EQ(server->AddToLoop(a, 0, QStringLiteral("1"), parameter(5, 1), 10), -11);
    EXPECT_EQ(server->QueueRead(a, QStringLiteral("1"), parameter(5, 1)), -11);
    EXPECT_EQ(awaitReply(a).first, 0); // nothing to wait for: must not spin for ever

    EXPECT_EQ(server->loopObjectCount(b), 1u);
    clock.setMs(10);
    ASSERT_TRUE(waitQueued(b, 2));
}

// An object's slots are fixed when it is added, not when its lane gets to it: a lane held
// up past the new object's first slot reads its first sample and then that slot, so what a
// user has by a time does not depend on how busy the lane was.
TEST_F(CommsServerTest, ALateLaneStillReadsANewObjectsFirstSlot)
{
    server.reset();
    gated = true;
    server = makeServer();
    const std::int32_t id = user();
    const int waitingBefore = GatedTransport::waiting;
    ASSERT_EQ(server->AddToLoop(id, 0, QStringLiteral("1"), parameter(5, 1), 10), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return GatedTransport::waiting == waitingBefore + 1; }, 5000));
    ASSERT_EQ(server->AddToLoop(id, 0, QStringLiteral("1"), parameter(5, 2), 10),
              0); // while the lane is held
    clock.setMs(10);
    GatedTransport::gate.release(3); // 5.1 at 0; 5.1 at 10 with 5.2's first read; 5.2's slot at 10
    ASSERT_TRUE(waitQueued(id, 4));
    std::map<int, std::vector<double>> stamps;
    for (const Sample& s : drain(id))
        stamps[s.record.parameter].push_back(s.record.floatValue);
    EXPECT_EQ(stamps[1], (std::vector<double>{0, 10}));
    EXPECT_EQ(stamps[2], (std::vector<double>{10, 10}));
    for (int p : {1, 2}) {
        std::int64_t dropped = -1;
        EXPECT_EQ(server->GetLoopSlotsDropped(id, QStringLiteral("1"), parameter(5, p), dropped), 0);
        EXPECT_EQ(dropped, 0) << p;
    }
}

TEST_F(CommsServerTest, ObjectOnTheLoopTwiceNeedsTwoRemovals)
{
    const std::int32_t id = user();
    ASSERT_EQ(server->AddToLoop(id, 0, QStringLiteral("1"), parameter(5, 1), 10), 0);
    ASSERT_EQ(server->AddToLoop(id, 0, QStringLiteral("1"), parameter(5, 1), 10), 0);
    ASSERT_EQ(server->AddToLoop(id, 0, QStringLiteral("1"), parameter(5, 1, 2), 10),
              0); // a bit is its own object
    EXPECT_EQ(server->loopObjectCount(id), 2u);
    EXPECT_EQ(server->RemoveFromLoop(id, 0, QStringLiteral("1"), parameter(5, 1)), 0);
    EXPECT_EQ(server->loopObjectCount(id), 2u);
    EXPECT_EQ(server->RemoveFromLoop(id, 0, QStringLiteral("1"), parameter(5, 1)), 0);
    EXPECT_EQ(server->loopObjectCount(id), 1u);
    EXPECT_EQ(server->RemoveFromLoop(id, 0, QStringLiteral("1"), parameter(5, 1)), -104);
    EXPECT_EQ(server->RemoveFromLoop(id, 0, QStringLiteral("2"), parameter(5, 1, 2)), -104);
}

TEST_F(CommsServerTest, ErrorsAreQueuedWithTheirObjectAndNodeRecovers)
{
    const std::int32_t id = user();
    drives->setNodeAbsent(3, true);
    ASSERT_EQ(server->AddToLoop(id, 0, QStringLiteral("1"), parameter(9, 99), 10), 0);
    ASSERT_EQ(server->AddToLoop(id, 0, QStringLiteral("(10.1.2.3)"), parameter(5, 1), 10), 0);
    ASSERT_EQ(server->AddToLoop(id, 0, QStringLiteral("3"), parameter(5, 3), 10), 0);
    ASSERT_TRUE(waitQueued(id, 3));
    clock.setMs(100); // a failure that persists is reported once, not every period
    // Each object's slots 10 to 90 passed, and its read at 100 failed too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->statistics().slotsDropped == 30; }, 5000));
    std::vector<Sample> errors = drain(id);
    ASSERT_EQ(errors.size(), 3u);
    std::map<QString, Sample> byNode;
    for (const Sample& s : errors)
        byNode[s.node] = s;
    EXPECT_EQ(byNode[QStringLiteral("1")].code, -151);
    EXPECT_EQ(byNode[QStringLiteral("1")].record.menu, 9);
    EXPECT_EQ(byNode[QStringLiteral("1")].record.parameter, 99);
    EXPECT_EQ(byNode[QStringLiteral("(10.1.2.3)")].code, -172);
    EXPECT_EQ(byNode[QStringLiteral("3")].code, -172);
    EXPECT_EQ(byNode[QStringLiteral("3")].record.parameter, 3);

    drives->setNodeAbsent(3, false);
    clock.setMs(110);
    ASSERT_TRUE(waitQueued(id, 1));
    const std::vector<Sample> after = drain(id);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].code, 0);
    EXPECT_EQ(after[0].node, QStringLiteral("3"));
    EXPECT_EQ(after[0].record.rawValue, SimDrives::valueAt(3, 5, 3, 110.0)->raw);
}

TEST_F(CommsServerTest, BitNumberSelectsOneBitOfTheWholeValue)
{
    const std::int32_t id = user();
    clock.setMs(750);
    const std::int32_t word = SimDrives::valueAt(1, 10, 40, 750.0)->raw;
    for (int bit : {1, 2, 3, 4, 16, 32})
        ASSERT_EQ(server->AddToLoop(id, 0, QStringLiteral("1"), parameter(10, 40, bit), 100), 0);
    ASSERT_TRUE(waitQueued(id, 6));
    for (const Sample& s : drain(id)) {
        const int n = s.record.bitNumber;
        EXPECT_EQ(s.record.rawValue, (static_cast<std::uint32_t>(word) >> (n - 1)) & 1u) << n;
        EXPECT_EQ(s.record.decimals, 0);
    }
}

TEST_F(CommsServerTest, QueuedReadWriteAndReadBack)
{
    const std::int32_t id = user();
    clock.setMs(2500);
    ASSERT_EQ(server->QueueRead(id, QStringLiteral("7"), parameter(5, 1)), 0);
    EXPECT_EQ(awaitReply(id), std::make_pair(17, 1));
    ObjectRecord got;
    server->GetReplyRecord(id, got);
    EXPECT_EQ(got.rawValue, SimDrives::valueAt(7, 5, 1, 2500.0)->raw);
    EXPECT_EQ(got.decimals, 2);
    EXPECT_DOUBLE_EQ(got.floatValue, 2500.0);

    ObjectRecord w = parameter(1, 21);
    w.rawValue = 425;
    w.decimals = 1;
    ASSERT_EQ(server->QueueWrite(id, QStringLiteral("7"), w), 0);
    EXPECT_EQ(awaitReply(id), std::make_pair(18, 1));
    ASSERT_EQ(server->QueueRead(id, QStringLiteral("7"), parameter(1, 21)), 0);
    EXPECT_EQ(awaitReply(id), std::make_pair(17, 1));
    server->GetReplyRecord(id, got);
    EXPECT_EQ(got.rawValue, 425);

    ASSERT_EQ(server->QueueRead(id, QStringLiteral("7"), parameter(12, 99)), 0);
    EXPECT_EQ(awaitReply(id), std::make_pair(17, -151));
    ASSERT_EQ(server->QueueWrite(id, QStringLiteral("(10.0.0.9)"), w), 0);
    EXPECT_EQ(awaitReply(id), std::make_pair(18, -172));
}

TEST_F(CommsServerTest, SecondRequestWhileOneIsInFlightIsBusy)
{
    server.reset();
    gated = true;
    server = makeServer();
    const std::int32_t id = user();
    ASSERT_EQ(server->QueueRead(id, QStringLiteral("1"), parameter(5, 1)), 0);
    EXPECT_EQ(server->QueueRead(id, QStringLiteral("1"), parameter(5, 2)), -13);
    std::int32_t kind = 0;
    std::int32_t status = 0;
    EXPECT_FALSE(server->PollReply(id, kind, status));
    // Another user is not held up by it.
    const std::int32_t other = user();
    EXPECT_EQ(server->QueueRead(other, QStringLiteral("1"), parameter(5, 2)), 0);
    GatedTransport::gate.release(2);
    EXPECT_EQ(awaitReply(id), std::make_pair(17, 1));
    EXPECT_EQ(awaitReply(other), std::make_pair(17, 1));
    ObjectRecord got;
    server->GetReplyRecord(id, got);
    EXPECT_EQ(got.parameter, 1);
}

TEST_F(CommsServerTest, NamedSettingsStayApartFromCurrent)
{
    const QString path = QDir::tempPath() + QStringLiteral("/varnesk-comms.ini");
    CommsSettingsRecord record;
    EXPECT_NE(server->GetNamedSettings(path, record), 0);

    CommsSettings named;
    named.protocol = protocolId(Protocol::QrRtu);
    named.baud = 9600;
    ASSERT_EQ(server->SetNamedSettings(path, named.toRecord()), 0);
    ASSERT_EQ(server->GetSettings(record), 0);
    EXPECT_EQ(record.protocol(), protocolId(Protocol::Simulated));

    CommsSettings current;
    current.protocol = protocolId(Protocol::Ansi);
    ASSERT_EQ(server->SetSettings(current.toRecord()), 0);
    ASSERT_EQ(server->GetNamedSettings(path, record), 0);
    EXPECT_EQ(CommsSettings::fromRecord(record), named);
    ASSERT_EQ(server->GetSettings(record), 0);
    EXPECT_EQ(record.protocol(), protocolId(Protocol::Ansi));

    EXPECT_NE(server->SetNamedSettings(QDir::tempPath() + QStringLiteral("/none/x.ini"), named.toRecord()),
              0);
}

TEST_F(CommsServerTest, FullQueueDropsItsOldestEntries)
{
    server->setQueueLimit(5);
    const std::int32_t id = user();
    ASSERT_EQ(server->AddToLoop(id, 0, QStringLiteral("1"), parameter(5, 1), 1), 0);
    ASSERT_TRUE(waitQueued(id, 1));
    for (int ms = 1; ms <= 9; ++ms) {
        clock.setMs(ms);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return server->statistics().samplesQueued == std::uint64_t(ms) + 1; }, 5000));
    }
    const std::vector<Sample> samples = drain(id);
    ASSERT_EQ(samples.size(), 5u);
    EXPECT_DOUBLE_EQ(samples.front().record.floatValue, 5.0);
    EXPECT_DOUBLE_EQ(samples.back().record.floatValue, 9.0);
    EXPECT_EQ(server->statistics().entriesDropped, 5u);
}

TEST(CommsServerRecords, RealObjectsCarryTheTimeInTheIntegerField)
{
    ObjectRecord r;
    r.objectType = 2;
    r.floatValue = 6.0; // 0b110
    r.bitNumber = 2;
    LocalCommsServer::applyBit(r);
    EXPECT_EQ(r.floatValue, 1.0);
    LocalCommsServer::stamp(r, 1234.9);
    EXPECT_EQ(r.rawValue, 1234);
    EXPECT_EQ(r.floatValue, 1.0);
    // Past 2^31 ms the 32-bit field wraps instead of overflowing.
    LocalCommsServer::stamp(r, 4294967296.0 + 5.0);
    EXPECT_EQ(r.rawValue, 5);
}

// An error is queued only when it changes, so losing it to a full queue would leave the
// channel without its error for good.
TEST_F(CommsServerTest, FullQueueNeverDropsAnError)
{
    server->setQueueLimit(3);
    const std::int32_t id = user();
    drives->setNodeAbsent(3, true);
    ASSERT_EQ(server->AddToLoop(id, 0, QStringLiteral("3"), parameter(5, 3), 1), 0);
    ASSERT_TRUE(waitQueued(id, 1));
    ASSERT_EQ(server->AddToLoop(id, 0, QStringLiteral("1"), parameter(5, 1), 1), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->statistics().samplesQueued == 1; }, 5000));
    for (int ms = 1; ms <= 12; ++ms) {
        clock.setMs(ms);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return server->statistics().samplesQueued >= std::uint64_t(ms) + 1; }, 5000));
    }
    const std::vector<Sample> entries = drain(id);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries.front().code, -172);
    EXPECT_EQ(entries.front().node, QStringLiteral("3"));
    EXPECT_EQ(entries.back().code, 0);
    EXPECT_DOUBLE_EQ(entries.back().record.floatValue, 12.0);
    EXPECT_GT(server->statistics().entriesDropped, 0u);
}

// Three healthy nodes beside a silent one, at 10 ms: each healthy node fills every slot
// of the second while the silent one's read hangs (nodes sharing a lane would wait for it),
// and every value carries the time it was read (the simulated drives' values depend only
// on the node and the time). The silent node reports its failure once and counts each
// slot it lost.
TEST_F(CommsServerTest, ASilentNodeHoldsUpNoOtherNode)
{
    server.reset();
    silentNode = true;
    SilentNodeTransport::timedOut = false;
    SilentNodeTransport::silentReads = 0;
    // However the test ends, the server's lanes must be able to finish.
    const std::shared_ptr<void> endSilence(nullptr, [](void*) { SilentNodeTransport::timedOut = true; });
    server = makeServer();
    const std::int32_t id = user();
    const QStringList nodes{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                            QStringLiteral("4")};
    for (const QString& node : nodes)
        ASSERT_EQ(server->AddToLoop(id, 0, node, parameter(3, 2), 10), 0);
    // Its first read goes out at 0 like the others', so that every later slot is its loss.
    ASSERT_TRUE(QTest::qWaitFor([] { return SilentNodeTransport::silentReads == 1; }, 5000));
    for (int ms = 0; ms <= 1000; ms += 10) {
        clock.setMs(ms);
        ASSERT_TRUE(waitQueued(id, std::size_t(3 * (ms / 10 + 1)))) << "at " << ms << " ms";
    }
    EXPECT_EQ(SilentNodeTransport::silentReads.load(), 1);
    SilentNodeTransport::timedOut = true; // the first read times out, and so do the later ones
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            std::int64_t lost = 0;
            server->GetLoopSlotsDropped(id, QStringLiteral("4"), parameter(3, 2), lost);
            return lost == 100;
        },
        5000));

    std::map<QString, std::vector<std::pair<double, std::int32_t>>> samples; // stamp, raw
    std::map<QString, std::vector<std::int32_t>> errors;
    for (const Sample& s : drain(id)) {
        if (s.code == 0)
            samples[s.node].emplace_back(s.record.floatValue, s.record.rawValue);
        else
            errors[s.node].push_back(s.code);
    }
    EXPECT_EQ(errors, (std::map<QString, std::vector<std::int32_t>>{{QStringLiteral("4"), {-172}}}));
    EXPECT_TRUE(samples[QStringLiteral("4")].empty());
    for (const QString& node : {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}) {
        const auto& got = samples[node];
        ASSERT_EQ(got.size(), 101u) << node.toStdString();
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].first, 10.0 * double(i)) << node.toStdString();
            EXPECT_EQ(got[i].second, SimDrives::valueAt(node.toInt(), 3, 2, got[i].first)->raw)
                << node.toStdString() << " sample " << i;
        }
        std::int64_t lost = -1;
        EXPECT_EQ(server->GetLoopSlotsDropped(id, node, parameter(3, 2), lost), 0);
        EXPECT_EQ(lost, 0) << node.toStdString();
    }
}

TEST_F(CommsServerTest, ARequestNobodyWaitsForNoLongerHoldsItsUser)
{
    server.reset();
    gated = true;
    server = makeServer();
    const std::int32_t id = user();
    std::int32_t kind = 0;
    std::int32_t status = 0;

    // The caller gives up: the user may queue again at once.
    ASSERT_EQ(server->QueueRead(id, QStringLiteral("1"), parameter(5, 1)), 0);
    ASSERT_EQ(server->AbandonReply(id), 0);
    EXPECT_EQ(server->AbandonReply(999), -11);
    ASSERT_EQ(server->QueueRead(id, QStringLiteral("1"), parameter(5, 2)), 0);

    // The transport never answers: the request fails once its bound has passed.
    ASSERT_TRUE(testsupport::waitFor([&] { return server->PollReply(id, kind, status); },
                                     int(LocalCommsServer::requestBoundMs(CommsSettings{})) + 20000));
    EXPECT_EQ(std::make_pair(kind, status), std::make_pair(17, -172));

    // The late answers of both belong to nobody: the next request gets its own.
    ASSERT_EQ(server->QueueRead(id, QStringLiteral("1"), parameter(5, 3)), 0);
    GatedTransport::gate.release(2); // the first read and the third; the second never went out
    EXPECT_EQ(awaitReply(id), std::make_pair(17, 1));
    ObjectRecord got;
    server->GetReplyRecord(id, got);
    EXPECT_EQ(got.parameter, 3);
}
