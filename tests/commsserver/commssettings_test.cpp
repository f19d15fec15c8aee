#include "components/commsserver/commssettings.h"
#include "platform/initext.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString profilePath(const char* name)
{
    return QDir::tempPath() + QLatin1Char('/') + QLatin1String(name);
}

CommsSettings sample()
{
    CommsSettings s;
    s.protocol = 3;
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

// The drive model travels with the settings through the record and the profile file; a
// file written before the key existed gives the default model.
TEST(CommsSettings, DriveModelTravelsWithTheSettings)
{
    CommsSettings s;
    s.driveModel = QStringLiteral("Halvern_F8");
    EXPECT_EQ(CommsSettings::fromRecord(s.toRecord()).driveModel, s.driveModel);
    EXPECT_EQ(CommsSettings::fromRecord(CommsSettings().toRecord()).driveModel, QString());

    QTemporaryDir dir;
    const QString path = dir.filePath("profile.ini");
    ASSERT_TRUE(s.save(path));
    CommsSettings loaded;
    ASSERT_TRUE(CommsSettings::load(path, loaded));
    EXPECT_EQ(loaded, s);

    const QString old = dir.filePath("old.ini");
    QFile file(old);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[port]\r\nProtocol=4\r\nTcpPort=1502\r\n");
    file.close();
    ASSERT_TRUE(CommsSettings::load(old, loaded));
    EXPECT_EQ(loaded.protocol, 4);
    EXPECT_EQ(loaded.driveModel, QString());
}
