#include "comms/comms.h"
#include "components/commsserver/commssettings.h"
#include "components/commsserver/localcommsserver.h"
#include "platform/clock.h"
#include "platform/initext.h"

#include "waitfor.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace {

QString profilePath(const char* name)
{
    return QDir::tempPath() + QLatin1Char('/') + QLatin1String(name);
}

CommsSettings sample()
{
    CommsSettings s;
    s.protocol = protocolId(Protocol::QrRtu);
    s.baud = 57600;
    s.parity = 2;
    s.stopBits = 2;
    s.tcpPort = 1502;
    s.timeoutMs = 750;
    s.access32 = true;
    s.registerOffset = 0;
    s.device = QStringLiteral("/dev/ttyUSB1");
    return s;
}

} // namespace

TEST(CommsSettings, RecordRoundTripAndLayout)
{
    const CommsSettings s = sample();
    const CommsSettingsRecord record = s.toRecord();
    EXPECT_EQ(record.protocol(), 3);
    EXPECT_EQ(record.values[1], 57600);
    EXPECT_EQ(record.values[7], 0);
    EXPECT_EQ(CommsSettings::fromRecord(record), s);

    // A record nobody filled in gives usable link values, not a baud rate of 0.
    const CommsSettings zero = CommsSettings::fromRecord(CommsSettingsRecord{});
    EXPECT_EQ(zero.protocol, 0);
    EXPECT_EQ(zero.baud, 19200);
    EXPECT_EQ(zero.timeoutMs, 200);
    EXPECT_EQ(zero.tcpPort, 502);
}

TEST(CommsSettings, LongDeviceIsCutOnACharacterBoundary)
{
    CommsSettings s;
    s.device = QStringLiteral("/dev/") + QString(30, QChar(0x00E9)); // 5 + 60 bytes of UTF-8
    const CommsSettings back = CommsSettings::fromRecord(s.toRecord());
    EXPECT_LE(back.device.toUtf8().size(), 39);
    EXPECT_TRUE(s.device.startsWith(back.device));
    EXPECT_EQ(back.device.size(), 5 + 17);
}

TEST(CommsSettings, ProfileFileSectionPort)
{
    const QString path = profilePath("named.ini");
    CommsSettings loaded;
    EXPECT_FALSE(CommsSettings::load(path, loaded));

    // The program writes its own keys into the same file: they must survive a save.
    IniText other;
    other.writeString(QStringLiteral("Mine"), QStringLiteral("Key"), QStringLiteral("kept"));
    other.writeInt(QStringLiteral("port"), QStringLiteral("Protocol"), 4);
    ASSERT_TRUE(other.saveTo(path));
    ASSERT_TRUE(CommsSettings::load(path, loaded));
    EXPECT_EQ(loaded.protocol, 4);
    EXPECT_EQ(loaded.baud, CommsSettings().baud);

    ASSERT_TRUE(sample().save(path));
    ASSERT_TRUE(CommsSettings::load(path, loaded));
    EXPECT_EQ(loaded, sample());
    const IniText text = IniText::fromFile(path);
    EXPECT_EQ(text.readString(QStringLiteral("Mine"), QStringLiteral("Key")), QStringLiteral("kept"));
    EXPECT_EQ(text.readString(QStringLiteral("port"), QStringLiteral("Protocol")), QStringLiteral("3"));
    EXPECT_EQ(text.readString(QStringLiteral("port"), QStringLiteral("RegisterOffset")), QStringLiteral("0"));

    // An empty file (the program's fresh temporary profile) holds the defaults.
    const QString empty = profilePath("empty.ini");
    QFile f(empty);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ASSERT_TRUE(CommsSettings::load(empty, loaded));
    EXPECT_EQ(loaded, CommsSettings());
    EXPECT_FALSE(sample().save(QDir::tempPath() + QStringLiteral("/no/such/folder/x.ini")));
}

namespace {

// Each key of section "port": what a file without it gives, what a value out of its range
// gives (the settings record's rule: the default, a device cut to 39 bytes on a character
// boundary), and the text it is written as, in the order it is written.
struct KeyCase
{
    const char* key;
    const char* value;      // a value other than the default
    const char* missing;    // what a file without the key gives
    const char* outOfRange; // nullptr: every value is taken
    const char* gives;
};

const QString kLongDevice = QStringLiteral("/dev/serial/by-id/usb-Orrin_Bridge_") + QString(6, QChar(0x00E9));

const KeyCase kKeyCases[] = {
    {"Protocol", "4", "8", nullptr, nullptr},
    {"Device", "/dev/ttyUSB1", "", "long", "/dev/serial/by-id/usb-Orrin_Bridge_\u00e9\u00e9"},
    {"Baud", "57600", "19200", "0", "19200"},
    {"Parity", "2", "0", "3", "0"},
    {"StopBits", "2", "1", "3", "1"},
    {"TcpPort", "1502", "502", "65536", "502"},
    {"TimeoutMs", "750", "200", "-5", "200"},
    {"Access32", "1", "0", "7", "1"},
    {"RegisterOffset", "0", "-1", nullptr, nullptr},
    {"LowWordFirst", "1", "0", "-1", "1"},
    {"TcpUnitId", "7", "1", "256", "1"},
    {"DriveModel", "Orrin_X4", "", " Orrin_X4 ", "Orrin_X4"},
};

// A profile file holding `lines` of section "port" as a user or an older program wrote them.
QString writeProfile(const QTemporaryDir& dir, const QString& name,
                     const QList<QPair<QString, QString>>& lines)
{
    IniText ini;
    for (const auto& [key, value] : lines)
        ini.writeString(QStringLiteral("port"), key, value);
    const QString path = dir.filePath(name);
    EXPECT_TRUE(ini.saveTo(path));
    return path;
}

// The text of each key after loading `path` and saving what was read.
QMap<QString, QString> readBack(const QTemporaryDir& dir, const QString& path)
{
    CommsSettings loaded;
    EXPECT_TRUE(CommsSettings::load(path, loaded));
    const QString saved = dir.filePath(QStringLiteral("saved.ini"));
    QFile::remove(saved);
    EXPECT_TRUE(loaded.save(saved));
    const IniText text = IniText::fromFile(saved);
    QMap<QString, QString> values;
    for (const KeyCase& c : kKeyCases)
        values[QLatin1String(c.key)] = text.readString(QStringLiteral("port"), QLatin1String(c.key));
    return values;
}

QString valueText(const KeyCase& c)
{
    return QString::fromUtf8(c.value);
}

QString outOfRangeText(const KeyCase& c)
{
    return qstrcmp(c.outOfRange, "long") == 0 ? kLongDevice : QString::fromUtf8(c.outOfRange);
}

} // namespace

