// The parameter write window against the simulated drives of the real comms server plugin.
#include "dialogs/writedialog.h"

#include "paramdb/dlgselectparameter.h"

#include "capture/recordingengine.h"
#include "comms/comms.h"
#include "components/address/addressedit.h"
#include "components/commsserver/commssettings.h"
#include "components/controls/statebutton.h"
#include "drive/ipnode.h"
#include "drive/paramnumber.h"
#include "drive/protocol.h"
#include "platform/clock.h"
#include "platform/colourref.h"
#include "platform/tempfile.h"
#include "platform/userprompt.h"
#include "platform/waithook.h"

#include "qtprinters.h"
#include "tests/drivesim/drivesimfixture.h"
#include "waitfor.h"

#include <QApplication>
#include <QFile>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace {

constexpr std::uint32_t kGreen = CWriteDialog::kNormalColour;
constexpr std::uint32_t kRed = CWriteDialog::kFailedColour;

class WriteDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        profile = CreateKeptTempFile();
        ASSERT_FALSE(profile.isEmpty());
        UseProtocol(Protocol::Simulated);
        // The window's pauses pass while the events go on, as under the GUI's own hook.
        waits.step = [] {
            QCoreApplication::processEvents();
            return true;
        };
    }
    void TearDown() override { QFile::remove(profile); }

    void UseProtocol(Protocol protocol)
    {
        CommsSettings settings;
        settings.protocol = protocolId(protocol);
        ASSERT_TRUE(settings.save(profile));
    }

    // The comms server takes the profile on, as after the comms settings dialog.
    void ApplyProtocol(Protocol protocol)
    {
        UseProtocol(protocol);
        CComms comms;
        comms.setSettingsName(profile);
        ASSERT_TRUE(comms.ApplyNamedSettings());
    }

    // Shown and active, so that keys reach it and leaving a box finishes its edit.
    void Open(CWriteDialog& dialog)
    {
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(testsupport::waitFor([&] { return QApplication::activeWindow() == &dialog; }));
    }

    template <typename T> static T* Child(const CWriteDialog& dialog, const QString& name)
    {
        T* child = dialog.findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name.toStdString();
        return child;
    }
    static QLineEdit* Box(const CWriteDialog& d, const char* kind, int row)
    {
        return Child<QLineEdit>(d, QString::fromLatin1(kind) + QString::number(row));
    }
    static CStateButton* Enable(const CWriteDialog& d, int row)
    {
        return Child<CStateButton>(d, QStringLiteral("enableButton%1").arg(row));
    }
    static QString Status(const CWriteDialog& d)
    {
        return Child<QLabel>(d, QStringLiteral("statusText"))->text();
    }

    // Types into a box as a user does and presses Return, which finishes the edit.
    static void Type(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    static void Click(const CWriteDialog& d, const char* name)
    {
        QTest::mouseClick(Child<QWidget>(d, QString::fromLatin1(name)), Qt::LeftButton);
    }
    static void SetNode(const CWriteDialog& d, const QString& node)
    {
        auto* address = Child<CAddressEdit>(d, QStringLiteral("addressControl"));
        address->setFocus();
        address->selectAll();
        QTest::keyClick(address, Qt::Key_Delete);
        QTest::keyClicks(address, node);
    }
    // The user types `text` into the selection dialog the row's browse button opens and
    // presses its OK; gives the description the dialog had for it.
    static QString Browse(const CWriteDialog& d, int row, const QString& text)
    {
        QString description;
        bool answered = false;
        QTimer user;
        user.setInterval(10);
        QObject::connect(&user, &QTimer::timeout, [&] {
            auto* select = qobject_cast<CDlgSelectParameter*>(QApplication::activeModalWidget());
            if (!select)
                return;
            user.stop();
            select->parameterEdit()->setText(text);
            QTest::mouseClick(select->okButton(), Qt::LeftButton);
            description = select->description();
            answered = true;
        });
        user.start();
        QTest::mouseClick(Child<QPushButton>(d, QStringLiteral("browseButton%1").arg(row)), Qt::LeftButton);
        EXPECT_TRUE(answered);
        return description;
    }
    static std::uint32_t Colour(const CStateButton* b) { return ColourRef(b->colour()); }

    ScriptedUserPrompt prompt;
    ScriptedWaitHook waits;
    QString profile;
};

