/*
 * Checks the address book file and the node address rules. SaveAddress writes a channel's Comms
 * and ProtocolHistory sections with CRLF line ends and rewrites existing keys where they stand.
 * LoadAddress reads them back, with the history as a map from protocol id to address.
 * NodeAddressRules::Check sorts text into Acceptable, Intermediate or Invalid for a protocol, and
 * Fixup tidies it. Every test works on a file under the isolated root.
 */
#include "components/address/addressbook.h"

#include "tests/support/isolatedfolders.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

QString FreshFile()
{
    return testsupport::isolatedRoot() + QStringLiteral("/addresses.ini");
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file gives an empty array, so the byte comparison below fails
    // plainly instead of stopping the test.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

AddressEntry Entry(const char* address, std::int32_t protocol)
{
    AddressEntry e;
    e.address = QString::fromLatin1(address);
    e.protocol = protocol;
    return e;
}

} // namespace

TEST(AddressBook, SavedFileIsByteExactAndUpdatesInPlace)
{
    const QString file = FreshFile();
    // The first save of CH1 under protocol 4 fills Address and Protocol and puts the address in
    // LastTCP only; CH2's sections then follow CH1's in the file.
    ASSERT_TRUE(AddressBook::SaveAddress(file, "CH1", Entry("(127.0.0.5)", 4)));
    ASSERT_TRUE(AddressBook::SaveAddress(file, "CH2", Entry("3", 3)));
    EXPECT_EQ(ReadAll(file),
              QByteArray("[CH1Comms]\r\nAddress=(127.0.0.5)\r\nProtocol=4\r\n"
                         "[CH1ProtocolHistory]\r\nLastTCP=(127.0.0.5)\r\nLastQRRTU=\r\nLastANSI=\r\n"
                         "LastPX41Mon=\r\nLastQRNet=\r\n"
                         "[CH2Comms]\r\nAddress=3\r\nProtocol=3\r\n"
                         "[CH2ProtocolHistory]\r\nLastTCP=\r\nLastQRRTU=3\r\nLastANSI=\r\n"
                         "LastPX41Mon=\r\nLastQRNet=\r\n"));

    // A new protocol for CH1: its keys change in place, the last TCP address is kept.
    ASSERT_TRUE(AddressBook::SaveAddress(file, "CH1", Entry("12", 3)));
    // CH1's sections keep their place ahead of CH2's. Only Address, Protocol and LastQRRTU differ
    // from the first dump, and CH2 is byte for byte as before.
    EXPECT_EQ(ReadAll(file),
              QByteArray("[CH1Comms]\r\nAddress=12\r\nProtocol=3\r\n"
                         "[CH1ProtocolHistory]\r\nLastTCP=(127.0.0.5)\r\nLastQRRTU=12\r\nLastANSI=\r\n"
                         "LastPX41Mon=\r\nLastQRNet=\r\n"
                         "[CH2Comms]\r\nAddress=3\r\nProtocol=3\r\n"
                         "[CH2ProtocolHistory]\r\nLastTCP=\r\nLastQRRTU=3\r\nLastANSI=\r\n"
                         "LastPX41Mon=\r\nLastQRNet=\r\n"));

    AddressEntry loaded;
    ASSERT_TRUE(AddressBook::LoadAddress(file, "CH1", loaded));
    AddressEntry expected = Entry("12", 3);
    // Only non-empty history keys reach the map: LastTCP gives 4 and LastQRRTU gives 3, while the
    // empty ANSI, PX41Mon and QRNet keys give no entries.
    expected.history = {{4, "(127.0.0.5)"}, {3, "12"}};
    EXPECT_EQ(loaded, expected);
}

TEST(AddressBook, HistoryFollowsTheProtocolAndCanBeLeftAlone)
{
    const QString file = FreshFile();
    // The simulated protocol has no history key: the others keep what the file holds.
    ASSERT_TRUE(AddressBook::SaveAddress(file, "CH4", Entry("(127.0.0.9)", 4)));
    ASSERT_TRUE(AddressBook::SaveAddress(file, "CH4", Entry("5", 8)));
    // With keepHistory false the Comms keys change to "6" and 2, but no history key is written, so
    // the map keeps just the TCP entry.
    ASSERT_TRUE(AddressBook::SaveAddress(file, "CH4", Entry("6", 2), /*keepHistory=*/false));
    AddressEntry loaded;
    ASSERT_TRUE(AddressBook::LoadAddress(file, "CH4", loaded));
    EXPECT_EQ(loaded.address, "6");
    EXPECT_EQ(loaded.protocol, 2);
    EXPECT_EQ(loaded.history, (std::map<std::int32_t, QString>{{4, "(127.0.0.9)"}}));
    EXPECT_EQ(protocolHistoryKey(Protocol::Simulated), QString());
    EXPECT_EQ(protocolHistoryKey(Protocol::Px41Mon), "LastPX41Mon");
}

