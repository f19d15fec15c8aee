// The automation object on a bus of the test's own, called by gdbus as any outside program
// would call it, with the whole program running in this process.
#include "app/appids.h"
#include "app/childframe.h"
#include "app/framepanes.h"
#include "app/mainframe.h"
#include "app/qrlabapp.h"
#include "automation/automationserver.h"
#include "automation/autoscope.h"
#include "dialogs/dlghelper.h"
#include "files/chartrecorderdoc.h"
#include "panels/panelchannels.h"
#include "panels/paneltimebase.h"
#include "platform/userprompt.h"
#include "privatebus.h"
#include "qtprinters.h"
#include "waitfor.h"

#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using testsupport::Gdbus;
using testsupport::waitFor;

namespace {

testsupport::PrivateBus* g_bus = nullptr;

// One bus for the test process, which the program in it takes as its session bus.
class BusEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        g_bus = new testsupport::PrivateBus;
        ASSERT_TRUE(g_bus->ok()) << "dbus-daemon did not start";
        g_bus->becomeSessionBus();
    }
    void TearDown() override
    {
        delete g_bus;
        g_bus = nullptr;
    }
};
[[maybe_unused]] ::testing::Environment* const kBus = ::testing::AddGlobalTestEnvironment(new BusEnvironment);

const QString kInterface = QStringLiteral("Varnesk.AutoScope");

QStringList target()
{
    return {QStringLiteral("--dest"), kInterface, QStringLiteral("--object-path"),
            QStringLiteral("/AutoScope")};
}

// A method of the interface through gdbus; its printed reply, or "failed: ..." with gdbus's complaint.
QString call(const QString& method, const QStringList& arguments = {})
{
    Gdbus gdbus(g_bus->address(),
                target() +
                    QStringList{QStringLiteral("--method"), kInterface + QLatin1Char('.') + method,
                                QStringLiteral("--")} +
                    arguments);
    const auto reply = gdbus.reply();
    return reply ? *reply : QStringLiteral("failed: ") + gdbus.errors();
}

QString getProperty(const QString& name)
{
    Gdbus gdbus(g_bus->address(),
                target() + QStringList{QStringLiteral("--method"),
                                       QStringLiteral("org.freedesktop.DBus.Properties.Get"), kInterface,
                                       name});
    const auto reply = gdbus.reply();
    return reply ? *reply : QStringLiteral("failed: ") + gdbus.errors();
}

QString setProperty(const QString& name, const QString& value)
{
    Gdbus gdbus(g_bus->address(),
                target() + QStringList{QStringLiteral("--method"),
                                       QStringLiteral("org.freedesktop.DBus.Properties.Set"), kInterface,
                                       name, value});
    const auto reply = gdbus.reply();
    return reply ? *reply : QStringLiteral("failed: ") + gdbus.errors();
}

// StartTrace's arguments after the node address, as gdbus takes them.
struct Trace
{
    QString node = QStringLiteral("1");
    QString description = QStringLiteral("Speed");
    int type = 1;
    int menu = 5;
    int parameter = 3;
    int arrayIndex = 0;
    int bit = 0;
    QString application = QStringLiteral("Line 4");
    QString project = QStringLiteral("Winder");
    QString drive = QStringLiteral("Unwind");
    int channel = 0;
};

QString startTrace(const Trace& t)
{
    // As the README writes them: a 16-bit argument spelled out for gdbus.
    const auto n = [](int v) { return QStringLiteral("int16 %1").arg(v); };
    return call(QStringLiteral("StartTrace"),
                {t.node, t.description, n(t.type), n(t.menu), n(t.parameter), n(t.arrayIndex), n(t.bit),
                 t.application, t.project, t.drive, n(t.channel)});
}

QString int16(int v)
{
    return QStringLiteral("(int16 %1,)").arg(v);
}

QString text(const QString& s)
{
    return QStringLiteral("('%1',)").arg(s);
}

class AutoScopeOverDbus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(g_bus && g_bus->ok());
        app = std::make_unique<CQRLabApp>(QStringList{QStringLiteral("/nosplash")});
        ASSERT_TRUE(app->InitInstance());
        ASSERT_TRUE(app->automationServer()->registered());
        doc = app->mainFrame()->activeDocument();
        ASSERT_NE(doc, nullptr);
        // A scope with every analog channel free.
        for (const ChannelId id : ChannelId::analogs())
            doc->clearChannel(id);
    }
    void TearDown() override
    {
        if (doc && doc->runState() != RunState::Stopped)
            doc->StopCommand();
        if (app)
            for (CChildFrame* scope : app->mainFrame()->scopeList().all())
                scope->document()->DiscardChanges();
        app.reset();
    }

    ScriptedUserPrompt prompt;
    std::unique_ptr<CQRLabApp> app;
    CChartRecorderDoc* doc = nullptr;
};

} // namespace