TEST_F(WriteDialogTest, OpensWithItsTextsAndWriteDisabled)
{
    CWriteDialog dialog(profile);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Write Parameters"));
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::Tool));
    EXPECT_EQ(
        Child<QLabel>(dialog, QStringLiteral("helpText"))->text(),
        QStringLiteral("Setup network ID for drive and test comms with Check button to enable parameter "
                       "writes.\nYou may enter up to six parameter numbers and values to be downloaded to "
                       "drive.\nEnable parameters to download then click \"Write\" button to send the "
                       "data.\n Invalid parameters (read-only or non-existent) will show a red enable "
                       "button."));
    EXPECT_FALSE(Child<QPushButton>(dialog, QStringLiteral("writeButton"))->isEnabled());
    EXPECT_EQ(dialog.addressControl()->protocol(), protocolId(Protocol::Simulated));
    for (int row = 1; row <= CWriteDialog::kRows; ++row) {
        EXPECT_FALSE(Enable(dialog, row)->isOn());
        EXPECT_EQ(Colour(Enable(dialog, row)), kGreen);
        EXPECT_NE(Child<QPushButton>(dialog, QStringLiteral("browseButton%1").arg(row)), nullptr);
        EXPECT_NE(Child<QLabel>(dialog, QStringLiteral("descriptionText%1").arg(row)), nullptr);
    }
}

TEST_F(WriteDialogTest, ValuesAreReadWithTheirOwnDecimalPlacesAndShownBack)
{
    struct Case
    {
        const char* typed;
        const char* shown;
        std::int32_t value;
        std::int32_t decimals;
    };
    const Case cases[] = {
        {"12.5", "12.5", 125, 1}, {"-0,25", "-0.25", -25, 2}, {"7", "7", 7, 0}, {" 3.000 ", "3.000", 3000, 3},
        {"1.05", "1.05", 105, 2}, {"abc", "1.05", 105, 2}, // not a number: the row keeps the value before
    };
    CWriteDialog dialog(profile);
    Open(dialog);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Type(Box(dialog, "valueBox", 2), QString::fromLatin1(c.typed));
        EXPECT_EQ(dialog.row(1).value, c.value);
        EXPECT_EQ(dialog.row(1).decimals, c.decimals);
        EXPECT_EQ(Box(dialog, "valueBox", 2)->text(), QString::fromLatin1(c.shown));
    }
    // A parameter entered rewrites the value box from the row: 105 with 2 places is 1.05.
    Box(dialog, "valueBox", 2)->setText(QStringLiteral("junk"));
    Type(Box(dialog, "parameterBox", 2), QStringLiteral("1.21"));
    EXPECT_EQ(Box(dialog, "valueBox", 2)->text(), QStringLiteral("1.05"));
}

TEST_F(WriteDialogTest, ParameterEntryLightsOrRejectsTheRow)
{
    CWriteDialog dialog(profile);
    Open(dialog);
    struct Case
    {
        const char* typed;
        int menu;
        int parameter;
    };
    const Case valid[] = {{"1.21", 1, 21}, {"#05.003", 5, 3}, {"B05", 1, 5}, {"503", 5, 3}};
    for (const Case& c : valid) {
        SCOPED_TRACE(c.typed);
        Type(Box(dialog, "parameterBox", 3), QString::fromLatin1(c.typed));
        EXPECT_EQ(dialog.row(2).menu, c.menu);
        EXPECT_EQ(dialog.row(2).parameter, c.parameter);
        EXPECT_TRUE(Enable(dialog, 3)->isOn());
        EXPECT_EQ(Colour(Enable(dialog, 3)), kGreen);
        // Not to be written before a Check has passed.
        EXPECT_FALSE(dialog.row(2).enabled);
    }
    EXPECT_TRUE(prompt.shown.empty());

    Type(Box(dialog, "parameterBox", 3), QStringLiteral("1.2x"));
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text, QString::fromLatin1(ParamNumber::kInvalidFormatText));
    EXPECT_EQ(prompt.shown[0].icon, UserPrompt::Icon::Warning);
    EXPECT_TRUE(Box(dialog, "parameterBox", 3)->text().isEmpty());
    EXPECT_FALSE(Enable(dialog, 3)->isOn());
    EXPECT_EQ(Colour(Enable(dialog, 3)), kRed);
    EXPECT_FALSE(dialog.row(2).enabled);

    // Leaving the box by Tab reads it too.
    auto* box = Box(dialog, "parameterBox", 4);
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("4.2"));
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_FALSE(box->hasFocus());
    EXPECT_EQ(dialog.row(3).menu, 4);
    EXPECT_EQ(dialog.row(3).parameter, 2);
}

