/*
 * Exercises the comms settings dialog in two ways. showAndEdit opens it modally through
 * CommsSettingsDialogObject on one temporary profile file, and the other tests build
 * CDlgCommsSettings directly. Widgets are found by object name and changed as a user would, then
 * the saved file, the return value, the enabled states and the label texts are checked. The
 * Test-button cases run the dialog's CommsTest against the built-in simulated drives, a drive
 * simulator process over TCP and pseudo-terminals. They check both the answers and the failure
 * messages that resultText produces for each outcome.
 */
#include "components/commsserver/dlgcommssettings.h"

#include "components/commsserver/commstest.h"
#include "components/commsserver/serialports.h"
#include "tests/drivesim/drivesimfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Every showAndEdit call uses this one path in the temporary folder, and the file outlives each
// test. The first dialog test expects it to be absent so that it sees the defaults.
QString profile()
{
    return QDir::tempPath() + QStringLiteral("/comms-profile.ini");
}

// Runs `edit` on the modal dialog once it shows, then accepts or rejects it.
std::int32_t showAndEdit(std::int32_t flags, const std::function<void(QDialog&)>& edit, bool accept = true)
{
    // seen shows that the timer found the dialog and ran edit; if the dialog never became the
    // active modal widget, the test fails after ShowCommsSettings returns.
    bool seen = false;
    // A zero-delay timer fires only once the dialog's own modal loop runs inside
    // ShowCommsSettings, which is why the edits are queued before the call.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen = true;
        edit(*dialog);
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });
    CommsSettingsDialogObject object;
    // This blocks until the timer accepts or rejects. The tests expect 1 when OK changed the set
    // and 0 otherwise.
    const std::int32_t result = object.ShowCommsSettings(nullptr, profile(), flags);
    EXPECT_TRUE(seen);
    return result;
}

// Chooses an entry by its item data, not its text, and fails the test when no item carries that
// data.
void choose(QComboBox* combo, int data)
{
    ASSERT_NE(combo, nullptr);
    const int index = combo->findData(data);
    ASSERT_GE(index, 0) << data;
    combo->setCurrentIndex(index);
}

} // namespace

TEST(CommsSettingsDialog, OkWritesTheEditedSetAndReportsAChange)
{
    const std::int32_t result = showAndEdit(0, [](QDialog& d) {
        auto* protocol = d.findChild<QComboBox*>(QStringLiteral("protocolCombo"));
        EXPECT_TRUE(protocol->isEnabled());
        EXPECT_EQ(protocol->currentData().toInt(), protocolId(Protocol::Simulated)); // no file yet: defaults
        choose(protocol, protocolId(Protocol::QrRtu));
        EXPECT_TRUE(d.findChild<QComboBox*>(QStringLiteral("deviceCombo"))->isEnabled());
        d.findChild<QComboBox*>(QStringLiteral("deviceCombo"))->setEditText(QStringLiteral("/dev/ttyS3"));
        choose(d.findChild<QComboBox*>(QStringLiteral("stopBitsCombo")), 2);
        d.findChild<QSpinBox*>(QStringLiteral("offsetSpin"))->setValue(0);
        d.findChild<QCheckBox*>(QStringLiteral("access32Check"))->setChecked(true);
        // Word-order data 1 is saved as lowWordFirst true, as the checks below show.
        choose(d.findChild<QComboBox*>(QStringLiteral("wordOrderCombo")), 1);
        d.findChild<QSpinBox*>(QStringLiteral("unitIdSpin"))->setValue(0);
        auto* model = d.findChild<QComboBox*>(QStringLiteral("modelCombo"));
        // The model combo's data is the model name, while its text adds a version suffix.
        const int osprin = model->findData(QStringLiteral("Osprin_K2"));
        ASSERT_GE(osprin, 0); // the models are the database's
        EXPECT_EQ(model->itemText(osprin), QStringLiteral("Osprin_K2_V03.00"));
        model->setCurrentIndex(osprin);
        choose(d.findChild<QComboBox*>(QStringLiteral("baudCombo")), 38400);
        choose(d.findChild<QComboBox*>(QStringLiteral("parityCombo")), 1);
        d.findChild<QSpinBox*>(QStringLiteral("tcpPortSpin"))->setValue(1502);
        d.findChild<QSpinBox*>(QStringLiteral("timeoutSpin"))->setValue(900);
    });
    // 1 reports that OK stored a changed set.
    EXPECT_EQ(result, 1);
    CommsSettings saved;
    ASSERT_TRUE(CommsSettings::load(profile(), saved));
    EXPECT_EQ(saved.protocol, protocolId(Protocol::QrRtu));
    EXPECT_EQ(saved.device, QStringLiteral("/dev/ttyS3"));
    EXPECT_EQ(saved.baud, 38400);
    EXPECT_EQ(saved.parity, 1);
    EXPECT_EQ(saved.tcpPort, 1502);
    EXPECT_EQ(saved.timeoutMs, 900);
    EXPECT_EQ(saved.stopBits, 2);
    EXPECT_EQ(saved.registerOffset, 0);
    EXPECT_TRUE(saved.access32);
    EXPECT_TRUE(saved.lowWordFirst);
    EXPECT_EQ(saved.tcpUnitId, 0);
    EXPECT_EQ(saved.driveModel, QStringLiteral("Osprin_K2"));

    // OK without a change, and Cancel after one, leave the set alone and report 0.
    EXPECT_EQ(showAndEdit(0, [](QDialog&) {}), 0);
    // Cancel after editing the timeout must also report 0, and the reload below shows that 900
    // from the first dialog is still stored.
    EXPECT_EQ(showAndEdit(
                  0, [](QDialog& d) { d.findChild<QSpinBox*>(QStringLiteral("timeoutSpin"))->setValue(50); },
                  false),
              0);
    ASSERT_TRUE(CommsSettings::load(profile(), saved));
    EXPECT_EQ(saved.timeoutMs, 900);
}