TEST_F(AutoScopeOverDbus, ReadsRefuseChannelsOutsideTheEightAndFindChannelsByAddress)
{
    EXPECT_EQ(call(QStringLiteral("ReadNodeID"), {QStringLiteral("8")}), text(QStringLiteral("-1")));
    EXPECT_EQ(call(QStringLiteral("ReadParameterInfo"), {QStringLiteral("-1")}), text(QStringLiteral("-1")));
    EXPECT_EQ(call(QStringLiteral("ReadNoFreeChannels")), int16(8));

    Trace speed;
    speed.channel = 2;
    ASSERT_EQ(startTrace(speed), int16(0));
    Trace current;
    current.menu = 4;
    current.parameter = 2;
    current.channel = 6;
    ASSERT_EQ(startTrace(current), int16(0));
    Trace elsewhere;
    elsewhere.node = QStringLiteral("2");
    elsewhere.channel = 7;
    ASSERT_EQ(startTrace(elsewhere), int16(0));

    EXPECT_EQ(call(QStringLiteral("ReadNodeID"), {QStringLiteral("1")}), text(QStringLiteral("1")));
    EXPECT_EQ(call(QStringLiteral("ReadNodeID"), {QStringLiteral("6")}), text(QStringLiteral("2")));
    // Channels 2 and 6 on node "1": bits 1 and 5; the white space around the address goes.
    EXPECT_EQ(call(QStringLiteral("ReadChannel"), {QStringLiteral(" 1 ")}), QStringLiteral("(34,)"));
    EXPECT_EQ(call(QStringLiteral("ReadNoFreeChannels")), int16(5));
    EXPECT_EQ(call(QStringLiteral("ReadParameterInfo"), {QStringLiteral("1")}),
              QStringLiteral("(\"'2','1','V05.003','0','0','Speed','Line 4','Winder','Unwind','1'\",)"));
    // A free channel's type reads -1.
    EXPECT_EQ(call(QStringLiteral("ReadParameterInfo"), {QStringLiteral("0")}),
              QStringLiteral("(\"'1','-1','V00.000','0','0','','','','','1'\",)"));
}