TEST_F(WriteDialogTest, BrowsingPutsTheChosenParameterAndItsSlotInPlace)
{
    CWriteDialog dialog(profile);
    Open(dialog);
    const QString description = Browse(dialog, 2, QStringLiteral("S1.02.003"));
    EXPECT_EQ(Box(dialog, "parameterBox", 2)->text(), QStringLiteral("#02.003"));
    EXPECT_EQ(dialog.addressControl()->slot(), QStringLiteral("1"));
    EXPECT_EQ(dialog.row(1).menu, 2);
    EXPECT_EQ(dialog.row(1).parameter, 3);
    EXPECT_TRUE(Enable(dialog, 2)->isOn());
    EXPECT_EQ(Child<QLabel>(dialog, QStringLiteral("descriptionText2"))->text(), description);

    const QString speed = Browse(dialog, 3, QStringLiteral("#01.021"));
    EXPECT_EQ(Child<QLabel>(dialog, QStringLiteral("descriptionText3"))->text(), speed);
    EXPECT_EQ(dialog.row(2).menu, 1);
    EXPECT_EQ(dialog.row(2).parameter, 21);
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(WriteDialogTest, WriteWaitsForACheckThatReachesTheNode)
{
    // Before the simulated drives are made: node 9 does not answer.
    qputenv("VARNESK_SIM_ABSENT_NODES", "9");
    CWriteDialog dialog(profile);
    Open(dialog);
    auto* write = Child<QPushButton>(dialog, QStringLiteral("writeButton"));
    Type(Box(dialog, "parameterBox", 1), QStringLiteral("1.2x")); // a red row
    prompt.shown.clear();

    SetNode(dialog, QStringLiteral("9"));
    Click(dialog, "checkButton");
    EXPECT_EQ(Status(dialog), QStringLiteral("Communications failure - check connections."));
    EXPECT_FALSE(write->isEnabled());
    EXPECT_EQ(Colour(Enable(dialog, 1)), kRed);

    SetNode(dialog, QStringLiteral("3"));
    const int waitsBefore = waits.waits;
    Click(dialog, "checkButton");
    EXPECT_EQ(Status(dialog), QString());
    EXPECT_TRUE(write->isEnabled());
    EXPECT_GT(waits.waits, waitsBefore); // the pause went through the wait hook
    for (int row = 1; row <= CWriteDialog::kRows; ++row)
        EXPECT_EQ(Colour(Enable(dialog, row)), kGreen) << row;

    // A comms user that cannot be opened ends the write with the status alone.
    Type(Box(dialog, "parameterBox", 2), QStringLiteral("1.21"));
    ApplyProtocol(Protocol::QrNet);
    Click(dialog, "writeButton");
    EXPECT_EQ(Status(dialog), QStringLiteral("Invalid parameter found or faulty drive connection."));
    EXPECT_TRUE(Enable(dialog, 2)->isOn());
    prompt.shown.clear(); // what the comms server says of the protocol
    ApplyProtocol(Protocol::Simulated);

    // A failing check takes the permission away again.
    SetNode(dialog, QStringLiteral("9"));
    Click(dialog, "checkButton");
    EXPECT_FALSE(write->isEnabled());
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(WriteDialogTest, NothingToWriteIsReported)
{
    CWriteDialog dialog(profile);
    Open(dialog);
    SetNode(dialog, QStringLiteral("3"));
    Click(dialog, "checkButton");
    ASSERT_TRUE(dialog.writeEnabled());

    // No row at all; then a row enabled with parameter 0, which is skipped.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        if (round == 1) {
            Type(Box(dialog, "parameterBox", 2), QStringLiteral("1.0"));
            Type(Box(dialog, "valueBox", 2), QStringLiteral("5"));
            ASSERT_TRUE(Enable(dialog, 2)->isOn());
        }
        prompt.shown.clear();
        Click(dialog, "writeButton");
        ASSERT_EQ(prompt.shown.size(), 1u);
        EXPECT_EQ(prompt.shown[0].text, QStringLiteral("No parameters have been enabled!"));
        EXPECT_EQ(prompt.shown[0].icon, UserPrompt::Icon::Warning);
        EXPECT_EQ(Status(dialog), QString());
    }
}