TEST(CommsSettingsDialog, RecordingFlagGreysTheProtocol)
{
    CommsSettings start;
    start.protocol = protocolId(Protocol::TcpIp);
    ASSERT_TRUE(start.save(profile()));
    // With flags 0x4000 the protocol combo is disabled but shows the saved protocol, and OK still
    // writes the other edits.
    const std::int32_t result = showAndEdit(0x4000, [](QDialog& d) {
        auto* protocol = d.findChild<QComboBox*>(QStringLiteral("protocolCombo"));
        EXPECT_FALSE(protocol->isEnabled());
        EXPECT_EQ(protocol->currentData().toInt(), protocolId(Protocol::TcpIp));
        d.findChild<QSpinBox*>(QStringLiteral("tcpPortSpin"))->setValue(5020);
    });
    EXPECT_EQ(result, 1);
    CommsSettings saved;
    ASSERT_TRUE(CommsSettings::load(profile(), saved));
    EXPECT_EQ(saved.protocol, protocolId(Protocol::TcpIp));
    EXPECT_EQ(saved.tcpPort, 5020);
}

TEST(CommsSettingsDialog, TheRecordingsSerialLineIsNotTestedBesideIt)
{
    CommsSettings serial;
    serial.protocol = protocolId(Protocol::QrRtu);
    serial.device = QStringLiteral("/dev/ttyUSB0");
    // With kRecordingFlag and a serial protocol, Test refuses at once with a message and CommsTest
    // never starts.
    CDlgCommsSettings dialog(serial, CDlgCommsSettings::kRecordingFlag);
    dialog.findChild<QPushButton*>(QStringLiteral("testButton"))->click();
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("testResult"))->text(),
              QStringLiteral(
                  "The serial line is in use by the recording: test it when the recording has stopped."));
    EXPECT_FALSE(dialog.findChild<CommsTest*>()->running());
}

