/*
 * Tests the comms server components as loaded through the plugin factory: the process-wide server,
 * its plugin metadata, a simulated read, node checks, and lookups in a plugin directory that is
 * empty. The two helpers build a parameter record and drive a node check to completion by polling
 * it. The tests rely on each test case running in its own process, so a server's settings or an
 * environment change do not reach the next case.
 */
#include "components/commsserver/comerror.h"
#include "components/commsserver/commsserver.h"

#include "platform/componentfactory.h"

#include <QDir>
#include <QJsonArray>
#include <QTest>

#include <gtest/gtest.h>

namespace {

ObjectRecord parameter(int menu, int par)
{
    ObjectRecord r;
    r.objectType = 1;
    r.menu = menu;
    r.parameter = par;
    return r;
}

// Starts the check, then polls PollCheck until it reports done. qWaitFor keeps the Qt event loop
// running between polls for up to 5000 ms. If the check never finishes, the EXPECT records the
// timeout and the result stays -1.
std::int32_t runCheck(INodeCheck& check, const QString& node)
{
    check.StartCheck(node);
    std::int32_t result = -1;
    bool done = false;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            check.PollCheck(result, done);
            return done;
        },
        5000));
    return result;
}

} // namespace

TEST(CommsServerPlugin, LoadsByClassIdAndServes)
{
    ICommsServer* server = CommsComponents::createServer();
    ASSERT_NE(server, nullptr);
    // A second createServer must hand back the same pointer.
    EXPECT_EQ(CommsComponents::createServer(), server); // one server per process
    EXPECT_GE(server->GetServerVersion(), CommsServerIds::kRequiredVersion);

    // The metadata names all three components and the same version the server reports.
    int serving = 0;
    for (const ComponentFactory::PluginInfo& info : ComponentFactory::plugins()) {
        const QJsonArray ids = info.metaData.value(QStringLiteral("classIds")).toArray();
        if (!ids.contains(QString::fromLatin1(CommsServerIds::kServerClassId)))
            continue;
        ++serving;
        EXPECT_TRUE(ids.contains(QString::fromLatin1(CommsServerIds::kNodeCheckClassId)));
        EXPECT_TRUE(ids.contains(QString::fromLatin1(CommsServerIds::kSettingsDialogClassId)));
        const QStringList v =
            info.metaData.value(QStringLiteral("version")).toString().split(QLatin1Char('.'));
        ASSERT_EQ(v.size(), 3);
        // Packs "major.minor.patch" into one integer, one byte each for minor and patch. For
        // example, "1.2.3" gives 1<<16 | 2<<8 | 3 = 66051, which must equal the server's own
        // version.
        EXPECT_EQ(v[0].toInt() << 16 | v[1].toInt() << 8 | v[2].toInt(), server->GetServerVersion());
    }
    // Exactly one plugin may list the server class id, or lookups would be ambiguous.
    EXPECT_EQ(serving, 1);

    // The default protocol is the simulated drives: a fresh install records at once.
    CommsSettingsRecord settings;
    ASSERT_EQ(server->GetSettings(settings), 0);
    EXPECT_EQ(settings.protocol(), protocolId(Protocol::Simulated));

    const std::int32_t user = server->RegisterUser(1, 0, 0, QStringLiteral("Varnesk"));
    ASSERT_GT(user, 0);
    ASSERT_EQ(server->QueueRead(user, QStringLiteral("1"), parameter(11, 29)), 0);
    std::int32_t kind = 0;
    std::int32_t status = 0;
    // PollReply returns true once a reply is in, filling kind and status; the loop spins until
    // then.
    while (!server->PollReply(user, kind, status)) {
    }
    EXPECT_EQ(kind, 17);
    EXPECT_EQ(status, 1);
    ObjectRecord record;
    server->GetReplyRecord(user, record);
    EXPECT_EQ(record.rawValue, 10203);
    EXPECT_EQ(server->DeleteUser(user), 0);

    auto check = CommsComponents::createNodeCheck();
    ASSERT_TRUE(check);
    EXPECT_EQ(runCheck(*check, QStringLiteral("1")), 1);
    // A bracketed IP address is not a node the simulated protocol reaches, so the check reports 0
    // while node "1" reports 1.
    EXPECT_EQ(runCheck(*check, QStringLiteral("(10.20.30.40)")), 0);
    EXPECT_TRUE(CommsComponents::createSettingsDialog());
}

TEST(CommsServerPlugin, NodeCheckFailsWhenTheProtocolIsNotSpoken)
{
    ICommsServer* server = CommsComponents::createServer();
    ASSERT_NE(server, nullptr);
    CommsSettingsRecord settings;
    // Switches this process's server away from the simulated protocol. The node check then fails
    // even for node "1", which succeeded under the simulated protocol.
    settings.setProtocol(protocolId(Protocol::QrNet));
    ASSERT_EQ(server->SetSettings(settings), 0);
    auto check = CommsComponents::createNodeCheck();
    EXPECT_EQ(runCheck(*check, QStringLiteral("1")), 0);
}

TEST(CommsServerPlugin, MissingPluginIsNotFound)
{
    // Each test case runs in its own process, so this is the first lookup here.
    const QString empty = QDir::tempPath() + QStringLiteral("/no-plugins");
    ASSERT_TRUE(QDir().mkpath(empty));
    // Points the plugin lookup at an empty directory. createServer reports the absence with a null
    // pointer, while the node check and the settings dialog throw ComError with
    // kHresultClassNotRegistered.
    qputenv("VARNESK_PLUGIN_DIR", QFile::encodeName(empty));
    EXPECT_EQ(CommsComponents::createServer(), nullptr);
    try {
        CommsComponents::createNodeCheck();
        ADD_FAILURE() << "no error raised";
    } catch (const ComError& e) {
        EXPECT_EQ(e.hresult(), kHresultClassNotRegistered);
    }
    EXPECT_THROW(CommsComponents::createSettingsDialog(), ComError);
}