TEST(CommsSettingsKeys, WrittenInOrderAndReadBack)
{
    QTemporaryDir dir;
    QList<QPair<QString, QString>> all;
    QByteArray expected = "[port]\r\n";
    for (const KeyCase& c : kKeyCases) {
        all.append({QLatin1String(c.key), valueText(c)});
        expected += QByteArray(c.key) + '=' + c.value + "\r\n";
    }
    const QMap<QString, QString> back = readBack(dir, writeProfile(dir, QStringLiteral("all.ini"), all));
    for (const KeyCase& c : kKeyCases)
        EXPECT_EQ(back.value(QLatin1String(c.key)), valueText(c)) << c.key;

    // The file a save writes, byte for byte: every key, in this order.
    QFile saved(dir.filePath(QStringLiteral("saved.ini")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), expected);
}

TEST(CommsSettingsKeys, AMissingKeyGivesItsDefaultAndLeavesTheOthers)
{
    QTemporaryDir dir;
    for (const KeyCase& missing : kKeyCases) {
        QList<QPair<QString, QString>> others;
        for (const KeyCase& c : kKeyCases) {
            if (&c != &missing)
                others.append({QLatin1String(c.key), valueText(c)});
        }
        const QMap<QString, QString> back = readBack(dir, writeProfile(dir, QStringLiteral("m.ini"), others));
        for (const KeyCase& c : kKeyCases) {
            EXPECT_EQ(back.value(QLatin1String(c.key)),
                      &c == &missing ? QString::fromUtf8(c.missing) : valueText(c))
                << "without " << missing.key << ", key " << c.key;
        }
    }
}

TEST(CommsSettingsKeys, AValueOutOfRangeGivesWhatTheRecordGives)
{
    QTemporaryDir dir;
    for (const KeyCase& c : kKeyCases) {
        if (!c.outOfRange)
            continue;
        const QString path =
            writeProfile(dir, QStringLiteral("r.ini"), {{QLatin1String(c.key), outOfRangeText(c)}});
        EXPECT_EQ(readBack(dir, path).value(QLatin1String(c.key)), QString::fromUtf8(c.gives)) << c.key;

        // A set read from a file and one taken from its settings record agree.
        CommsSettings loaded;
        ASSERT_TRUE(CommsSettings::load(path, loaded));
        CommsSettings viaRecord = CommsSettings::fromRecord(loaded.toRecord());
        viaRecord.driveModel = loaded.driveModel; // a record has no room for it
        EXPECT_EQ(viaRecord, loaded) << c.key;
    }
}

namespace {

// Notes the drive model of each transport the server makes.
struct ModelSpy
{
    std::mutex mutex;
    QStringList models;

    LocalCommsServer::TransportFactory factory()
    {
        return [this](const CommsSettings& settings, const Clock& clock) {
            {
                std::lock_guard lock(mutex);
                models.append(settings.driveModel);
            }
            return CreateTransport(settings, clock);
        };
    }
    bool made(const QString& model)
    {
        std::lock_guard lock(mutex);
        return models.contains(model);
    }
};

} // namespace

TEST(CommsSettingsNamedSet, TheDriveModelReachesTheTransportByName)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("profile.ini"));
    CommsSettings named;
    named.driveModel = QStringLiteral("Orrin_X4");
    named.timeoutMs = 300;
    ASSERT_TRUE(named.save(path));

    ModelSpy spy;
    LocalCommsServer server(Clock::system(), spy.factory());
    CComms link(&server);
    link.setSettingsName(path);
    ASSERT_TRUE(link.ApplyNamedSettings());
    EXPECT_EQ(server.currentSettings(), named);
    EXPECT_TRUE(testsupport::waitFor([&] { return spy.made(QStringLiteral("Orrin_X4")); }));

    // Records have no room for the model: writing one over the current settings or the named
    // set leaves the model each holds.
    CommsSettingsRecord record;
    ASSERT_EQ(server.GetSettings(record), 0);
    EXPECT_EQ(record.values[8], 0);
    ASSERT_EQ(server.SetSettings(record), 0);
    EXPECT_EQ(server.currentSettings().driveModel, named.driveModel);
    link.SetProtocol(protocolId(Protocol::TcpIp));
    CommsSettings stored;
    ASSERT_TRUE(CommsSettings::load(path, stored));
    EXPECT_EQ(stored.protocol, protocolId(Protocol::TcpIp));
    EXPECT_EQ(stored.driveModel, named.driveModel);

    // A set without a model applies the default one.
    ASSERT_TRUE(CommsSettings().save(path));
    ASSERT_TRUE(link.ApplyNamedSettings());
    EXPECT_EQ(server.currentSettings().driveModel, QString());
}