TEST_F(WriteDialogTest, RefusedWritesTurnRedAndTheRestReachTheDrive)
{
    CWriteDialog dialog(profile);
    Open(dialog);
    SetNode(dialog, QStringLiteral("3"));
    Click(dialog, "checkButton");
    ASSERT_TRUE(dialog.writeEnabled());

    struct Row
    {
        const char* parameter;
        const char* value;
    };
    const Row rows[] = {
        {"1.21", "12.5"},  // written
        {"45.99", "1"},    // no such parameter
        {"1.01", "5000"},  // outside the parameter's range of 0 to 3000
        {"1.22", "-0,25"}, // switched off below: not written
        {"1.23", "7"},     // written
    };
    for (int i = 0; i < 5; ++i) {
        Type(Box(dialog, "parameterBox", i + 1), QString::fromLatin1(rows[i].parameter));
        Type(Box(dialog, "valueBox", i + 1), QString::fromLatin1(rows[i].value));
    }
    QTest::mouseClick(Enable(dialog, 4), Qt::LeftButton);
    ASSERT_FALSE(Enable(dialog, 4)->isOn());

    prompt.shown.clear();
    Click(dialog, "writeButton");
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(
        prompt.shown[0].text,
        QStringLiteral("Failed to write one or more parameters. (Enable button will be red)\nCheck these "
                       "parameters exist or are writable.\nTest communications settings with Check button, "
                       "then retry."));
    EXPECT_EQ(prompt.shown[0].icon, UserPrompt::Icon::Warning);
    EXPECT_EQ(Status(dialog), QStringLiteral("Invalid parameter found or faulty drive connection."));

    const struct
    {
        bool on;
        std::uint32_t colour;
        bool result;
    } expected[] = {{true, kGreen, true},
                    {false, kRed, false},
                    {false, kRed, false},
                    {false, kGreen, false},
                    {true, kGreen, true}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(rows[i].parameter);
        EXPECT_EQ(Enable(dialog, i + 1)->isOn(), expected[i].on);
        EXPECT_EQ(Colour(Enable(dialog, i + 1)), expected[i].colour);
        EXPECT_EQ(dialog.row(i).result, expected[i].result);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    CComms reader;
    reader.setSettingsName(profile);
    ASSERT_TRUE(reader.OpenForRequests());
    const struct
    {
        int parameter;
        std::int32_t raw;
    } readBack[] = {{21, 125}, {22, 100}, {23, 70}};
    for (const auto& r : readBack) {
        ObjectRecord record;
        record.objectType = 1;
        record.menu = 1;
        record.parameter = r.parameter;
        ASSERT_EQ(reader.ReadObject(QStringLiteral("3"), record), 0) << r.parameter;
        EXPECT_EQ(record.rawValue, r.raw) << r.parameter;
        EXPECT_EQ(record.decimals, 1) << r.parameter;
    }
    EXPECT_TRUE(reader.Close());
}

TEST_F(WriteDialogTest, ChannelOneIsTakenOverWhereTheProtocolAllows)
{
    {
        // Node numbers of the simulated drives: taken without a question.
        CWriteDialog dialog(profile);
        dialog.TakeOverChannel1(QStringLiteral("5"), true);
        EXPECT_EQ(dialog.nodeAddress(), QStringLiteral("5"));
        EXPECT_TRUE(prompt.shown.empty());
    }

    {
        // Modbus RTU: an empty address is node 1.
        UseProtocol(Protocol::QrRtu);
        CWriteDialog dialog(profile);
        dialog.addressControl()->clear();
        dialog.RefreshComms();
        EXPECT_EQ(dialog.nodeAddress(), QStringLiteral("1"));
    }

    UseProtocol(Protocol::TcpIp);
    const QString fallback = QString::fromLatin1(kDefaultIpNodeAddress);
    const QString channel1 = QStringLiteral("(127.0.0.2)");
    CWriteDialog dialog(profile);
    ASSERT_EQ(dialog.addressControl()->protocol(), protocolId(Protocol::TcpIp));
    // A node number is no IP node: the control opens on the placeholder of an unset one.
    EXPECT_EQ(dialog.nodeAddress(), fallback);

    prompt.answers = {false};
    dialog.TakeOverChannel1(channel1, true);
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text,
              QStringLiteral("Do you wish to use same comms parameters for analog channel 1 "
                             "when writing parameter values?"));
    EXPECT_EQ(prompt.shown[0].icon, UserPrompt::Icon::Question);
    EXPECT_EQ(dialog.nodeAddress(), fallback);

    // A channel 1 of "1" means no IP node: the control keeps its text, and nothing is asked.
    prompt.shown.clear();
    dialog.TakeOverChannel1(QStringLiteral("1"), true);
    EXPECT_EQ(dialog.nodeAddress(), fallback);
    EXPECT_TRUE(prompt.shown.empty());

    prompt.answers = {true};
    dialog.TakeOverChannel1(channel1, true);
    EXPECT_EQ(dialog.nodeAddress(), channel1);

    // A node the user has chosen here is not replaced.
    prompt.shown.clear();
    dialog.TakeOverChannel1(QStringLiteral("(127.0.0.3)"), true);
    EXPECT_EQ(dialog.nodeAddress(), channel1);
    EXPECT_TRUE(prompt.shown.empty());
}

