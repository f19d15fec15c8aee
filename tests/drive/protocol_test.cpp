// Round trips of the drive vocabulary: every text form read back gives what was written.
#include "drive/addresskey.h"
#include "drive/ipnode.h"
#include "drive/paramnumber.h"
#include "drive/protocol.h"

#include <gtest/gtest.h>

#include <set>

// Each protocol's number, short name, settings key and default node are checked in both directions
// against one table.
TEST(Protocols, NumberNameHistoryKeyAndDefaultNode)
{
    struct Case
    {
        Protocol protocol;
        std::int32_t id;
        const char* shortName;
        const char* historyKey;
        const char* defaultNode;
    };
    const Case cases[] = {
        {Protocol::Ansi, 1, "protocol 1", "LastANSI", "1"},
        {Protocol::QrNet, 2, "protocol 2", "LastQRNet", "1"},
        {Protocol::QrRtu, 3, "Modbus RTU", "LastQRRTU", "1"},
        {Protocol::TcpIp, 4, "Modbus TCP", "LastTCP", kDefaultIpNodeAddress},
        {Protocol::Px41Mon, 5, "protocol 5", "LastPX41Mon", "1"},
        {Protocol::Simulated, 8, "the simulated drives", "", "1"},
    };
    // Collects the history keys so the test can check that no two protocols share one.
    std::set<QString> keys;
    for (const Case& c : cases) {
        EXPECT_EQ(protocolId(c.protocol), c.id);
        // protocolFromId is the inverse of protocolId for every listed protocol.
        EXPECT_EQ(protocolFromId(c.id), std::optional<Protocol>(c.protocol)) << c.id;
        // The enum value also compares equal to its plain number.
        EXPECT_TRUE(c.id == c.protocol);
        EXPECT_EQ(protocolShortName(c.protocol), QString::fromLatin1(c.shortName));
        const QString key = protocolHistoryKey(c.protocol);
        EXPECT_EQ(key, QString::fromLatin1(c.historyKey));
        // The simulated protocol has no history key, so its empty key is left out of the
        // uniqueness check.
        if (!key.isEmpty()) {
            EXPECT_TRUE(keys.insert(key).second) << "two protocols share " << key.toStdString();
        }
        EXPECT_EQ(defaultNodeAddress(c.protocol), QString::fromLatin1(c.defaultNode));
    }
    // The default protocol is number 8, the simulated drives.
    EXPECT_EQ(protocolId(kDefaultProtocol), 8);
    // The default IP node is itself an address the IP parser accepts.
    EXPECT_TRUE(ParseIpNodeAddress(defaultNodeAddress(Protocol::TcpIp)).has_value());
}

TEST(Protocols, NumbersOfNoProtocol)
{
    // These are numbers that belong to no protocol: zero, gaps in the numbering, negative numbers
    // and a large value. For each, protocolOr returns the given fallback.
    for (std::int32_t id : {0, 6, 7, 9, -1, 1315}) {
        EXPECT_FALSE(protocolFromId(id).has_value()) << id;
        EXPECT_EQ(protocolOr(id, Protocol::QrRtu), Protocol::QrRtu) << id;
    }
}

TEST(IpNodes, AddressesReadBackAsWritten)
{
    struct Case
    {
        const char* text;
        bool valid;
        const char* host;
        int port;
    };
    // A node needs the parentheses and exactly four octets, each up to 255. The port is optional
    // but, when given, must be 1 to 65535; ":0" is rejected.
    const Case cases[] = {
        {"(127.0.0.2)", true, "127.0.0.2", 0},
        {"(10.1.200.255:1502)", true, "10.1.200.255", 1502},
        {"(1.2.3.4:65535)", true, "1.2.3.4", 65535},
        {"(1.2.3.4:65536)", false, "", 0},
        {"(1.2.3.4:0)", false, "", 0},
        {"(1.2.3.256)", false, "", 0},
        {"(1.2.3)", false, "", 0},
        {"1.2.3.4", false, "", 0},
        {"(1.2.3.4", false, "", 0},
        {"", false, "", 0},
    };
    for (const Case& c : cases) {
        const std::optional<IpNodeAddress> node = ParseIpNodeAddress(QString::fromLatin1(c.text));
        ASSERT_EQ(node.has_value(), c.valid) << c.text;
        if (!node)
            continue;
        EXPECT_EQ(node->host, QString::fromLatin1(c.host)) << c.text;
        EXPECT_EQ(node->port, c.port) << c.text;
        // Port 0 means no port was written, so the text is rebuilt without one. Every valid case
        // must then match its input exactly.
        const QString written = node->port ? QStringLiteral("(%1:%2)").arg(node->host).arg(node->port)
                                           : QStringLiteral("(%1)").arg(node->host);
        EXPECT_EQ(written, QString::fromLatin1(c.text));
    }
}

