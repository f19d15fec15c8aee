// CComms through the real comms server plugin and its simulated drives.
#include "comms/comms.h"

#include "comms/commstexts.h"
#include "components/commsserver/commsserver.h"
#include "components/commsserver/commssettings.h"
#include "components/commsserver/localcommsserver.h"
#include "platform/clock.h"
#include "platform/tempfile.h"
#include "platform/userprompt.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTest>

#include "waitfor.h"

#include <gtest/gtest.h>

namespace {

// Drains the loop as the recording view does, on each data message.
class Drainer : public QObject
{
public:
    // Link drained on each data message. It must be set before the first message arrives.
    CComms* comms = nullptr;
    std::vector<ObjectRecord> samples;
    std::vector<int> errors;
    int messages = 0;

    // Handles only the comms data message type. Every other event goes to the base class.
    bool event(QEvent* e) override
    {
        if (e->type() != static_cast<QEvent::Type>(kCommsDataMessage))
            return QObject::event(e);
        ++messages;
        EXPECT_EQ(static_cast<CommsDataEvent*>(e)->wParam(), kCommsDataWParam);
        QString address;
        ObjectRecord record;
        int code = 0;
        // Drains until the queue is empty. Code 0 keeps the sample, any other code is recorded,
        // and Failed ends the drain early so it cannot loop on a broken link.
        while ((code = comms->NextLoopSample(address, record)) != CommsResult::QueueEmpty) {
            if (code == 0)
                samples.push_back(record);
            else
                errors.push_back(code);
            if (code == CommsResult::Failed)
                break;
        }
        return true;
    }
};

class CommsPluginTest : public ::testing::Test
{
protected:
    // The profile is a temp file kept on disk so the server can read it by name. It is removed in
    // TearDown.
    void SetUp() override
    {
        profile = CreateKeptTempFile();
        ASSERT_FALSE(profile.isEmpty());
        // Fails here if the comms server plugin could not be loaded.
        ASSERT_NE(comms.server(), nullptr) << "the comms server plugin was not found";
        comms.setSettingsName(profile);
    }
    void TearDown() override { QFile::remove(profile); }

    // Writes a settings file with only the protocol chosen, then asks the link to apply it.
    // Returns false if either step fails.
    bool UseProtocol(std::int32_t protocol)
    {
        CommsSettings settings;
        settings.protocol = protocol;
        return settings.save(profile) && comms.ApplyNamedSettings();
    }

    // Records every message the link shows, so tests can assert that none was shown.
    ScriptedUserPrompt prompt;
    QString profile;
    CComms comms;
};

// A device that accepts a TCP connection and never answers, with the longest response
// timeout the settings allow.
struct SilentDevice
{
    QTcpServer listener;
    CommsSettings settings;
    // IP nodes are addressed as the address in parentheses.
    const QString node = QStringLiteral("(127.0.0.2)");

    SilentDevice()
    {
        EXPECT_TRUE(listener.listen(QHostAddress(QStringLiteral("127.0.0.2")), 0));
        settings.protocol = protocolId(Protocol::TcpIp);
        settings.tcpPort = listener.serverPort();
        settings.timeoutMs = 60000;
    }
};

// Builds a drive parameter record (object type 1) from menu, parameter and bit.
ObjectRecord Parameter(int menu, int parameter, int bit = 0)
{
    ObjectRecord r;
    r.objectType = 1;
    r.menu = menu;
    r.parameter = parameter;
    r.bitNumber = bit;
    return r;
}

} // namespace