// The window against varnesk-drivesim over Modbus TCP on loopback, through the process's one
// comms server, which a scope's recording shares with it as in the program.
class WriteDialogOverModbusTcp : public WriteDialogTest
{
protected:
    void SetUp() override
    {
        WriteDialogTest::SetUp();
        qputenv("VARNESK_LOOPBACK_ONLY", "1");
        const int port = FreeTcpPort(QHostAddress(QStringLiteral("127.0.0.2")));
        ASSERT_NE(port, 0);
        ASSERT_TRUE(sim.start({QStringLiteral("--tcp"), QStringLiteral("127.0.0.2:%1").arg(port)}));
        CommsSettings settings;
        settings.protocol = protocolId(Protocol::TcpIp);
        settings.tcpPort = port;
        settings.timeoutMs = 500;
        ASSERT_TRUE(settings.save(profile));
        // The server takes them on, as at the program's start.
        CComms comms;
        comms.setSettingsName(profile);
        ASSERT_TRUE(comms.ApplyNamedSettings());
        node = QStringLiteral("(127.0.0.2:%1)").arg(port);
    }

    // Check, then write #01.021 = 12.5, #01.022 = 5000 (above its database maximum of 3000,
    // which the drive refuses) and #01.023 = 7.
    void CheckAndWriteThree(CWriteDialog& dialog)
    {
        SetNode(dialog, node);
        Click(dialog, "checkButton");
        ASSERT_EQ(Status(dialog), QString());
        ASSERT_TRUE(dialog.writeEnabled());
        const char* const rows[][2] = {{"1.21", "12.5"}, {"1.22", "5000"}, {"1.23", "7"}};
        for (int i = 0; i < 3; ++i) {
            Type(Box(dialog, "parameterBox", i + 1), QString::fromLatin1(rows[i][0]));
            Type(Box(dialog, "valueBox", i + 1), QString::fromLatin1(rows[i][1]));
        }
        prompt.shown.clear();
        Click(dialog, "writeButton");
    }

    // The drive's raw values of #01.021 to #01.023, read over the link.
    std::array<std::int32_t, 3> ReadBack()
    {
        std::array<std::int32_t, 3> raw{-1, -1, -1};
        CComms reader;
        reader.setSettingsName(profile);
        EXPECT_TRUE(reader.OpenForRequests());
        const int parameters[] = {21, 22, 23};
        for (int i = 0; i < 3; ++i) {
            ObjectRecord record;
            record.objectType = 1;
            record.menu = 1;
            record.parameter = parameters[i];
            EXPECT_EQ(reader.ReadObject(node, record), 0) << parameters[i];
            raw[std::size_t(i)] = record.rawValue;
        }
        EXPECT_TRUE(reader.Close());
        return raw;
    }