TEST(CommsSettingsDialog, ProtocolsNotSpokenSaySo)
{
    CommsSettings odd;
    odd.protocol = 42;
    odd.driveModel = QStringLiteral("osprin_k1"); // the file is Osprin_K1_V03.00.xml
    odd.baud = 250000;
    // The set holds an id the dialog does not know, a model in lower case and a baud rate missing
    // from the list, and settings() must hand back all three unchanged.
    CDlgCommsSettings dialog(odd, 0);
    auto* protocol = dialog.findChild<QComboBox*>(QStringLiteral("protocolCombo"));
    // Ids 1, 2, 5 and the unknown 42 are marked as not available; 3, 4 and 8 are not.
    for (int id : {1, 2, 5, 42})
        EXPECT_TRUE(protocol->itemText(protocol->findData(id)).contains(QStringLiteral("not available")))
            << id;
    for (int id : {3, 4, 8})
        EXPECT_FALSE(protocol->itemText(protocol->findData(id)).contains(QStringLiteral("not available")))
            << id;
    // An id of someone else's, a model spelt in other case and an unlisted rate survive OK unchanged.
    EXPECT_EQ(dialog.settings(), odd);
}

TEST(CommsSettingsDialog, FieldsThatDoNotApplyToTheProtocolAreDisabled)
{
    // Each list is a group of fields that the table below enables or disables together under each
    // protocol.
    const QStringList serial{"deviceCombo", "baudCombo", "parityCombo", "stopBitsCombo"};
    const QStringList tcp{"tcpPortSpin", "unitIdSpin"};
    const QStringList modbus{"offsetSpin", "access32Check", "timeoutSpin"};
    const QStringList test{"testNodeEdit", "testParameterEdit", "testButton", "modelCombo"};
    struct Case
    {
        std::int32_t protocol;
        bool serial, tcp, modbus, test;
    };
    // Simulated enables only the test fields. The RTU id enables the serial, Modbus and test
    // fields, TCP enables the TCP, Modbus and test fields, and Ansi enables none.
    const Case cases[] = {
        {protocolId(Protocol::Simulated), false, false, false, true},
        {protocolId(Protocol::QrRtu), true, false, true, true},
        {protocolId(Protocol::TcpIp), false, true, true, true},
        {protocolId(Protocol::Ansi), false, false, false, false},
    };
    CDlgCommsSettings dialog(CommsSettings{}, 0);
    for (const Case& c : cases) {
        choose(dialog.findChild<QComboBox*>(QStringLiteral("protocolCombo")), c.protocol);
        // ASSERT_NE inside this lambda returns only from the lambda, so a missing field stops that
        // group but not the loop.
        const auto expect = [&](const QStringList& names, bool enabled) {
            for (const QString& name : names) {
                auto* field = dialog.findChild<QWidget*>(name);
                ASSERT_NE(field, nullptr) << name.toStdString();
                EXPECT_EQ(field->isEnabled(), enabled) << name.toStdString() << " under " << c.protocol;
            }
        };
        expect(serial, c.serial);
        expect(tcp, c.tcp);
        expect(modbus, c.modbus);
        expect(test, c.test);
    }
    // The word order matters only with 32-bit access.
    choose(dialog.findChild<QComboBox*>(QStringLiteral("protocolCombo")), protocolId(Protocol::TcpIp));
    auto* wordOrder = dialog.findChild<QComboBox*>(QStringLiteral("wordOrderCombo"));
    // access32 starts unchecked here, so the word order is disabled until the box is ticked.
    EXPECT_FALSE(wordOrder->isEnabled());
    dialog.findChild<QCheckBox*>(QStringLiteral("access32Check"))->setChecked(true);
    EXPECT_TRUE(wordOrder->isEnabled());
}

TEST(CommsSettingsDialog, TheRegisterExampleFollowsTheRule)
{
    CDlgCommsSettings dialog(CommsSettings{}, 0);
    auto* example = dialog.findChild<QLabel*>(QStringLiteral("registerExample"));
    // The offset adds straight onto the register: the default gives 502 for #05.003, and an offset
    // of 39999 gives 40502. With 32-bit access the text names that register and the next one,
    // followed by the word order.
    EXPECT_EQ(example->text(), QStringLiteral("#05.003 reads holding register 502"));
    dialog.findChild<QSpinBox*>(QStringLiteral("offsetSpin"))->setValue(39999);
    EXPECT_EQ(example->text(), QStringLiteral("#05.003 reads holding register 40502"));
    dialog.findChild<QCheckBox*>(QStringLiteral("access32Check"))->setChecked(true);
    EXPECT_EQ(example->text(),
              QStringLiteral("#05.003 reads holding registers 40502 and 40503, high word first"));
    choose(dialog.findChild<QComboBox*>(QStringLiteral("wordOrderCombo")), 1);
    EXPECT_EQ(example->text(),
              QStringLiteral("#05.003 reads holding registers 40502 and 40503, low word first"));
}

