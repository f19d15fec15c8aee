/*
 * Unit tests of CComms against a scripted ICommsServer mock: registering and deleting the user,
 * reads and writes that queue a request and poll for its reply, retries, refusal of nested
 * requests, cancelled and expired waits, loop calls, and named or current settings. Also covers
 * node address defaults, error texts and a link with no server at all. The fixture declares the
 * mock before the link, so the link's destructor can still call the mock.
 */
#include "comms/comms.h"
#include "comms/commstexts.h"
#include "comms/nodeaddress.h"

#include "components/commsserver/comerror.h"
#include "components/commsserver/commsserver.h"
#include "platform/userprompt.h"
#include "platform/waithook.h"

#include <QFile>
#include <QObject>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using ::testing::_;
using ::testing::DoAll;
using ::testing::Eq;
using ::testing::Invoke;
using ::testing::NiceMock;
using ::testing::Return;
using ::testing::SetArgReferee;
using ::testing::Throw;

namespace {

// Each interface method is a mock, so tests can script return codes, out-parameters and thrown
// ComErrors.
class MockServer : public ICommsServer
{
public:
    MOCK_METHOD(std::int32_t, RegisterUser, (std::int32_t, std::int32_t, std::int32_t, const QString&),
                (override));
    MOCK_METHOD(std::int32_t, DeleteUser, (std::int32_t), (override));
    MOCK_METHOD(std::int32_t, GetServerVersion, (), (override));
    MOCK_METHOD(std::int32_t, GetNamedSettings, (const QString&, CommsSettingsRecord&), (override));
    MOCK_METHOD(std::int32_t, SetSettings, (const CommsSettingsRecord&), (override));
    MOCK_METHOD(std::int32_t, GetSettings, (CommsSettingsRecord&), (override));
    MOCK_METHOD(std::int32_t, QueueRead, (std::int32_t, const QString&, const ObjectRecord&), (override));
    MOCK_METHOD(std::int32_t, QueueWrite, (std::int32_t, const QString&, const ObjectRecord&), (override));
    MOCK_METHOD(std::int32_t, RegisterNotifyUser, (std::int32_t, QObject*, std::int32_t, const QString&),
                (override));
    MOCK_METHOD(std::int32_t, AddToLoop,
                (std::int32_t, std::int32_t, const QString&, const ObjectRecord&, std::int32_t), (override));
    MOCK_METHOD(std::int32_t, RemoveFromLoop,
                (std::int32_t, std::int32_t, const QString&, const ObjectRecord&), (override));
    MOCK_METHOD(std::int32_t, GetLoopSample, (std::int32_t, std::int32_t&, QString&, ObjectRecord&),
                (override));
    MOCK_METHOD(bool, PollReply, (std::int32_t, std::int32_t&, std::int32_t&), (override));
    MOCK_METHOD(std::int32_t, SetNamedSettings, (const QString&, const CommsSettingsRecord&), (override));
    MOCK_METHOD(void, GetReplyRecord, (std::int32_t, ObjectRecord&), (override));
    MOCK_METHOD(std::int32_t, AbandonReply, (std::int32_t), (override));
};

// User id the mock returns on registration. Later server calls are expected to carry it.
constexpr std::int32_t kUser = 7;

// In these tests values[0] of a settings record holds the protocol and values[1] the baud rate.
CommsSettingsRecord RecordWithProtocol(std::int32_t protocol, std::int32_t baud = 19200)
{
    CommsSettingsRecord r;
    r.values[0] = protocol;
    r.values[1] = baud;
    return r;
}

// PollReply action that reports a finished reply of the given kind and status. In these tests kind
// 17 ends a read and kind 18 a write.
auto Reply(std::int32_t kind, std::int32_t status)
{
    return DoAll(SetArgReferee<1>(kind), SetArgReferee<2>(status), Return(true));
}

class CommsTest : public ::testing::Test
{
protected:
    // Registers with type 1 and the name Varnesk, receiving kUser.
    void Open()
    {
        EXPECT_CALL(server, RegisterUser(1, 0, 0, QString("Varnesk"))).WillOnce(Return(kUser));
        ASSERT_TRUE(comms.OpenForRequests());
    }

    // A NiceMock accepts calls without expectations silently and returns defaults (0 or false).
    NiceMock<MockServer> server;
    ScriptedUserPrompt prompt;
    CComms comms{&server};
};

} // namespace