TEST(AddressBook, NothingStoredLeavesTheEntryUntouched)
{
    const QString file = FreshFile();
    AddressEntry entry = Entry("7", 3);
    // A failed load returns false and leaves the entry's address and protocol as the caller set
    // them, which the check below confirms after all three misses.
    EXPECT_FALSE(AddressBook::LoadAddress(file, "CH1", entry)); // no file
    ASSERT_TRUE(AddressBook::SaveAddress(file, "CH1", Entry("2", 8)));
    EXPECT_FALSE(AddressBook::LoadAddress(file, "CH3", entry));
    // Section names are matched whole: "CH" does not find the CH1Comms section saved just above.
    EXPECT_FALSE(AddressBook::LoadAddress(file, "CH", entry)); // not a prefix match
    EXPECT_EQ(entry, Entry("7", 3));
    // A stored address without a protocol keeps the caller's protocol.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A file written by hand with Address but no Protocol key: the load still succeeds and takes
    // the address.
    f.write("[CH5Comms]\r\nAddress=9\r\n");
    f.close();
    ASSERT_TRUE(AddressBook::LoadAddress(file, "CH5", entry));
    EXPECT_EQ(entry, Entry("9", 3));
}

TEST(AddressBook, UnwritableFileFails)
{
    // SaveAddress does not create missing folders, so a path inside one fails and returns false.
    EXPECT_FALSE(AddressBook::SaveAddress(testsupport::isolatedRoot() + "/no/such/folder/a.ini", "CH1",
                                          Entry("1", 8)));
}

TEST(NodeAddressRules, Table)
{
    using V = NodeAddressRules::Validity;
    struct Case
    {
        const char* text;
        std::int32_t protocol;
        V validity;
    };
    // Under protocol 4 an address is a parenthesised dotted quad with an optional port up to
    // 65535. Text that typing can still complete is Intermediate, for example an open bracket, an
    // empty octet or a port still being typed. Text that no further typing can mend is Invalid,
    // for example an octet of 256, a fifth octet or a second colon. Under protocol 3 the number
    // runs 1 to 247 without leading zeros, and 0 is Intermediate.
    const Case cases[] = {
        {"(192.168.1.5)", 4, V::Acceptable},
        {"(0.0.0.0)", 4, V::Acceptable},
        {"(192.168.1.", 4, V::Intermediate},
        {"(", 4, V::Intermediate},
        {"", 4, V::Intermediate},
        {"192.168.1.5", 4, V::Intermediate}, // Fixup adds the parentheses
        {"(192.168.1.256)", 4, V::Invalid},
        {"(1.2.3.4.5)", 4, V::Invalid},
        {"(1.2.3.4))", 4, V::Invalid},
        {"1.2.3.4)", 4, V::Invalid},
        {"(1.2.a.4)", 4, V::Invalid},
        {"(1..3.4)", 4, V::Intermediate},
        {"(1234.1.1.1)", 4, V::Invalid},
        {"(127.0.0.1:1502)", 4, V::Acceptable},
        {"(127.0.0.1:65535)", 4, V::Acceptable},
        {"(127.0.0.1:", 4, V::Intermediate},
        {"(127.0.0.1:15", 4, V::Intermediate},
        {"(127.0.0.1:)", 4, V::Intermediate},
        {"127.0.0.1:1502", 4, V::Intermediate},
        {"(127.0.0.1:0)", 4, V::Intermediate},
        {"(127.0.0.1:65536)", 4, V::Invalid},
        {"(127.0.0.1:123456", 4, V::Invalid},
        {"(127.0.0.1:15a", 4, V::Invalid},
        {"(127.0.0.1:15:2)", 4, V::Invalid},
        {"(127.0.:1502)", 4, V::Invalid},
        {"(127.0.0.1:1502)", 3, V::Invalid},
        {"1", 3, V::Acceptable},
        {"247", 3, V::Acceptable},
        {"248", 3, V::Invalid},
        {"0", 3, V::Intermediate},
        {"", 8, V::Intermediate},
        {"1a", 8, V::Invalid},
        {"0012", 3, V::Invalid},
        {"(1.2.3.4)", 3, V::Invalid},
        {"-1", 8, V::Invalid},
    };
    // Streaming the text and protocol names the failing row, since every row runs through one
    // EXPECT.
    for (const Case& c : cases)
        EXPECT_EQ(NodeAddressRules::Check(QString::fromLatin1(c.text), c.protocol), c.validity)
            << c.text << " under " << c.protocol;
    EXPECT_EQ(NodeAddressRules::Fixup(" 192.168.1.5 ", 4), "(192.168.1.5)");
    EXPECT_EQ(NodeAddressRules::Fixup("192.168.1.5:1502", 4), "(192.168.1.5:1502)");
    EXPECT_EQ(NodeAddressRules::Fixup("(192.168.1.5", 4), "(192.168.1.5");
    EXPECT_EQ(NodeAddressRules::Fixup("12 ", 3), "12");
}