TEST_F(CommsPluginTest, ReadsAndWritesTheSimulatedDrives)
{
    ASSERT_TRUE(UseProtocol(protocolId(Protocol::Simulated)));
    EXPECT_EQ(comms.GetProtocol(), protocolId(Protocol::Simulated));
    ASSERT_TRUE(comms.OpenForRequests());

    ObjectRecord record = Parameter(1, 21);
    // Writes 432 with one decimal to parameter 1.21 of node 3, then reads it back.
    ASSERT_EQ(comms.WriteObject("3", 1, 21, 432, 1), 0);
    ASSERT_EQ(comms.ReadObject("3", record), 0);
    EXPECT_EQ(record.rawValue, 432);
    EXPECT_EQ(record.decimals, 1);

    record = Parameter(45, 99);
    // Parameter 45.99 does not exist in the simulation. Either "does not exist" code is accepted
    // as the status.
    EXPECT_EQ(comms.ReadObject("3", record), toCode(CommsResult::Failed));
    EXPECT_TRUE(comms.lastStatus() == -151 || comms.lastStatus() == -156) << comms.lastStatus();
    EXPECT_EQ(comms.WriteObject("3", 45, 99, 1, 0), toCode(CommsResult::Failed));

    EXPECT_TRUE(comms.Close());
    // A second Close finds no user and reports false.
    EXPECT_FALSE(comms.Close());
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(CommsPluginTest, LoopSamplesArriveWithTheDataMessage)
{
    ASSERT_TRUE(UseProtocol(protocolId(Protocol::Simulated)));
    Drainer window;
    window.comms = &comms;
    ASSERT_TRUE(comms.OpenForLoop(&window));
    // Loops 5.01 and the missing 45.99 at a period of 10, so both samples and errors arrive.
    ASSERT_EQ(comms.AddToLoop("1", Parameter(5, 1), 10), 0);
    ASSERT_EQ(comms.AddToLoop("1", Parameter(45, 99), 10), 0);
    // Waits up to 10 s for at least ten samples and one error.
    ASSERT_TRUE(
        testsupport::waitFor([&] { return window.samples.size() >= 10 && !window.errors.empty(); }, 10000));
    for (const ObjectRecord& s : window.samples) {
        EXPECT_EQ(s.menu, 5);
        EXPECT_EQ(s.parameter, 1);
    }
    for (int e : window.errors)
        EXPECT_TRUE(e == -151 || e == -156) << e;
    // Time stamps rise with the loop period.
    EXPECT_GT(window.samples.back().floatValue, window.samples.front().floatValue);

    ASSERT_TRUE(comms.Close());
    QCoreApplication::processEvents();
    const size_t seen = window.samples.size();
    QTest::qWait(100); // nothing may come for a deleted user
    EXPECT_EQ(window.samples.size(), seen);
}

TEST_F(CommsPluginTest, AProtocolNotSpokenHereIsRefusedWithItsOwnMessage)
{
    // The QrNet protocol cannot be opened here. Opening shows the refusal text for that case.
    ASSERT_TRUE(UseProtocol(protocolId(Protocol::QrNet)));
    EXPECT_FALSE(comms.OpenForRequests());
    EXPECT_EQ(
        prompt.texts(),
        QStringList({"Unable to go online. The selected comms protocol is not available on this system."}));
}

TEST_F(CommsPluginTest, SetProtocolChangesOnlyTheNamedSet)
{
    ASSERT_TRUE(UseProtocol(protocolId(Protocol::Simulated)));
    comms.SetProtocol(protocolId(Protocol::QrRtu));
    EXPECT_EQ(comms.GetProtocol(), protocolId(Protocol::QrRtu));
    CommsSettings stored;
    ASSERT_TRUE(CommsSettings::load(profile, stored));
    EXPECT_EQ(stored.protocol, protocolId(Protocol::QrRtu));
    CComms current(comms.server());
    EXPECT_EQ(current.GetProtocol(), protocolId(Protocol::Simulated));
}

TEST_F(CommsPluginTest, ADeviceThatNeverAnswersEndsTheWaitWithinItsBound)
{
    SilentDevice device;
    ASSERT_TRUE(device.settings.save(profile) && comms.ApplyNamedSettings());
    ASSERT_TRUE(comms.OpenForRequests());
    // Caps the wait for a reply at 1 s, far below the device's 60 s timeout.
    comms.setReplyBoundMs(1000);
    QElapsedTimer elapsed;
    elapsed.start();
    ObjectRecord record = Parameter(5, 1);
    EXPECT_EQ(comms.ReadObject(device.node, record), toCode(CommsResult::NoReply));
    EXPECT_EQ(comms.lastStatus(), toCode(CommsResult::NoReply));
    // The server dropped the request nobody waits for: the next one is not refused as busy.
    EXPECT_EQ(comms.WriteWithRetry(device.node, 1, 21, 5, 1), toCode(CommsResult::NoReply));
    EXPECT_LT(elapsed.elapsed(), 30000); // far below the device's 60 s timeout, with no retries
    // The NoReply code has its own text, independent of the parameter numbers.
    EXPECT_EQ(CommsResultText::channelError(toCode(CommsResult::NoReply), 5, 1),
              "No answer from the drive - the wait was cancelled or ran out.");
    EXPECT_FALSE(comms.isBusy());
    EXPECT_TRUE(comms.Close());
    EXPECT_TRUE(prompt.shown.empty());
}

TEST(CommsServerExit, DestroyingTheServerDoesNotWaitForASilentDevice)
{
    SilentDevice device;
    auto server = std::make_unique<LocalCommsServer>(Clock::system());
    // Applies the settings directly to the server, without a named profile.
    ASSERT_EQ(server->SetSettings(device.settings.toRecord()), 0);
    const std::int32_t user = server->RegisterUser(1, 0, 0, QStringLiteral("Varnesk"));
    ASSERT_GT(user, 0);
    ObjectRecord record = Parameter(1, 21);
    record.rawValue = 5;
    ASSERT_EQ(server->QueueWrite(user, device.node, record), 0);
    // The request is on its way once the device has its connection.
    ASSERT_TRUE(testsupport::waitFor([&] { return device.listener.hasPendingConnections(); }, 20000));
    QElapsedTimer elapsed;
    elapsed.start();
    // Destroying the server must return well inside 30 s, not wait out the device's 60 s timeout.
    server.reset();
    EXPECT_LT(elapsed.elapsed(), 30000);
}