TEST(ParameterTexts, TypedAddressAndLabelRoundTrip)
{
    // What a user types, the address it stands for, and the channel label shown for it;
    // the label read back is the same address again.
    struct Case
    {
        const char* typed;
        ParamAddress address;
        const char* label;
    };
    const Case cases[] = {
        {"#05.003", {5, 3, 0}, "#05.003"},        {"5.3", {5, 3, 0}, "#05.003"},
        {"#10.040.3", {10, 40, 3}, "#10.040.03"}, {"#99.999.32", {99, 999, 32}, "#99.999.32"},
        {"#0.0", {0, 0, 0}, "#00.000"},
    };
    // Each typed text is parsed, formatted as a channel label, and parsed again to the same
    // address. For example, "5.3" parses as 5, 3 and is shown as "#05.003".
    for (const Case& c : cases) {
        ParamAddress typed;
        ASSERT_TRUE(ParamNumber::Parse(QString::fromLatin1(c.typed), true, typed)) << c.typed;
        EXPECT_EQ(typed.menu, c.address.menu) << c.typed;
        EXPECT_EQ(typed.parameter, c.address.parameter) << c.typed;
        EXPECT_EQ(typed.bit, c.address.bit) << c.typed;
        const QString label = ParamNumber::ChannelLabel(typed.menu, typed.parameter, typed.bit);
        EXPECT_EQ(label, QString::fromLatin1(c.label));
        ParamAddress back;
        ASSERT_TRUE(ParamNumber::Parse(label, true, back)) << c.label;
        EXPECT_EQ(back.menu, typed.menu);
        EXPECT_EQ(back.parameter, typed.parameter);
        EXPECT_EQ(back.bit, typed.bit);
    }
}

TEST(ParameterTexts, TreeLabelsOfEveryStyleReadBackToTheirAddress)
{
    struct Case
    {
        LabelStyle style;
        int menu;
        const char* letters;
        int parameter;
        const char* text; // what the label puts in the parameter box
        ParamAddress address;
    };
    const Case cases[] = {
        {LabelStyle::Current, 5, "", 3, "#05.003", {5, 3, 0}},
        {LabelStyle::Current, 27, "", 123, "#27.123", {27, 123, 0}},
        {LabelStyle::Legacy, 1, "", 5, "#01.05", {1, 5, 0}},
        {LabelStyle::Legacy, 12, "", 34, "#12.34", {12, 34, 0}},
        {LabelStyle::Letter, 1, "B", 5, "B05", {1, 5, 0}},
        {LabelStyle::Letter, 27, "AB", 123, "AB123", {27, 123, 0}},
    };
    // Builds a tree label, reads its parameter text back, converts any letter form, and parses it
    // to the original menu and parameter.
    for (const Case& c : cases) {
        const QString label = ParamNumber::ParameterLabel(c.style, c.menu, QString::fromLatin1(c.letters),
                                                          c.parameter, "Speed");
        const ParamNumber::LabelReading reading = ParamNumber::ReadLabel(c.style, label);
        ASSERT_TRUE(reading.isParameter) << label.toStdString();
        EXPECT_EQ(reading.parameterText, QString::fromLatin1(c.text));
        EXPECT_EQ(reading.description, QStringLiteral("Speed"));
        ParamAddress back;
        // The conversion is needed for Letter style, since Parse rejects "B05" and "AB123" as
        // typed.
        const QString parsed = ParamNumber::ConvertLetterForm(reading.parameterText).text;
        ASSERT_TRUE(ParamNumber::Parse(parsed, true, back)) << parsed.toStdString();
        EXPECT_EQ(back.menu, c.address.menu) << label.toStdString();
        EXPECT_EQ(back.parameter, c.address.parameter) << label.toStdString();
    }
}

TEST(AddressKeys, OneKeyPerChannelNumber)
{
    // The key is "CH" followed by the channel number with no padding.
    EXPECT_EQ(channelAddressKey(1), QStringLiteral("CH1"));
    EXPECT_EQ(channelAddressKey(8), QStringLiteral("CH8"));
}