TEST(SerialPorts, ListTheSystemsPortsAndPseudoTerminalsWithTheirDescriptions)
{
    // The text is the name, an en dash and the description, then the vendor and product ids as
    // four hex digits each: 0x43 shows as 0043. With no description the dash is left out, and with
    // no ids only the name remains.
    EXPECT_EQ(SerialPortText("ttyUSB0", "USB-Serial Controller", 0x067b, 0x2303),
              QStringLiteral("ttyUSB0 \u2013 USB-Serial Controller (067b:2303)"));
    EXPECT_EQ(SerialPortText("ttyS0", "", std::nullopt, std::nullopt), QStringLiteral("ttyS0"));
    EXPECT_EQ(SerialPortText("ttyACM0", "", 0x2341, 0x43), QStringLiteral("ttyACM0 (2341:0043)"));

    // PtyCable opens a linked pair of pseudo-terminals; its endA path must appear in the device
    // list while the dialog is built.
    PtyCable first;
    ASSERT_TRUE(first.ok());
    CommsSettings settings;
    settings.protocol = protocolId(Protocol::QrRtu);
    settings.device = QStringLiteral("/dev/ttyUSB7"); // not plugged in: kept as typed
    CDlgCommsSettings dialog(settings, 0);
    auto* device = dialog.findChild<QComboBox*>(QStringLiteral("deviceCombo"));
    const auto itemOf = [&](const QString& path) { return device->findData(path); };
    const QString firstPath = first.endA();
    ASSERT_GE(itemOf(firstPath), 0);
    // mid(5) drops the "/dev/" prefix from the path to get the item text.
    EXPECT_EQ(device->itemText(itemOf(firstPath)),
              firstPath.mid(5) + QStringLiteral(" \u2013 pseudo-terminal")); // "pts/4 – pseudo-terminal"
    // The typed path matches no listed port, yet it stays as the box's current text.
    EXPECT_EQ(device->currentText(), QStringLiteral("/dev/ttyUSB7"));

    // A terminal that appears later is listed when the list opens; the typed device stays.
    PtyCable second;
    ASSERT_TRUE(second.ok());
    // The second pair appears after the dialog was built, so the list lacks it until showPopup
    // scans the ports again.
    EXPECT_LT(itemOf(second.endB()), 0);
    device->showPopup();
    EXPECT_GE(itemOf(second.endB()), 0);
    device->hidePopup();
    EXPECT_EQ(device->currentText(), QStringLiteral("/dev/ttyUSB7"));
    EXPECT_EQ(dialog.settings().device, QStringLiteral("/dev/ttyUSB7"));

    // Choosing a listed port puts its path in the box.
    const int chosen = itemOf(second.endB());
    device->setCurrentIndex(chosen);
    // setCurrentIndex does not emit activated, so the test emits it by hand. The dialog then puts
    // the port's path, not the item's descriptive text, into the box and into settings().
    emit device->activated(chosen);
    EXPECT_EQ(device->currentText(), second.endB());
    EXPECT_EQ(dialog.settings().device, second.endB());
}