TEST(NodeAddressDefaults, Table)
{
    struct Case
    {
        const char* address;
        std::int32_t protocol;
        const char* expected;
    };
    const Case cases[] = {
        {"", 4, kDefaultIpNodeAddress},
        {"(127.0.0.1)", 4, kDefaultIpNodeAddress},
        {"(127.0.0.1)", 2, "1"},
        {"", 8, "1"},
        {"", 3, "1"},
        {"(10.1.2.3)", 4, "(10.1.2.3)"},
        {"(10.1.2.3)", 3, "1"},
        {"1234", 3, "1"},
        {"247", 3, "247"},
        {"1234", 8, "1234"},
        {"(127.0.0.2)", 4, "(127.0.0.2)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ApplyNodeAddressDefaults(QString::fromLatin1(c.address), c.protocol),
                  QString::fromLatin1(c.expected))
            << c.address << " under " << c.protocol;
    // The default must stay a private-range address that no test can reach.
    EXPECT_TRUE(QString::fromLatin1(kDefaultIpNodeAddress).startsWith("(192.168."));
}

// The codes by their numbers, as they cross the plugin boundary.
TEST(ObjectErrorTexts, EachCode)
{
    struct Case
    {
        std::int32_t code;
        const char* expected;
    };
    // -151 and -156 share one text. The parameter is shown as two-digit menu and parameter, so 5
    // and 1 give #05.01. Codes without a text give "Error" and the number.
    const Case cases[] = {
        {-172, "Communications failure - check connections."},
        {-151, "Parameter #05.01 does not exist."},
        {-156, "Parameter #05.01 does not exist."},
        {-174, "Value refused by the drive (out of range)."},
        {-175, "Drive reports a device failure."},
        {-176, "Drive busy - try again."},
        {-177, "Request refused by the drive."},
        {-178, "Serial device not found - check the comms settings."},
        {-179, "No permission to open the serial device - add your user to the \"dialout\" group."},
        {-180, "Serial device in use by another program."},
        {-14, "No answer from the drive - the wait was cancelled or ran out."},
        {-173, "Error -173"},
        {-1, "Error -1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommsResultText::channelError(c.code, 5, 1), QString::fromLatin1(c.expected)) << c.code;
}

TEST_F(CommsTest, SetRetriesBoundsTheAttemptsOfAFailingRead)
{
    struct Case
    {
        std::int32_t setTo;
        std::int32_t retries;
    };
    // SetRetries keeps 0 to 10 and turns 11 or -1 into 5. A read that always fails is queued
    // retries + 1 times and returns the last code.
    const Case cases[] = {{11, 5}, {10, 10}, {0, 0}, {3, 3}, {-1, 5}};
    Open();
    for (const Case& c : cases) {
        comms.SetRetries(c.setTo);
        EXPECT_EQ(comms.retries(), c.retries);
        ::testing::Mock::VerifyAndClearExpectations(&server);
        EXPECT_CALL(server, QueueRead(kUser, QString("1"), _))
            .Times(c.retries + 1)
            .WillRepeatedly(Return(-9));
        ObjectRecord record;
        EXPECT_EQ(comms.ReadWithRetry("1", record), -9) << "SetRetries(" << c.setTo << ")";
        ::testing::Mock::VerifyAndClearExpectations(&server);
    }
}

TEST_F(CommsTest, RetryStopsAtTheFirstSuccess)
{
    Open();
    // Two refusals, then a queued write: three QueueWrite calls and one poll, ending in success.
    EXPECT_CALL(server, QueueWrite(kUser, _, _))
        .WillOnce(Return(-9))
        .WillOnce(Return(-9))
        .WillOnce(Return(0));
    EXPECT_CALL(server, PollReply(kUser, _, _)).WillOnce(Reply(18, 1));
    EXPECT_EQ(comms.WriteWithRetry("1", 1, 21, 500, 1), 0);
}

TEST_F(CommsTest, OpenShowsTheRefusalOfEachCode)
{
    struct Case
    {
        std::int32_t code;
        const char* text;
    };
    // -8, -15 and -16 have their own texts. Any other code, 0 included, gets the generic text with
    // the code appended.
    const Case cases[] = {
        {-8, "Unable to initialise QRNet hardware. Please check comms parameters"},
        {-15, "Unable to go online. Baud-rate mismatch, check comms settings."},
        {-16, "Unable to go online. The selected comms protocol is not available on this system."},
        {-3, "Unable to go online. Please check comms parameters.\n\nError -3."},
        {0, "Unable to go online. Please check comms parameters.\n\nError 0."},
    };
    QObject window;
    for (const Case& c : cases) {
        ScriptedUserPrompt local;
        EXPECT_CALL(server, RegisterUser(1, 0, 0, QString("Varnesk"))).WillOnce(Return(c.code));
        EXPECT_FALSE(comms.OpenForRequests());
        // A refused open keeps the refusal code as the user id.
        EXPECT_EQ(comms.userId(), c.code);
        EXPECT_CALL(server, RegisterNotifyUser(6, &window, 1315, QString("Varnesk")))
            .WillOnce(Return(c.code));
        EXPECT_FALSE(comms.OpenForLoop(&window));
        // Each refused open shows one message, so each case shows two.
        EXPECT_EQ(local.texts(), QStringList({c.text, c.text}));
        for (const auto& shown : local.shown) {
            EXPECT_EQ(shown.kind, ScriptedUserPrompt::Shown::Kind::Message);
            EXPECT_EQ(shown.icon, UserPrompt::Icon::None); // a plain OK box
        }
        // A refused user is no user: closing says nothing and calls nothing.
        EXPECT_CALL(server, DeleteUser(_)).Times(0);
        EXPECT_FALSE(comms.Close());
        // Close added no message to the two from the failed opens.
        EXPECT_EQ(local.texts().size(), 2);
        ::testing::Mock::VerifyAndClearExpectations(&server);
    }
}

TEST_F(CommsTest, OpenForLoopRegistersTheWindowForTheDataMessage)
{
    QObject window;
    // A loop user registers with type 6 and the window that receives the data message.
    EXPECT_CALL(server, RegisterNotifyUser(6, &window, kCommsDataMessage, QString("Varnesk")))
        .WillOnce(Return(3));
    EXPECT_TRUE(comms.OpenForLoop(&window));
    EXPECT_EQ(comms.userId(), 3);
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(CommsTest, ClosingTwiceAsksTheServerOnceAndIsSilent)
{
    Open();
    EXPECT_CALL(server, DeleteUser(kUser)).WillOnce(Return(0));
    EXPECT_TRUE(comms.Close());
    // After a successful delete the user id is -1, so a second Close calls nothing.
    EXPECT_EQ(comms.userId(), -1);
    EXPECT_FALSE(comms.Close());
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(CommsTest, CloseFailuresKeepTheUserAndSaySo)
{
    Open();
    // A failed delete, whether a returned code or a thrown ComError, keeps the user and shows the
    // same message.
    EXPECT_CALL(server, DeleteUser(kUser))
        .WillOnce(Return(-4))
        .WillOnce(Throw(ComError(kHresultFail, "gone")));
    EXPECT_FALSE(comms.Close());
    EXPECT_FALSE(comms.Close());
    EXPECT_EQ(comms.userId(), kUser);
    EXPECT_EQ(prompt.texts(), QStringList({"Failed to delete user from CommsServer ",
                                           "Failed to delete user from CommsServer "}));
    // The user is still held, so the fixture's destruction of the link deletes it again.
    EXPECT_CALL(server, DeleteUser(kUser)).WillOnce(Return(0)); // by the destructor
}

TEST_F(CommsTest, CloseDuringARequestIsRefused)
{
    Open();
    bool closed = true;
    EXPECT_CALL(server, QueueRead(kUser, _, _)).WillOnce(Return(0));
    // Close is called while a read is waiting for its reply. It is refused with a message, and the
    // read still completes.
    EXPECT_CALL(server, PollReply(kUser, _, _))
        .WillOnce(Invoke([&](std::int32_t, std::int32_t& kind, std::int32_t& status) {
            closed = comms.Close();
            kind = 17;
            status = 1;
            return true;
        }));
    EXPECT_CALL(server, DeleteUser(_)).Times(0);
    ObjectRecord record;
    EXPECT_EQ(comms.ReadObject("1", record), 0);
    EXPECT_FALSE(closed);
    EXPECT_EQ(prompt.texts(), QStringList({"Stop called while comms active!"}));
    ::testing::Mock::VerifyAndClearExpectations(&server);
    EXPECT_CALL(server, DeleteUser(kUser)).WillOnce(Return(0));
    // Once the request has finished, Close deletes the user.
    EXPECT_TRUE(comms.Close());
}

TEST_F(CommsTest, ReadWithoutUserIsRefused)
{
    EXPECT_CALL(server, QueueRead(_, _, _)).Times(0);
    ObjectRecord record;
    // Without a user nothing is queued. The read returns -12, sets the status to 10 and shows a
    // message.
    EXPECT_EQ(comms.ReadObject("1", record), -12);
    EXPECT_EQ(comms.lastStatus(), 10);
    EXPECT_EQ(prompt.texts(), QStringList({"Error: User not registered and attempting to poll"}));
    EXPECT_EQ(prompt.shown.front().kind, ScriptedUserPrompt::Shown::Kind::Message);
}

TEST_F(CommsTest, ReadCopiesOnlyTheValueFieldsOfTheReply)
{
    Open();
    ObjectRecord record;
    record.objectType = 1;
    record.menu = 5;
    record.parameter = 3;
    record.bitNumber = 2;
    ObjectRecord queued;
    EXPECT_CALL(server, QueueRead(kUser, QString("(127.0.0.5)"), _))
        .WillOnce(DoAll(::testing::SaveArg<2>(&queued), Return(0)));
    // Not finished twice: the link keeps polling without giving up.
    EXPECT_CALL(server, PollReply(kUser, _, _))
        .WillOnce(Return(false))
        .WillOnce(Return(false))
        .WillOnce(Reply(17, 1));
    ObjectRecord reply;
    reply.objectType = 99;
    reply.menu = 42;
    reply.rawValue = 1234;
    reply.floatValue = 5678.5;
    reply.decimals = 2;
    reply.bitNumber = 9;
    EXPECT_CALL(server, GetReplyRecord(kUser, _)).WillOnce(SetArgReferee<1>(reply));

    // Identity fields stay the caller's. Only rawValue, floatValue and decimals come from the
    // reply, and the status becomes the reply's 1.
    EXPECT_EQ(comms.ReadObject("(127.0.0.5)", record), 0);
    EXPECT_EQ(queued.menu, 5);
    EXPECT_EQ(queued.parameter, 3);
    EXPECT_EQ(queued.bitNumber, 2);
    EXPECT_EQ(record.objectType, 1);
    EXPECT_EQ(record.menu, 5);
    EXPECT_EQ(record.parameter, 3);
    EXPECT_EQ(record.bitNumber, 2);
    EXPECT_EQ(record.rawValue, 1234);
    EXPECT_EQ(record.floatValue, 5678.5);
    EXPECT_EQ(record.decimals, 2);
    EXPECT_EQ(comms.lastStatus(), 1);
    EXPECT_FALSE(comms.isBusy());
}

TEST_F(CommsTest, ReadFailuresGiveTheirCodes)
{
    struct Case
    {
        std::int32_t queued;
        std::int32_t kind;
        std::int32_t status;
        std::int32_t result;
        std::int32_t lastStatus;
    };
    // A read refused when queued returns the server's code and sets the status to -10. In these
    // tests, a finished write instead of a read gives -2 with the status 0, and a status of -151
    // or 0 gives -1. No failure fetches the reply record.
    const Case cases[] = {
        {-30, 0, 0, -30, -10},   // not queued: the server's code
        {0, 18, 1, -2, 0},       // a write finished, not a read
        {0, 17, -151, -1, -151}, // finished without success
        {0, 17, 0, -1, 0},
    };
    Open();
    for (const Case& c : cases) {
        EXPECT_CALL(server, QueueRead(kUser, _, _)).WillOnce(Return(c.queued));
        if (c.queued == 0)
            EXPECT_CALL(server, PollReply(kUser, _, _)).WillOnce(Reply(c.kind, c.status));
        EXPECT_CALL(server, GetReplyRecord(_, _)).Times(0);
        ObjectRecord record;
        EXPECT_EQ(comms.ReadObject("1", record), c.result);
        EXPECT_EQ(comms.lastStatus(), c.lastStatus);
        EXPECT_FALSE(comms.isBusy());
        ::testing::Mock::VerifyAndClearExpectations(&server);
    }
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(CommsTest, ANestedReadIsRefusedAndLeavesTheFirstUntouched)
{
    Open();
    std::int32_t nested = 0;
    ObjectRecord nestedRecord;
    nestedRecord.menu = 11;
    // The nested read inside the poll is never queued: QueueRead runs once.
    EXPECT_CALL(server, QueueRead(kUser, QString("1"), _)).Times(1).WillOnce(Return(0));
    EXPECT_CALL(server, PollReply(kUser, _, _))
        .WillOnce(Invoke([&](std::int32_t, std::int32_t& kind, std::int32_t& status) {
            // A nested event loop starts a second request while the first is in flight.
            nested = comms.ReadObject("2", nestedRecord);
            kind = 17;
            status = 1;
            return true;
        }));
    ObjectRecord reply;
    reply.rawValue = 77;
    EXPECT_CALL(server, GetReplyRecord(kUser, _)).WillOnce(SetArgReferee<1>(reply));
    ObjectRecord record;
    EXPECT_EQ(comms.ReadObject("1", record), 0);
    // The nested read returns -13 and leaves its record unchanged. The outer read gets its reply
    // of 77.
    EXPECT_EQ(nested, -13);
    EXPECT_EQ(record.rawValue, 77);
    EXPECT_EQ(nestedRecord.rawValue, 0);
    EXPECT_EQ(comms.lastStatus(), 1);
}

TEST_F(CommsTest, ACancelledWaitEndsAtOnceAndRefusesANestedRequest)
{
    Open();
    ScriptedWaitHook hook;
    std::int32_t nested = 0;
    int turns = 0;
    // Runs on each turn of the wait. Returning false on the third turn cancels the wait.
    hook.step = [&] {
        // The user starts another request from the window, then presses Cancel.
        nested = comms.WriteObject("2", 1, 21, 5, 1);
        return ++turns < 3;
    };
    EXPECT_CALL(server, QueueRead(kUser, QString("1"), _)).Times(1).WillOnce(Return(0));
    EXPECT_CALL(server, QueueWrite(_, _, _)).Times(0);
    ON_CALL(server, PollReply(kUser, _, _)).WillByDefault(Return(false));
    // Cancelling abandons the pending reply on the server once.
    EXPECT_CALL(server, AbandonReply(kUser)).WillOnce(Return(0));
    EXPECT_CALL(server, GetReplyRecord(_, _)).Times(0);
    ObjectRecord record;
    // Cancelled: no retries, which would ask the user again and again.
    EXPECT_EQ(comms.ReadWithRetry("1", record), toCode(CommsResult::NoReply));
    EXPECT_EQ(turns, 3);
    EXPECT_EQ(hook.waits, 1);
    // The write attempted during the wait was refused as busy and never queued.
    EXPECT_EQ(nested, toCode(CommsResult::Busy));
    EXPECT_EQ(comms.lastStatus(), toCode(CommsResult::NoReply));
    EXPECT_FALSE(comms.isBusy());
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(CommsTest, AWaitThatRunsOutEndsWithItsOwnCode)
{
    Open();
    // With a 50 ms bound and a reply that never finishes, the wait runs out, abandons the reply
    // and returns NoReply.
    comms.setReplyBoundMs(50);
    EXPECT_CALL(server, QueueWrite(kUser, _, _)).WillOnce(Return(0));
    ON_CALL(server, PollReply(kUser, _, _)).WillByDefault(Return(false));
    EXPECT_CALL(server, AbandonReply(kUser)).WillOnce(Return(0));
    EXPECT_EQ(comms.WriteObject("1", 1, 21, 5, 1), toCode(CommsResult::NoReply));
    EXPECT_FALSE(comms.isBusy());
}

TEST_F(CommsTest, ARaisedErrorPropagatesAndFreesTheLink)
{
    Open();
    // The first queue attempt throws and the exception leaves ReadObject. The link must not stay
    // busy, or the second read would be refused.
    EXPECT_CALL(server, QueueRead(kUser, _, _))
        .WillOnce(Throw(ComError(kHresultFail, "lost")))
        .WillOnce(Return(0));
    EXPECT_CALL(server, PollReply(kUser, _, _)).WillOnce(Reply(17, 1));
    ObjectRecord record;
    EXPECT_THROW(comms.ReadObject("1", record), ComError);
    EXPECT_FALSE(comms.isBusy());
    EXPECT_EQ(comms.ReadObject("1", record), 0);
}

TEST_F(CommsTest, WriteSendsADriveParameterRecordAndGivesItsCodes)
{
    struct Case
    {
        std::int32_t queued;
        std::int32_t kind;
        std::int32_t status;
        std::int32_t result;
        std::int32_t lastStatus;
    };
    const Case cases[] = {
        {0, 18, 1, 0, 1},
        {0, 18, -151, -1, -151},
        {0, 17, 1, -2, -151}, // a read finished: lastStatus is left as it was
        {-30, 0, 0, -30, -30},
    };
    Open();
    for (const Case& c : cases) {
        ObjectRecord sent;
        // These fields are preset to -1 so the test shows the write sets them to 0 itself, not by
        // leaving defaults.
        sent.arrayIndex = sent.reserved = sent.bitNumber = -1;
        sent.floatValue = -1;
        EXPECT_CALL(server, QueueWrite(kUser, QString("3"), _))
            .WillOnce(DoAll(::testing::SaveArg<2>(&sent), Return(c.queued)));
        if (c.queued == 0)
            EXPECT_CALL(server, PollReply(kUser, _, _)).WillOnce(Reply(c.kind, c.status));
        EXPECT_EQ(comms.WriteObject("3", 1, 21, -1234, 2), c.result);
        EXPECT_EQ(comms.lastStatus(), c.lastStatus);
        EXPECT_FALSE(comms.isBusy());
        EXPECT_EQ(sent.objectType, 1);
        EXPECT_EQ(sent.menu, 1);
        EXPECT_EQ(sent.parameter, 21);
        EXPECT_EQ(sent.arrayIndex, 0);
        EXPECT_EQ(sent.rawValue, -1234);
        EXPECT_EQ(sent.reserved, 0);
        EXPECT_EQ(sent.floatValue, 0.0);
        EXPECT_EQ(sent.decimals, 2);
        EXPECT_EQ(sent.bitNumber, 0);
        ::testing::Mock::VerifyAndClearExpectations(&server);
    }
}

TEST_F(CommsTest, LoopCallsPassTheUserAndRecord)
{
    Open();
    ObjectRecord record;
    record.objectType = 1;
    record.menu = 10;
    record.parameter = 40;
    record.bitNumber = 3;
    // The loop add passes the user, a 0, the address, the caller's record (its bit 3 checked here)
    // and the period.
    EXPECT_CALL(server, AddToLoop(kUser, 0, QString("2"), _, 10))
        .WillOnce(Invoke(
            [](auto, auto, auto&, const ObjectRecord& r, auto) { return r.bitNumber == 3 ? 0 : -99; }));
    EXPECT_CALL(server, RemoveFromLoop(kUser, 0, QString("2"), _)).WillOnce(Return(-151));
    EXPECT_EQ(comms.AddToLoop("2", record, 10), 0);
    // RemoveFromLoop returns the server's code unchanged.
    EXPECT_EQ(comms.RemoveFromLoop("2", record), -151);
    EXPECT_CALL(server, AddToLoop(_, _, _, _, _)).WillOnce(Throw(ComError(kHresultFail, "x")));
    // A thrown ComError leaves AddToLoop uncaught.
    EXPECT_THROW(comms.AddToLoop("2", record, 10), ComError);
}

TEST_F(CommsTest, NextLoopSamplePassesCodesAndCatchesRaisedErrors)
{
    Open();
    // A 150-character address comes back cut to its first 99 characters.
    const QString longAddress(150, QLatin1Char('9'));
    ObjectRecord sample;
    sample.rawValue = 5;
    EXPECT_CALL(server, GetLoopSample(kUser, _, _, _))
        .WillOnce(DoAll(SetArgReferee<2>(QString("4")), SetArgReferee<3>(sample), Return(0)))
        .WillOnce(DoAll(SetArgReferee<2>(longAddress), Return(-172)))
        .WillOnce(Return(-101))
        .WillOnce(Throw(ComError(kHresultFail, "x")));
    QString address;
    ObjectRecord record;
    EXPECT_EQ(comms.NextLoopSample(address, record), 0);
    EXPECT_EQ(address, "4");
    EXPECT_EQ(record.rawValue, 5);
    EXPECT_EQ(comms.NextLoopSample(address, record), -172);
    EXPECT_EQ(address, longAddress.left(99));
    EXPECT_EQ(comms.NextLoopSample(address, record), -101);
    // Server codes pass through unchanged, but a thrown ComError is caught and gives -1.
    EXPECT_EQ(comms.NextLoopSample(address, record), -1);
}

TEST_F(CommsTest, ApplyNamedSettings)
{
    // Without a settings name the server is not asked and the call fails.
    EXPECT_CALL(server, GetNamedSettings(_, _)).Times(0);
    EXPECT_FALSE(comms.ApplyNamedSettings()); // no name
    ::testing::Mock::VerifyAndClearExpectations(&server);

    comms.setSettingsName("/tmp/profile.tmp");
    const CommsSettingsRecord named = RecordWithProtocol(3, 9600);
    EXPECT_CALL(server, GetNamedSettings(QString("/tmp/profile.tmp"), _))
        .WillOnce(Return(1))
        .WillOnce(Throw(ComError(kHresultFail, "x")))
        .WillRepeatedly(DoAll(SetArgReferee<1>(named), Return(0)));
    CommsSettingsRecord applied;
    // A named set found and read is applied with SetSettings. Failure in either step, returned or
    // thrown, gives false and nothing escapes.
    EXPECT_CALL(server, SetSettings(_))
        .WillOnce(DoAll(::testing::SaveArg<0>(&applied), Return(0)))
        .WillOnce(Return(5))
        .WillOnce(Throw(ComError(kHresultFail, "x")));
    EXPECT_FALSE(comms.ApplyNamedSettings()); // not found
    EXPECT_FALSE(comms.ApplyNamedSettings()); // raised
    EXPECT_TRUE(comms.ApplyNamedSettings());
    EXPECT_EQ(applied.values, named.values);
    EXPECT_FALSE(comms.ApplyNamedSettings()); // refused
    EXPECT_FALSE(comms.ApplyNamedSettings()); // raised while applying
}

TEST_F(CommsTest, StoreCurrentSettings)
{
    EXPECT_CALL(server, GetSettings(_)).Times(0);
    EXPECT_FALSE(comms.StoreCurrentSettings());
    ::testing::Mock::VerifyAndClearExpectations(&server);

    comms.setSettingsName("p");
    const CommsSettingsRecord current = RecordWithProtocol(protocolId(Protocol::TcpIp));
    // The first GetSettings fails. Later ones give the current set, which must reach
    // SetNamedSettings unchanged.
    EXPECT_CALL(server, GetSettings(_))
        .WillOnce(Return(1))
        .WillRepeatedly(DoAll(SetArgReferee<0>(current), Return(0)));
    EXPECT_CALL(server, SetNamedSettings(QString("p"), _))
        .WillOnce(Invoke(
            [&](const QString&, const CommsSettingsRecord& r) { return r.values == current.values ? 0 : 9; }))
        .WillOnce(Return(2));
    EXPECT_FALSE(comms.StoreCurrentSettings());
    EXPECT_TRUE(comms.StoreCurrentSettings());
    EXPECT_FALSE(comms.StoreCurrentSettings());
    EXPECT_CALL(server, GetSettings(_)).WillOnce(Throw(ComError(kHresultFail, "x")));
    // Unlike ApplyNamedSettings, a ComError thrown while reading the current set propagates.
    EXPECT_THROW(comms.StoreCurrentSettings(), ComError);
}

TEST_F(CommsTest, ProtocolOfTheNamedOrCurrentSet)
{
    // The current set reports protocol 8 (Simulated).
    EXPECT_CALL(server, GetSettings(_))
        .WillRepeatedly(
            DoAll(SetArgReferee<0>(RecordWithProtocol(protocolId(Protocol::Simulated))), Return(0)));
    EXPECT_EQ(comms.GetProtocol(), 8); // no name: the current set

    comms.setSettingsName("p");
    EXPECT_CALL(server, GetNamedSettings(QString("p"), _))
        .WillOnce(DoAll(SetArgReferee<1>(RecordWithProtocol(protocolId(Protocol::QrRtu))), Return(0)))
        .WillOnce(Return(1));
    // With a name the named set is read first, giving protocol 3.
    EXPECT_EQ(comms.GetProtocol(), 3);
    // A named set not stored yet reports the current one rather than protocol 0.
    EXPECT_EQ(comms.GetProtocol(), 8);

    // A thrown ComError from the named read propagates.
    EXPECT_CALL(server, GetNamedSettings(_, _)).WillOnce(Throw(ComError(kHresultFail, "x")));
    EXPECT_THROW(comms.GetProtocol(), ComError);
}

TEST_F(CommsTest, SetProtocolReplacesOnlyTheFirstElement)
{
    comms.setSettingsName("p");
    EXPECT_CALL(server, GetNamedSettings(QString("p"), _))
        .WillOnce(DoAll(SetArgReferee<1>(RecordWithProtocol(8, 57600)), Return(0)));
    CommsSettingsRecord written;
    EXPECT_CALL(server, SetNamedSettings(QString("p"), _))
        .WillOnce(DoAll(::testing::SaveArg<1>(&written), Return(0)));
    EXPECT_CALL(server, SetSettings(_)).Times(0);
    // With a name the named set is read, only values[0] replaced, and the result written back by
    // name. The baud of 57600 survives and the current set is not touched.
    comms.SetProtocol(protocolId(Protocol::TcpIp));
    EXPECT_EQ(written.values, RecordWithProtocol(4, 57600).values);

    CComms unnamed(&server);
    EXPECT_CALL(server, GetSettings(_))
        .WillOnce(DoAll(SetArgReferee<0>(RecordWithProtocol(8, 9600)), Return(0)));
    EXPECT_CALL(server, SetSettings(_)).WillOnce(DoAll(::testing::SaveArg<0>(&written), Return(0)));
    // Without a name the current set is read and rewritten with only the protocol changed.
    unnamed.SetProtocol(protocolId(Protocol::QrRtu));
    EXPECT_EQ(written.values, RecordWithProtocol(3, 9600).values);
}

TEST_F(CommsTest, DestroyingAnOpenLinkDeletesItsUser)
{
    auto local = std::make_unique<CComms>(&server);
    EXPECT_CALL(server, RegisterUser(_, _, _, _)).WillOnce(Return(4));
    ASSERT_TRUE(local->OpenForRequests());
    // Destroying a link that still holds a user deletes that user on the server.
    EXPECT_CALL(server, DeleteUser(4)).WillOnce(Return(0));
    local.reset();
}

// Without a server the named set's file is read and written by the link itself, its
// protocol key alone.
TEST(CommsWithoutServer, TheProtocolIsReadAndWrittenInTheNamedSet)
{
    QTemporaryDir dir;
    CComms comms(nullptr);
    // Without a name or a file the default protocol is reported.
    EXPECT_EQ(comms.GetProtocol(), protocolId(kDefaultProtocol)); // no name
    comms.setSettingsName(dir.filePath("profile.ini"));
    EXPECT_EQ(comms.GetProtocol(), protocolId(kDefaultProtocol)); // no file
    comms.SetProtocol(protocolId(Protocol::TcpIp));
    EXPECT_EQ(comms.GetProtocol(), protocolId(Protocol::TcpIp));
    QFile file(dir.filePath("profile.ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file holds only a [port] section with the Protocol key, with CRLF line ends.
    EXPECT_EQ(file.readAll(), QByteArray("[port]\r\nProtocol=4\r\n"));
}

TEST(CommsWithoutServer, FailsWithoutCrashing)
{
    ScriptedUserPrompt prompt;
    CComms comms(nullptr);
    comms.setSettingsName("p");
    // With no server, opening and writing throw ComError. The other calls fail by return value:
    // false, -1, or -12 for a read without a user.
    EXPECT_THROW(comms.OpenForRequests(), ComError);
    EXPECT_FALSE(comms.ApplyNamedSettings());
    EXPECT_FALSE(comms.Close());
    QString address;
    ObjectRecord record;
    EXPECT_EQ(comms.NextLoopSample(address, record), -1);
    EXPECT_EQ(comms.ReadObject("1", record), -12);
    EXPECT_THROW(comms.WriteObject("1", 1, 1, 1, 0), ComError);
    EXPECT_FALSE(comms.isBusy());
}