TEST_F(AutoScopeOverDbus, StartTraceResultsAndErrorTexts)
{
    const auto lastError = [] { return getProperty(QStringLiteral("LastErrorString")); };
    const auto quoted = [](const QString& s) { return QStringLiteral("(<'%1'>,)").arg(s); };

    // The first free channel with no object at all: refused before anything else.
    Trace nothing;
    nothing.menu = 0;
    nothing.parameter = 0;
    EXPECT_EQ(startTrace(nothing), int16(512));
    EXPECT_EQ(lastError(), quoted(QString()));
    EXPECT_EQ(call(QStringLiteral("ReadNoFreeChannels")), int16(8));

    // The object texts missing do not block the bind.
    Trace bare;
    bare.application.clear();
    bare.project.clear();
    bare.drive.clear();
    EXPECT_EQ(startTrace(bare), int16(28672));
    EXPECT_EQ(lastError(), quoted(CAutoScope::kObjectTextText));
    const CChannel& first = doc->channel(ChannelId::analog(0));
    EXPECT_EQ(first.menu, 5);
    EXPECT_EQ(first.parameter, 3);
    EXPECT_TRUE(first.enabled);
    EXPECT_EQ(first.paramDesc, QStringLiteral("Speed"));
    EXPECT_TRUE(doc->isModified());
    // The analog channels pane shows the channel.
    EXPECT_TRUE(app->mainFrame()->panes().pane(AppIds::kPaneAnalog)->isVisible());
    EXPECT_EQ(app->mainFrame()->panes().channelsPanel(false)->selectedIndex(), 0);

    // The same object again on the first free channel: already monitored, without a text.
    EXPECT_EQ(startTrace(Trace{}), int16(512));
    EXPECT_EQ(lastError(), quoted(QString()));

    struct Case
    {
        const char* what;
        Trace trace;
        int result;
        QString error;
    };
    const auto with = [](auto edit) {
        Trace t;
        t.channel = 8;
        edit(t);
        return t;
    };
    const Case cases[] = {
        {"no node", with([](Trace& t) { t.node = QStringLiteral(" "); }), 1, CAutoScope::kNodeAddressText},
        {"type 5", with([](Trace& t) { t.type = 5; }), 16, CAutoScope::kObjectDefinitionText},
        {"parameter 0", with([](Trace& t) { t.parameter = 0; }), 32, CAutoScope::kObjectDefinitionText},
        {"index on a parameter", with([](Trace& t) { t.arrayIndex = 2; }), 64,
         CAutoScope::kObjectDefinitionText},
        {"bit 33", with([](Trace& t) { t.bit = 33; }), 128, CAutoScope::kObjectDefinitionText},
        {"bit on a type 2", with([](Trace& t) { t.type = 2, t.bit = 1; }), 128,
         CAutoScope::kObjectDefinitionText},
        {"node first", with([](Trace& t) { t.node.clear(), t.type = 9, t.drive.clear(); }), 1 + 16 + 16384,
         CAutoScope::kNodeAddressText},
        {"channel 9", with([](Trace& t) { t.channel = 9; }), 2048, CAutoScope::kObjectDefinitionText},
        {"channel -1", with([](Trace& t) { t.channel = -1; }), 2048, CAutoScope::kObjectDefinitionText},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(startTrace(c.trace), int16(c.result)) << c.what;
        EXPECT_EQ(lastError(), quoted(c.error)) << c.what;
    }
    // None of them changed a channel.
    EXPECT_EQ(call(QStringLiteral("ReadNoFreeChannels")), int16(7));

    // A letter-menu application; an "ID:" with a number after it is no letter menu.
    Trace letters;
    letters.application = QStringLiteral("Winder ID:B");
    letters.parameter = 7;
    letters.channel = 4;
    EXPECT_EQ(startTrace(letters), int16(0));
    EXPECT_TRUE(doc->channel(ChannelId::analog(3)).alphaMenu);
    letters.application = QStringLiteral("Winder ID:2");
    EXPECT_EQ(startTrace(letters), int16(0));
    EXPECT_FALSE(doc->channel(ChannelId::analog(3)).alphaMenu);

    // An object of another type, known by its description on its node, moves rather than
    // taking a second channel.
    Trace variable;
    variable.type = 2;
    variable.description = QStringLiteral("Tension demand");
    variable.menu = 20;
    variable.parameter = 1;
    variable.arrayIndex = 3;
    EXPECT_EQ(startTrace(variable), int16(0));
    EXPECT_EQ(doc->channel(ChannelId::analog(1)).objectType, 2);
    variable.menu = 21;
    variable.parameter = 4;
    EXPECT_EQ(startTrace(variable), int16(0));
    EXPECT_EQ(doc->channel(ChannelId::analog(1)).menu, 21);
    EXPECT_EQ(doc->channel(ChannelId::analog(1)).parameter, 4);
    EXPECT_EQ(doc->channel(ChannelId::analog(1)).arrayIndex, 3);
    EXPECT_EQ(call(QStringLiteral("ReadNoFreeChannels")), int16(5));

    // Every channel taken: none free for the next.
    for (int p = 10; p < 15; ++p) {
        Trace more;
        more.parameter = p;
        ASSERT_EQ(startTrace(more), int16(0)) << p;
    }
    EXPECT_EQ(call(QStringLiteral("ReadNoFreeChannels")), int16(0));
    Trace oneTooMany;
    oneTooMany.parameter = 20;
    EXPECT_EQ(startTrace(oneTooMany), int16(256));
    EXPECT_EQ(lastError(), quoted(CAutoScope::kNoFreeChannelsText));
}