namespace {

// Sets the dialog's test fields, presses Test and gives the result line; the window keeps
// running meanwhile (a timer of its own goes on ticking).
struct TestRun
{
    // ok and text come from the finished signal and the label, and whileRunning is the label right
    // after the click. ticks counts a 10 ms timer to show that the event loop kept running during
    // the read.
    bool ok = false;
    QString text;
    QString whileRunning;
    int ticks = 0;
};

// The parameter defaults to "#10.001", the text that the success messages below quote.
TestRun pressTest(CDlgCommsSettings& dialog, const QString& node, const QString& parameter = "#10.001")
{
    dialog.findChild<QLineEdit*>(QStringLiteral("testNodeEdit"))->setText(node);
    dialog.findChild<QLineEdit*>(QStringLiteral("testParameterEdit"))->setText(parameter);
    auto* button = dialog.findChild<QPushButton*>(QStringLiteral("testButton"));
    auto* result = dialog.findChild<QLabel*>(QStringLiteral("testResult"));
    // The spy is attached before the click so that a finished signal emitted during click() itself
    // is still caught.
    QSignalSpy finished(dialog.findChild<CommsTest*>(), &CommsTest::finished);
    TestRun run;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++run.ticks; });
    ticker.start(10);
    button->click();
    run.whileRunning = result->text();
    // A Test button that is still enabled after the click means the dialog refused before starting
    // a read; that run is returned with ok false.
    if (button->isEnabled()) { // refused before any read started
        run.text = result->text();
        return run;
    }
    // Waits up to 10 s with the event loop running, so the ticker goes on counting. On a timeout,
    // ok stays false and text stays empty.
    if (!finished.isEmpty() || finished.wait(10000)) {
        run.ok = finished.first().at(0).toBool();
        run.text = result->text();
        // The label must show exactly the message carried as the finished signal's second
        // argument.
        EXPECT_EQ(run.text, finished.first().at(1).toString());
        EXPECT_TRUE(button->isEnabled());
    }
    return run;
}

CommsSettings modbusSettings(std::int32_t protocol, int timeoutMs)
{
    CommsSettings settings;
    settings.protocol = protocol;
    settings.timeoutMs = timeoutMs;
    return settings;
}

} // namespace

TEST(CommsSettingsDialogTest, ReadsAParameterWithTheSettingsAsTheyStand)
{
    // qputenv sets the variable for the whole test process, so later tests in the same run see it
    // too.
    qputenv("VARNESK_LOOPBACK_ONLY", "1");
    // FreeTcpPort returns 0 when it finds no port, which stops the test here.
    const int port = FreeTcpPort(QHostAddress("127.0.0.2"));
    ASSERT_NE(port, 0);
    DriveSimProcess sim;
    // The simulator listens on that address and port and answers as node 3.
    ASSERT_TRUE(sim.start({"--tcp", QStringLiteral("127.0.0.2:%1").arg(port), "--node", "3"}));

    // The dialog opens on the simulated drives; the test uses what is chosen, unapplied.
    CDlgCommsSettings dialog(CommsSettings{}, 0);
    // The dialog starts on the simulated protocol, so node 1 answers without the simulator
    // process.
    EXPECT_EQ(pressTest(dialog, "1").text, QStringLiteral("Node 1 answered: #10.001 = 1"));
    choose(dialog.findChild<QComboBox*>(QStringLiteral("protocolCombo")), protocolId(Protocol::TcpIp));
    dialog.findChild<QSpinBox*>(QStringLiteral("timeoutSpin"))->setValue(2000);
    // Unit id 3 matches the simulator's node, and the 2000 ms timeout leaves room for the process
    // to answer; none of this is applied before Test.
    dialog.findChild<QSpinBox*>(QStringLiteral("unitIdSpin"))->setValue(3);

    // Under TCP a node is written as the address and port in parentheses.
    const QString node = QStringLiteral("(127.0.0.2:%1)").arg(port);
    TestRun run = pressTest(dialog, node);
    EXPECT_EQ(run.whileRunning, QStringLiteral("Reading #10.001 from node %1\u2026").arg(node));
    EXPECT_TRUE(run.ok);
    EXPECT_EQ(run.text, QStringLiteral("Node %1 answered: #10.001 = 1").arg(node));
    // Decimal places come from the drive model's database: #01.021 is 5.0.
    EXPECT_EQ(pressTest(dialog, node, "#01.021").text,
              QStringLiteral("Node %1 answered: #01.021 = 5.0").arg(node));
    EXPECT_EQ(pressTest(dialog, node, "#99.001").text,
              QStringLiteral("Node %1 answered: #99.001 does not exist.").arg(node));
    // A parameter that does not parse is refused before any read, with a hint showing the expected
    // form.
    EXPECT_EQ(pressTest(dialog, node, "10.x").text,
              QStringLiteral("Write the parameter as #menu.parameter, e.g. #10.001."));
}