    void ExpectTheWritesLanded(const CWriteDialog& dialog)
    {
        ASSERT_EQ(prompt.shown.size(), 1u);
        EXPECT_EQ(prompt.shown[0].text, QString::fromLatin1(CWriteDialog::kWriteFailedText));
        EXPECT_EQ(Status(dialog), QStringLiteral("Invalid parameter found or faulty drive connection."));
        const bool good[] = {true, false, true};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i + 1);
            EXPECT_EQ(Enable(dialog, i + 1)->isOn(), good[i]);
            EXPECT_EQ(Colour(Enable(dialog, i + 1)), good[i] ? kGreen : kRed);
        }
        // The refused write left #01.022 at the drive's 10.0.
        EXPECT_EQ(ReadBack(), (std::array<std::int32_t, 3>{125, 100, 70}));
    }

    // What a recording of #03.002 on the node at 10 ms showed over 3 s of recording time,
    // with `during` run once it was under way.
    struct Recording
    {
        std::int64_t dropped = 0;
        std::uint64_t received = 0;
        std::int32_t elapsedMs = 0;
        bool ranThrough = false; // started once and ran until stopped
    };
    Recording Record(const char* label, const std::function<void()>& during)
    {
        Recording r;
        RecordingEngine engine(std::make_unique<CComms>(), Clock::system());
        engine.setSettingsName(profile);
        engine.chartData().sampleRate = 10;
        CChannel& channel = engine.channel(ChannelId::analog(0));
        channel.menu = 3;
        channel.parameter = 2;
        channel.nodeAddr = node;
        channel.enabled = true;
        int runs = 0;
        QObject::connect(&engine, &RecordingEngine::runStateChanged,
                         [&runs](RunState state) { runs += state == RunState::Running ? 1 : 0; });
        engine.StartCommand();
        EXPECT_TRUE(testsupport::waitFor([&] { return engine.samplesReceived(ChannelId::analog(0)) >= 10; }));
        during();
        EXPECT_TRUE(testsupport::waitFor([&] { return engine.elapsedMs() >= 3000; }, 20000));
        engine.UpdateDroppedSlots();
        r.dropped = channel.slotsDropped;
        r.received = engine.samplesReceived(ChannelId::analog(0));
        r.elapsedMs = engine.elapsedMs();
        r.ranThrough = runs == 1 && engine.runState() == RunState::Running;
        engine.Stop(false);
        std::printf("Recording %s: %llu samples, %lld slots dropped in %d ms\n", label,
                    static_cast<unsigned long long>(r.received), static_cast<long long>(r.dropped),
                    r.elapsedMs);
        return r;
    }

    DriveSimProcess sim;
    QString node;
};

TEST_F(WriteDialogOverModbusTcp, ChecksTheNodeAndWritesWhatTheDriveTakes)
{
    CWriteDialog dialog(profile);
    Open(dialog);
    CheckAndWriteThree(dialog);
    ExpectTheWritesLanded(dialog);
}

// Writes share the link with a recording of the same node and cost it no sample: it goes on
// running and loses no more slots than the same recording without writes.
TEST_F(WriteDialogOverModbusTcp, WritesLandWhileTheNodeIsRecordedAndTheRecordingLosesNothing)
{
    const Recording quiet = Record("without writes", [] {});
    CWriteDialog dialog(profile);
    Open(dialog);
    const Recording busy = Record("with writes", [&] { CheckAndWriteThree(dialog); });
    ExpectTheWritesLanded(dialog);

    EXPECT_TRUE(quiet.ranThrough);
    EXPECT_TRUE(busy.ranThrough);
    // Every 10 ms slot was read or counted as dropped, give or take the first read and the
    // reads still queued at the stop.
    for (const Recording& r : {quiet, busy})
        EXPECT_NEAR(double(r.received) + double(r.dropped), r.elapsedMs / 10 + 1, 10);
    EXPECT_LE(busy.dropped, quiet.dropped);
}

} // namespace
