/*
 * Tests IniText, an in-memory INI document that keeps sections and keys in first-write order and
 * writes CRLF lines, parses LF or CRLF text, reads integers from leading digits and stores binary
 * data as hex pairs plus a checksum byte. IniFile, built on it, writes every change to disk at
 * once and re-reads the file before writing so keys written by others survive.
 */
#include "platform/initext.h"

#include <QFile>
#include <QTemporaryDir>

#include "qtprinters.h"

#include <gtest/gtest.h>

TEST(IniText, WritesSectionsAndKeysInCallOrderWithCrLf)
{
    IniText ini;
    ini.writeString("System", "DecimalSeparator", ".");
    ini.writeInt("Channel 1 Settings", "Colour", 255);
    ini.writeInt("Channel 1 Settings", "Enabled", 1);
    ini.writeString("Chart Data", "Y Axis Label", "Speed (rpm)");
    ini.writeInt("Channel 1 Settings", "Menu", 5);
    // A rewritten key keeps its place, whatever the case it is written in.
    ini.writeInt("channel 1 settings", "COLOUR", 65280);

    EXPECT_EQ(ini.text(), QByteArray("[System]\r\nDecimalSeparator=.\r\n"
                                     "[Channel 1 Settings]\r\nColour=65280\r\nEnabled=1\r\nMenu=5\r\n"
                                     "[Chart Data]\r\nY Axis Label=Speed (rpm)\r\n"));
}

TEST(IniText, RoundTripsThroughTextAndFile)
{
    IniText ini;
    ini.writeString("CH1Comms", "Address", "(127.0.0.2)");
    ini.writeInt("CH1Comms", "Protocol", 4);
    ini.writeString("CH1ProtocolHistory", "LastTCP", "(127.0.0.2)");
    // Leading and trailing spaces and an inner '=' survive, so values are split at the first '='
    // and never trimmed.
    ini.writeString("Odd", "Value", " spaces = kept ");

    const IniText back = IniText::fromText(ini.text());
    EXPECT_EQ(back.text(), ini.text());
    EXPECT_EQ(back.readString("Odd", "Value"), " spaces = kept ");
    EXPECT_EQ(back.sections(), QStringList({"CH1Comms", "CH1ProtocolHistory", "Odd"}));

    QTemporaryDir dir;
    const QString path = dir.filePath("a.ini");
    ASSERT_TRUE(ini.saveTo(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), ini.text());
    EXPECT_EQ(IniText::fromFile(path).text(), ini.text());
    // A missing file gives an empty document, not an error.
    EXPECT_TRUE(IniText::fromFile(dir.filePath("missing.ini")).isEmpty());
}

TEST(IniText, ReadsLfTextAndIgnoresLinesOutsideSections)
{
    // The stray key before any header is dropped, the line without '=' is skipped, [a] reopens [A]
    // since names ignore case, and the CRLF header reads the same as the LF ones.
    const IniText ini = IniText::fromText("stray=1\n[A]\nx=1\nnot a key\n[B]\r\ny=2\r\n[a]\nz=3\n");
    EXPECT_FALSE(ini.contains("", "stray"));
    EXPECT_EQ(ini.readString("A", "x"), "1");
    EXPECT_EQ(ini.readString("A", "z"), "3"); // a repeated section header continues the section
    EXPECT_EQ(ini.readString("B", "y"), "2");
    EXPECT_EQ(ini.readString("B", "missing", "dflt"), "dflt");
}

TEST(IniText, ReadIntTakesLeadingDigitsLikeTheProfileReader)
{
    // Traced: c=12abc gives 12, f with a leading space gives 9, d and the empty e fall back to the
    // default 99, and g's 4294967295 comes back as -1 in 32 bits.
    const IniText ini = IniText::fromText("[S]\na=42\nb=-7\nc=12abc\nd=abc\ne=\nf= 9\ng=4294967295\n");
    const struct
    {
        const char* key;
        int expected;
    } cases[] = {{"a", 42}, {"b", -7}, {"c", 12}, {"d", 99}, {"e", 99}, {"f", 9}, {"g", -1}, {"none", 99}};
    for (const auto& c : cases)
        EXPECT_EQ(ini.readInt("S", c.key, 99), c.expected) << c.key;
}

TEST(IniText, StructFormIsHexPairsAndByteSum)
{
    const QByteArray info("Hi\xff", 3);
    // 'H' 0x48 + 'i' 0x69 + 0xFF = 0x1B0 -> checksum B0.
    EXPECT_EQ(IniText::encodeStruct(info), "4869FFB0");
    // With no bytes only the checksum remains: a sum of 0 gives "00".
    EXPECT_EQ(IniText::encodeStruct(QByteArray()), "00");

    IniText ini;
    ini.writeStruct("User Data", "Info", info);
    EXPECT_EQ(ini.readStruct("User Data", "Info", 3), info);

    const struct
    {
        const char* text;
        int size;
    } bad[] = {
        {"4869FFB1", 3}, // checksum
        {"4869FFB", 3},  // odd length
        {"4869FFB0", 2}, // wrong size
        {"48G9FFB0", 3}, // not hex
        {"", 0},
    };
    // Decoding needs an even length, hex digits only, exactly size data bytes and a last byte
    // equal to the low byte of their sum; any failure gives no value.
    for (const auto& b : bad)
        EXPECT_FALSE(IniText::decodeStruct(b.text, b.size).has_value()) << b.text;
    EXPECT_EQ(IniText::decodeStruct("00", 0), QByteArray());
    EXPECT_FALSE(ini.readStruct("User Data", "Missing", 3).has_value());
}

TEST(IniFile, EveryWriteReachesTheFileAndKeepsOtherWritersKeys)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("profile.ini");
    IniFile a(path);
    // The write reaches the file immediately, so a second IniFile on the same path reads it
    // without any save call.
    ASSERT_TRUE(a.writeInt("port", "Protocol", 8));
    IniFile b(path);
    EXPECT_EQ(b.readInt("port", "Protocol", 0), 8);
    ASSERT_TRUE(b.writeString("port", "Device", "/dev/ttyS0"));
    ASSERT_TRUE(a.writeInt("port", "Protocol", 4)); // a re-reads first: b's key survives
    // Protocol keeps its first place, and Device from b follows it.
    EXPECT_EQ(IniText::fromFile(path).text(), QByteArray("[port]\r\nProtocol=4\r\nDevice=/dev/ttyS0\r\n"));
}