TEST(CommsSettingsDialogTest, SaysExactlyWhyALinkFails)
{
    qputenv("VARNESK_LOOPBACK_ONLY", "1");
    // A closed port: refused at once.
    const int closedPort = FreeTcpPort(QHostAddress("127.0.0.2"));
    ASSERT_NE(closedPort, 0);
    CDlgCommsSettings tcp(modbusSettings(protocolId(Protocol::TcpIp), 300), 0);
    TestRun run = pressTest(tcp, QStringLiteral("(127.0.0.2:%1)").arg(closedPort));
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.text, QStringLiteral("No connection to 127.0.0.2:%1: Connection refused.").arg(closedPort));

    // A pseudo-terminal with nothing behind it: no answer within the response timeout,
    // while the window goes on.
    PtyCable cable;
    // Nothing is attached to the other end of the pair, so the read can end only through the 300
    // ms response timeout.
    ASSERT_TRUE(cable.ok());
    CommsSettings rtuSettings = modbusSettings(protocolId(Protocol::QrRtu), 300);
    rtuSettings.device = cable.endA();
    CDlgCommsSettings rtu(rtuSettings, 0);
    run = pressTest(rtu, "7");
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.text, QStringLiteral("No answer from node 7 within 300 ms."));
    // At least 10 ticks of the 10 ms timer show that the dialog's event loop kept running through
    // that wait.
    EXPECT_GE(run.ticks, 10);

    // A serial device that is not there.
    rtu.findChild<QComboBox*>(QStringLiteral("deviceCombo"))->setEditText(QStringLiteral("/dev/ttyVARNESK9"));
    // A device path that does not exist and an empty device each get their own message before any
    // read.
    EXPECT_EQ(
        pressTest(rtu, "1").text,
        QStringLiteral("The serial device /dev/ttyVARNESK9 does not exist. Is the adapter plugged in?"));
    rtu.findChild<QComboBox*>(QStringLiteral("deviceCombo"))->setEditText(QString());
    EXPECT_EQ(pressTest(rtu, "1").text, QStringLiteral("Choose the serial device first."));
}

TEST(CommsTestText, NamesWhatTheUserCanDoAboutIt)
{
    CommsSettings settings = modbusSettings(protocolId(Protocol::QrRtu), 200);
    // Builds an Outcome from a code and an optional LinkProblem and renders it for node "1" with
    // menu 10 and parameter 1, which resultText shows as #10.001.
    const auto text = [&](std::int32_t code, LinkProblem problem = {}) {
        CommsTest::Outcome outcome;
        outcome.code = code;
        outcome.problem = std::move(problem);
        return CommsTest::resultText(settings, "1", 10, 1, outcome);
    };
    using Kind = LinkProblem::Kind;
    // For code -172 the LinkProblem's kind picks the message, and its subject and detail text fill
    // it in.
    EXPECT_EQ(text(-172, {Kind::DeviceDenied, "/dev/ttyUSB0", {}}),
              QStringLiteral("No permission to open /dev/ttyUSB0. Add your user to the \"dialout\" group "
                             "(sudo usermod -aG dialout $USER), then log out and in again."));
    EXPECT_EQ(text(-172, {Kind::DeviceBusy, "/dev/ttyUSB0", {}}),
              QStringLiteral("/dev/ttyUSB0 is in use by another program."));
    EXPECT_EQ(text(-172, {Kind::DeviceFailed, "/dev/ttyUSB0", "Input/output error."}),
              QStringLiteral("Cannot open /dev/ttyUSB0: Input/output error."));
    // The NotConnected message quotes the settings' 200 ms timeout.
    EXPECT_EQ(text(-172, {Kind::NotConnected, "10.0.0.5:502", {}}),
              QStringLiteral("No connection to 10.0.0.5:502 within 200 ms."));
    EXPECT_EQ(text(-176), QStringLiteral("Node 1 answered: the read of #10.001 was refused (busy)."));
    EXPECT_EQ(text(-173), QStringLiteral("1 is not a node address: write a node number from 1 to 247."));
    EXPECT_EQ(text(-16), QStringLiteral("The selected protocol is not available on this system."));
    // The same code -173 gives a different hint once the protocol is TCP: an address form instead
    // of a node number from 1 to 247.
    settings.protocol = protocolId(Protocol::TcpIp);
    EXPECT_EQ(text(-173),
              QStringLiteral("1 is not a node address: write (a.b.c.d), or (a.b.c.d:port) for a port "
                             "other than 502."));
}