TEST_F(AutoScopeOverDbus, TimebaseAndSampleRateTurnThePanelKnobs)
{
    CPanelTimebase* panel = app->mainFrame()->panes().timebasePanel();
    ASSERT_NE(panel, nullptr);
    auto* rates = panel->findChild<QComboBox*>(QStringLiteral("rateList"));
    ASSERT_NE(rates, nullptr);

    EXPECT_EQ(setProperty(QStringLiteral("SampleRate"), QStringLiteral("<1000>")), QStringLiteral("()"));
    EXPECT_EQ(doc->chartData().sampleRate, 1000);
    // A rate not in the table selects 100 ms, in the scope and in the panel.
    EXPECT_EQ(setProperty(QStringLiteral("SampleRate"), QStringLiteral("<7>")), QStringLiteral("()"));
    EXPECT_EQ(getProperty(QStringLiteral("SampleRate")), QStringLiteral("(<100>,)"));
    EXPECT_EQ(rates->currentIndex(), 4);
    EXPECT_EQ(rates->currentText(), QStringLiteral("100"));

    // The time/div knob is set within its turn: from the bottom of the first turn to near its
    // top is a jump, not a turn under the bottom into the last one.
    EXPECT_EQ(setProperty(QStringLiteral("Timebase"), QStringLiteral("<500>")), QStringLiteral("()"));
    EXPECT_EQ(setProperty(QStringLiteral("Timebase"), QStringLiteral("<9900>")), QStringLiteral("()"));
    EXPECT_EQ(getProperty(QStringLiteral("Timebase")), QStringLiteral("(<9900>,)"));
    EXPECT_EQ(panel->turn(), 0);
    EXPECT_EQ(setProperty(QStringLiteral("Timebase"), QStringLiteral("<25000>")), QStringLiteral("()"));
    EXPECT_EQ(doc->chartData().timePerDiv, 10000);
    // A write of the error text is taken and ignored.
    EXPECT_EQ(setProperty(QStringLiteral("LastErrorString"), QStringLiteral("<'x'>")), QStringLiteral("()"));
    EXPECT_EQ(getProperty(QStringLiteral("LastErrorString")), QStringLiteral("(<''>,)"));
}

TEST_F(AutoScopeOverDbus, ShowParametersAnswersWhenTheHelperCloses)
{
    Trace t;
    t.channel = 3;
    t.type = 3;
    t.arrayIndex = 2;
    t.bit = 4;
    t.menu = 18;
    t.parameter = 11;
    ASSERT_EQ(startTrace(t), int16(0));

    Gdbus show(g_bus->address(),
               target() +
                   QStringList{QStringLiteral("--method"), kInterface + QStringLiteral(".ShowParameters")},
               120);
    CDlgHelper* helper = nullptr;
    ASSERT_TRUE(waitFor(
        [&] { return (helper = qobject_cast<CDlgHelper*>(QApplication::activeModalWidget())); }, 20000));
    EXPECT_EQ(helper->windowTitle(), QStringLiteral("Automation Interface Helper"));
    const QStringList bound = {QStringLiteral("1"),      QStringLiteral("3"),      QStringLiteral("2"),
                               QStringLiteral("18:11"),  QStringLiteral("4"),      QStringLiteral("Speed"),
                               QStringLiteral("Line 4"), QStringLiteral("Winder"), QStringLiteral("Unwind")};
    for (int f = 0; f < int(bound.size()); ++f) {
        EXPECT_EQ(helper->field(2, f)->text(), bound[f]) << f;
        EXPECT_EQ(helper->field(0, f)->text(), f == 5 ? QStringLiteral("Empty channel") : QString()) << f;
    }
    // The caller waits for the dialog, and this thread did not.
    EXPECT_TRUE(show.running());
    helper->accept();
    EXPECT_EQ(show.reply(), QStringLiteral("()"));
}

TEST_F(AutoScopeOverDbus, ABoundTraceRecordsFromTheSimulatedDrives)
{
    Trace frequency;
    frequency.menu = 5;
    frequency.parameter = 1;
    ASSERT_EQ(startTrace(frequency), int16(0));
    ASSERT_TRUE(doc->StartCommand());
    const CChannel& c = doc->channel(ChannelId::analog(0));
    EXPECT_TRUE(waitFor([&] { return c.heldCount() > 3; }, 20000)) << c.heldCount();
    EXPECT_EQ(c.commsError, 0);
    doc->StopCommand();
}

// A box the scope shows during a call waits until the call is answered: the caller is never
// held by a message on the screen. A refused edit is a result like any other.
TEST_F(AutoScopeOverDbus, MessagesOfACallShowAfterItsAnswer)
{
    ASSERT_EQ(startTrace(Trace{}), int16(0));
    ASSERT_TRUE(doc->StartCommand());
    ASSERT_TRUE(waitFor([&] { return doc->runState() == RunState::Running; }, 20000));
    const std::size_t before = prompt.shown.size();
    // The rate cannot change while the scope records: the knob's handler says so.
    app->autoScope()->setSampleRate(1000);
    EXPECT_EQ(prompt.shown.size(), before);
    EXPECT_TRUE(waitFor([&] { return prompt.shown.size() > before; }));
    EXPECT_EQ(prompt.shown.back().text, CChartRecorderDoc::kSampleRateText);
    EXPECT_NE(doc->chartData().sampleRate, 1000);

    // While it records, a channel's source is the scope's to keep, as in the panels.
    Trace other;
    other.parameter = 9;
    other.channel = 1;
    EXPECT_EQ(startTrace(other), int16(2048));
    EXPECT_EQ(getProperty(QStringLiteral("LastErrorString")),
              QStringLiteral("(<\"%1\">,)").arg(CChartRecorderDoc::kSourceLockedText));
    EXPECT_EQ(doc->channel(ChannelId::analog(0)).parameter, 3);
}

// The README's Python example, run as it stands against the program.
TEST_F(AutoScopeOverDbus, TheReadmePythonExampleBindsAChannel)
{
    QFile readme(QStringLiteral(VARNESK_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    const qsizetype start = text.indexOf(QStringLiteral("```python\n"));
    ASSERT_GE(start, 0);
    const qsizetype body = start + 10;
    const QString script = text.mid(body, text.indexOf(QStringLiteral("```"), body) - body);
    const QString python =
        QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    ASSERT_FALSE(python.isEmpty());

    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), g_bus->address());
    run.setProcessEnvironment(env);
    run.start(python, {QStringLiteral("-c"), script});
    ASSERT_TRUE(waitFor([&] { return run.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    // Bound without an error, one of the eight channels taken.
    EXPECT_EQ(QString::fromUtf8(run.readAllStandardOutput()).trimmed(), QStringLiteral("0  7"));
    const CChannel& c = doc->channel(ChannelId::analog(0));
    EXPECT_EQ(c.menu, 18);
    EXPECT_EQ(c.parameter, 11);
    EXPECT_EQ(c.paramDesc, QStringLiteral("Line speed"));
}

TEST(AutoScopeWithoutScope, EveryMemberAnswersMinusOne)
{
    ASSERT_TRUE(g_bus && g_bus->ok());
    const ScriptedUserPrompt prompt;
    CQRLabApp app(QStringList{QStringLiteral("/nosplash")});
    ASSERT_TRUE(app.InitInstance());
    for (CChildFrame* scope : app.mainFrame()->scopeList().all()) {
        scope->document()->DiscardChanges();
        scope->close();
    }
    ASSERT_TRUE(waitFor([&] { return app.mainFrame()->activeDocument() == nullptr; }));
    EXPECT_EQ(getProperty(QStringLiteral("Timebase")), QStringLiteral("(<-1>,)"));
    EXPECT_EQ(getProperty(QStringLiteral("SampleRate")), QStringLiteral("(<-1>,)"));
    EXPECT_EQ(getProperty(QStringLiteral("LastErrorString")), QStringLiteral("(<'-1'>,)"));
    EXPECT_EQ(call(QStringLiteral("ReadNodeID"), {QStringLiteral("0")}), text(QStringLiteral("-1")));
    EXPECT_EQ(call(QStringLiteral("ReadChannel"), {QStringLiteral("1")}), QStringLiteral("(-1,)"));
    EXPECT_EQ(call(QStringLiteral("ReadNoFreeChannels")), int16(-1));
    EXPECT_EQ(startTrace(Trace{}), int16(-1));
    EXPECT_EQ(call(QStringLiteral("ShowParameters")), QStringLiteral("()"));
}

// Started by activation, the program is its clients' until someone works it by hand.
TEST(AutoScopeActivationStart, EndsWhenItsLastClientLeavesUnlessUsedByHand)
{
    ASSERT_TRUE(g_bus && g_bus->ok());
    const ScriptedUserPrompt prompt;
    for (const bool byHand : {false, true}) {
        CQRLabApp app(QStringList{QStringLiteral("-Automation")});
        ASSERT_TRUE(app.InitInstance());
        AutomationServer& server = *app.automationServer();
        ASSERT_TRUE(server.registered());
        QSignalSpy ended(&server, &AutomationServer::lastClientLeft);
        if (byHand)
            QTest::keyClick(app.mainFrame(), Qt::Key_Shift);
        // gdbus calls, is answered, and leaves the bus.
        EXPECT_EQ(call(QStringLiteral("ReadNoFreeChannels")), int16(8));
        EXPECT_TRUE(
            waitFor([&] { return server.clients().isEmpty() && !ended.isEmpty() == !byHand; }, 20000));
        EXPECT_EQ(ended.count(), byHand ? 0 : 1) << byHand;
        EXPECT_EQ(app.mainFrame()->isVisible(), byHand);
        if (byHand)
            for (CChildFrame* scope : app.mainFrame()->scopeList().all())
                scope->document()->DiscardChanges();
    }
}
