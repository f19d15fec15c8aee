/*
 * Tests the Modbus rules without a drive: ModbusRegisterRule's register mapping and value
 * encoding, how PlanModbusReads groups registers into requests, and the parsing of TCP and RTU
 * node addresses. It also covers how ModbusTransport fails before any link or after a single
 * connection attempt, and the simulator's command-line parser. Only the silent-drive test uses a
 * socket, against a local QTcpServer that accepts connections and never answers.
 */
#include "components/commsserver/modbus/modbustransports.h"
#include "drivesimoptions.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <numeric>

namespace {

// Other fields keep their defaults, including 16-bit access.
ObjectRecord parameterRecord(int menu, int parameter)
{
    ObjectRecord r;
    r.objectType = 1;
    r.menu = menu;
    r.parameter = parameter;
    return r;
}

// count consecutive registers from first, e.g. (499, 12) gives 499 to 510.
std::vector<int> registersFrom(int first, int count)
{
    std::vector<int> regs(std::size_t(count), 0);
    std::iota(regs.begin(), regs.end(), first);
    return regs;
}

} // namespace

// Traces register = menu * 100 + parameter + offset, with -1 for no register: 5.3 at offset -1 is
// 502, and 10.40 at offset 16383 is 1040 + 16383 = 17423.
TEST(ModbusRegisterRule, MapsMenuAndParameterToTheRegisterSpace)
{
    struct Case
    {
        int menu, parameter, offset;
        bool access32;
        int expected;
    };
    // Edge cases: 0.0 at offset -1 would fall below 0; at offset 0, 655.35 is 65535, the top
    // register, and 655.36 is past it; with access32, 655.35 would need a second register past
    // 65535, while 655.34 fits; a negative menu or parameter gives -1, and 21474836.47 comes to
    // 2147483647, far past 65535.
    const Case cases[] = {
        {5, 3, -1, false, 502},  {1, 21, -1, false, 120},    {0, 1, -1, false, 0},
        {0, 0, -1, false, -1},   {655, 35, 0, false, 65535}, {655, 36, 0, false, -1},
        {655, 35, 0, true, -1},  {655, 34, 0, true, 65534},  {10, 40, 16383, false, 17423},
        {-1, 50, -1, false, -1}, {5, -3, 100, false, -1},    {21474836, 47, 0, false, -1},
    };
    for (const Case& c : cases) {
        const ModbusRegisterRule rule{c.offset, c.access32};
        EXPECT_EQ(rule.registerOf(c.menu, c.parameter), c.expected)
            << c.menu << "." << c.parameter << " offset " << c.offset << " access32 " << c.access32;
    }
}

TEST(ModbusRegisterRule, EncodesAndDecodesInEitherWordOrder)
{
    // Arguments are the register offset, access32 and, optionally, low word first.
    const ModbusRegisterRule narrow{-1, false};
    const ModbusRegisterRule wide{-1, true};
    const ModbusRegisterRule lowFirst{-1, true, true};
    const std::array<quint16, 1> minusOne{0xFFFF};
    const std::array<quint16, 1> max16{0x7FFF};
    const std::array<quint16, 2> minusTwo{0xFFFF, 0xFFFE};
    const std::array<quint16, 2> words{0x0001, 0x0002};
    // A 16-bit register decodes as signed: 0xFFFF is -1.
    EXPECT_EQ(narrow.decode(minusOne), -1);
    EXPECT_EQ(narrow.decode(max16), 32767);
    EXPECT_EQ(wide.decode(minusTwo), -2);
    // High word first, 0x0001 then 0x0002 make 0x00010002 = 65538; low word first, the same words
    // make 0x00020001.
    EXPECT_EQ(wide.decode(words), 65538);
    EXPECT_EQ(lowFirst.decode(words), 0x00020001);
    EXPECT_EQ(lowFirst.decode(std::array<quint16, 2>{0xFFFE, 0xFFFF}), -2);

    // 16-bit registers saturate rather than wrap to the wrong sign; 32-bit values round trip.
    EXPECT_EQ(narrow.encode(40000), std::vector<quint16>{0x7FFF});
    // Out-of-range values clamp to the int16 limits 0x7FFF and 0x8000.
    EXPECT_EQ(narrow.encode(-40000), std::vector<quint16>{0x8000});
    EXPECT_EQ(wide.encode(65538), (std::vector<quint16>{0x0001, 0x0002}));
    EXPECT_EQ(lowFirst.encode(65538), (std::vector<quint16>{0x0002, 0x0001}));
    // The round trips include the int32 minimum, whose words are 0x8000 and 0x0000.
    for (const ModbusRegisterRule& rule : {wide, lowFirst}) {
        for (std::int32_t v : {0, -1, 123456789, std::numeric_limits<std::int32_t>::min()})
            EXPECT_EQ(rule.decode(rule.encode(v)), v) << v;
    }
}

TEST(ModbusRegisterRule, ExampleShowsTheRuleOnOneParameter)
{
    struct Case
    {
        ModbusRegisterRule rule;
        const char* text;
    };
    // Offset -600 puts 5.3 at 503 - 600, below zero, hence no register.
    const Case cases[] = {
        {{-1, false}, "#05.003 reads holding register 502"},
        {{0, false}, "#05.003 reads holding register 503"},
        {{1000, false}, "#05.003 reads holding register 1503"},
        {{-1, true}, "#05.003 reads holding registers 502 and 503, high word first"},
        {{-1, true, true}, "#05.003 reads holding registers 502 and 503, low word first"},
        {{-600, false}, "#05.003 has no holding register with this offset"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.rule.example(), QString::fromLatin1(c.text));
}

TEST(PlanModbusReads, TwelveContiguousRegistersTakeOneRequest)
{
    // Given out of order, as a comms loop may hold them.
    std::vector<int> regs = registersFrom(499, 12);
    // The list is now out of order; the plan must still give one batch from 499 covering all 12
    // input positions.
    std::swap(regs[0], regs[7]);
    // The second argument is registers per object: 1 for 16-bit access, 2 for 32-bit.
    const auto batches = PlanModbusReads(regs, 1);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].start, 499);
    EXPECT_EQ(batches[0].count, 12);
    EXPECT_EQ(batches[0].items.size(), 12u);
}

TEST(PlanModbusReads, SplitsAtGapsAndAtTheRequestLimit)
{
    struct Case
    {
        const char* what;
        std::vector<int> registers;
        int width;
        std::vector<std::pair<int, int>> expected; // start, count
    };
    std::vector<int> twoRuns = registersFrom(120, 8);
    const std::vector<int> second = registersFrom(2000, 4);
    twoRuns.insert(twoRuns.end(), second.begin(), second.end());
    // Traces: 130 single registers split 125 + 5 at the request limit; at width 2, 70 objects
    // split at 62 (124 words); 7, 7, 8 reads 7 once in a batch of 2; -1 entries make no batch.
    const Case cases[] = {
        {"gap", twoRuns, 1, {{120, 8}, {2000, 4}}},
        {"one missing in the middle", {1, 2, 4, 5}, 1, {{1, 2}, {4, 2}}},
        {"16-bit limit", registersFrom(0, 130), 1, {{0, 125}, {125, 5}}},
        {"32-bit limit", registersFrom(0, 70), 2, {{0, 62}, {62, 8}}},
        {"repeated register read once", {7, 7, 8}, 1, {{7, 2}}},
        {"no register", {-1, -1}, 1, {}},
    };
    for (const Case& c : cases) {
        const auto batches = PlanModbusReads(c.registers, c.width);
        std::vector<std::pair<int, int>> got;
        std::size_t items = 0;
        // Items are input indices; each must fall inside its batch, and every entry with a
        // register, duplicates included, must appear once across the batches.
        for (const auto& b : batches) {
            got.emplace_back(b.start, b.count);
            items += b.items.size();
            for (std::size_t i : b.items) {
                EXPECT_GE(c.registers[i], b.start) << c.what;
                EXPECT_LT(c.registers[i], b.start + b.count) << c.what;
            }
        }
        EXPECT_EQ(got, c.expected) << c.what;
        EXPECT_EQ(items, std::size_t(std::count_if(c.registers.begin(), c.registers.end(),
                                                   [](int r) { return r >= 0; })))
            << c.what;
    }
}

TEST(PlanModbusReads, RegistersKnownMissingAreReadAlone)
{
    // Register 502, known to be missing, gets a batch of its own, so 500 to 504 becomes 500-501,
    // 502 and 503-504.
    const auto batches = PlanModbusReads(registersFrom(500, 5), 1, {502});
    std::vector<std::pair<int, int>> got;
    for (const auto& b : batches)
        got.emplace_back(b.start, b.count);
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{500, 2}, {502, 1}, {503, 2}}));
}

TEST(ModbusNodeAddress, TcpTakesADottedQuadInParenthesesWithAnOptionalPort)
{
    struct Case
    {
        const char* text;
        const char* host;
        int port;
    };
    // Accepted: a parenthesised dotted quad with an optional port from 1 to 65535; port 0 means
    // none was given.
    const Case good[] = {
        {"(127.0.0.2)", "127.0.0.2", 0},         {"(192.168.1.100)", "192.168.1.100", 0},
        {"(127.0.0.1:1502)", "127.0.0.1", 1502}, {"(10.0.0.1:1)", "10.0.0.1", 1},
        {"(10.0.0.1:65535)", "10.0.0.1", 65535},
    };
    for (const Case& c : good) {
        const auto node = ParseModbusTcpNode(QString::fromLatin1(c.text));
        ASSERT_TRUE(node.has_value()) << c.text;
        EXPECT_EQ(node->address, QHostAddress(QString::fromLatin1(c.host))) << c.text;
        EXPECT_EQ(node->port, c.port) << c.text;
    }
    // Rejected: missing parentheses, short, long or out-of-range quads, spaces, IPv6, signs, and
    // an empty, zero, oversized or doubled port.
    for (const char* bad :
         {"", "1", "127.0.0.2", "(127.0.0.2", "(127.1)", "(256.0.0.1)", "(1.2.3.4.5)", "( 127.0.0.2)",
          "(::1)", "(a.b.c.d)", "(+1.2.3.4)", "(127.0.0.1:)", "(127.0.0.1:0)", "(127.0.0.1:65536)",
          "(127.0.0.1:+15)", "(127.0.0.1:1502:1)", "(127.0.0.1:123456)", "(127.0.0.1 :1502)", "(:1502)"})
        EXPECT_FALSE(ParseModbusTcpNode(QString::fromLatin1(bad)).has_value()) << bad;
}

TEST(ModbusNodeAddress, RtuTakesNodeNumbersOneTo247)
{
    // Only 1 to 247 in plain digits; anything else, leading zeros, signs and spaces included,
    // gives 0.
    EXPECT_EQ(ParseModbusRtuNode("1"), 1);
    EXPECT_EQ(ParseModbusRtuNode("247"), 247);
    for (const char* bad : {"", "0", "248", "-1", "+1", " 1", "1a", "(1)", "0001"})
        EXPECT_EQ(ParseModbusRtuNode(bad), 0) << bad;
}

// Requests the transport settles before touching any link: none may open a connection.
TEST(ModbusTransport, RefusesWithoutConnecting)
{
    qputenv("VARNESK_LOOPBACK_ONLY", "1");
    CommsSettings settings;
    settings.protocol = protocolId(Protocol::TcpIp);
    settings.tcpPort = 1502;
    ModbusTransport tcp(ModbusTransport::Kind::Tcp, settings);

    struct Case
    {
        const char* node;
        ObjectRecord record;
        std::int32_t expected;
    };
    ObjectRecord variable = parameterRecord(5, 3);
    variable.objectType = 2;
    // With VARNESK_LOOPBACK_ONLY set, non-loopback nodes give CommsFailure, malformed addresses or
    // port 0 give BadNodeAddress, and object type 2 or 0.0, which has no register, gives
    // ParameterDoesNotExist.
    const Case cases[] = {
        {"(10.1.2.3)", parameterRecord(5, 3), toCode(CommsResult::CommsFailure)},
        {"(192.168.0.1)", parameterRecord(5, 3), toCode(CommsResult::CommsFailure)},
        {"(10.1.2.3:1502)", parameterRecord(5, 3), toCode(CommsResult::CommsFailure)},
        {"(127.0.0.2:0)", parameterRecord(5, 3), toCode(CommsResult::BadNodeAddress)},
        {"1", parameterRecord(5, 3), toCode(CommsResult::BadNodeAddress)},
        {"(127.0.0.2", parameterRecord(5, 3), toCode(CommsResult::BadNodeAddress)},
        {"(127.0.0.2)", variable, toCode(CommsResult::ParameterDoesNotExist)},
        {"(127.0.0.2)", parameterRecord(0, 0), toCode(CommsResult::ParameterDoesNotExist)},
    };
    for (const Case& c : cases) {
        ObjectRecord record = c.record;
        std::int32_t status = 99;
        // One-element spans; status starts at 99 so a slot left unset is visible.
        tcp.read(c.node, std::span(&record, 1), std::span(&status, 1));
        EXPECT_EQ(status, c.expected) << c.node;
        EXPECT_EQ(tcp.write(c.node, c.record), c.expected) << c.node;
    }
    // Under the default 16-bit rule 40000 does not fit a register, and the write is refused as
    // ValueRejected rather than clamped as encode does.
    ObjectRecord tooBig = parameterRecord(1, 21);
    tooBig.rawValue = 40000;
    EXPECT_EQ(tcp.write("(127.0.0.2)", tooBig), toCode(CommsResult::ValueRejected));
    // No case reached a link.
    EXPECT_EQ(tcp.connectionAttempts(), 0);
    EXPECT_EQ(tcp.requestsSent(), 0);
}

TEST(ModbusTransport, ADeadLinkFailsAtOnceUntilItsRetryIsDue)
{
    QTemporaryDir dir;
    CommsSettings settings;
    settings.protocol = protocolId(Protocol::QrRtu);
    // A path inside a fresh temporary folder, so the device cannot exist.
    settings.device = dir.filePath("no-such-serial-device");
    ModbusTransport rtu(ModbusTransport::Kind::Rtu, settings);
    std::array<ObjectRecord, 2> records{parameterRecord(1, 21), parameterRecord(1, 22)};
    std::array<std::int32_t, 2> status{};

    // The failed open counts as one attempt and records DeviceMissing with the device path; detail
    // is compared with itself because its text is not fixed.
    rtu.read("1", records, status);
    constexpr auto missing = toCode(CommsResult::SerialDeviceMissing);
    EXPECT_EQ(status, (std::array<std::int32_t, 2>{missing, missing}));
    EXPECT_EQ(rtu.connectionAttempts(), 1);
    EXPECT_EQ(rtu.linkProblem(),
              (LinkProblem{LinkProblem::Kind::DeviceMissing, settings.device, rtu.linkProblem().detail}));
    // Within the retry interval the device is not tried again, for any node.
    rtu.read("2", records, status);
    EXPECT_EQ(rtu.write("1", records[0]), missing);
    EXPECT_EQ(status[1], missing);
    EXPECT_EQ(rtu.connectionAttempts(), 1);
}

// A drive that takes the connection but never answers: one request per read, no retries
// that would hold the comms loop for several timeouts, then the link is left alone.
TEST(ModbusTransport, ASilentTcpDriveTimesOutOnceAndIsLeftAlone)
{
    qputenv("VARNESK_LOOPBACK_ONLY", "1");
    // Collects whatever arrives and never replies.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress("127.0.0.2"), 0));
    QByteArray received;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        QTcpSocket* socket = silent.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead,
                         [&received, socket] { received += socket->readAll(); });
    });

    CommsSettings settings;
    settings.protocol = protocolId(Protocol::TcpIp);
    settings.tcpPort = silent.serverPort();
    settings.timeoutMs = 100;
    ModbusTransport tcp(ModbusTransport::Kind::Tcp, settings);
    std::array<ObjectRecord, 2> records{parameterRecord(1, 21), parameterRecord(1, 22)};
    std::array<std::int32_t, 2> status{};

    tcp.read("(127.0.0.2)", records, status);
    EXPECT_EQ(status, (std::array<std::int32_t, 2>{toCode(CommsResult::CommsFailure),
                                                   toCode(CommsResult::CommsFailure)}));
    // Both records, registers 120 and 121, went in one request, with no retry after the timeout.
    EXPECT_EQ(received.size(), 12); // one read request: 7-byte header, 5-byte PDU
    // The second read fails without sending anything, so requests and connection attempts stay at
    // 1.
    tcp.read("(127.0.0.2)", records, status);
    EXPECT_EQ(status[0], toCode(CommsResult::CommsFailure));
    EXPECT_EQ(tcp.requestsSent(), 1);
    EXPECT_EQ(tcp.connectionAttempts(), 1);
}

TEST(DriveSimOptions, ReadsTheCommandLine)
{
    const DriveSimOptions defaults = ParseDriveSimOptions({"varnesk-drivesim"});
    EXPECT_TRUE(defaults.error.isEmpty());
    EXPECT_TRUE(defaults.tcp);
    EXPECT_EQ(defaults.host, QHostAddress("127.0.0.1"));
    EXPECT_EQ(defaults.port, 1502);
    EXPECT_TRUE(defaults.device.isEmpty());

    // --rtu turns TCP off.
    const DriveSimOptions rtuOnly =
        ParseDriveSimOptions({"varnesk-drivesim", "--rtu", "/dev/pts/9", "--baud", "115200", "--node", "7",
                              "--access32", "--register-offset", "0"});
    EXPECT_TRUE(rtuOnly.error.isEmpty()) << rtuOnly.error.toStdString();
    EXPECT_FALSE(rtuOnly.tcp);
    EXPECT_EQ(rtuOnly.device, "/dev/pts/9");
    EXPECT_EQ(rtuOnly.baud, 115200);
    EXPECT_EQ(rtuOnly.node, 7);
    EXPECT_TRUE(rtuOnly.rule.access32);
    EXPECT_EQ(rtuOnly.rule.registerOffset, 0);

    const DriveSimOptions tcp = ParseDriveSimOptions({"varnesk-drivesim", "--tcp", "127.0.0.2:15020"});
    EXPECT_EQ(tcp.host, QHostAddress("127.0.0.2"));
    EXPECT_EQ(tcp.port, 15020);

    EXPECT_EQ(ParseDriveSimOptions({"x", "--tcp", "192.168.1.5:502"}).error,
              "only loopback addresses (127.0.0.0/8) are served");
    EXPECT_EQ(ParseDriveSimOptions({"x", "--tcp", "0.0.0.0:502"}).error,
              "only loopback addresses (127.0.0.0/8) are served");
    // A missing port, a port over 65535, a node outside 1 to 247, an unknown parity, --baud
    // without a value and an unknown option each set an error.
    for (const QStringList& bad :
         {QStringList{"x", "--tcp", "127.0.0.1"}, QStringList{"x", "--tcp", "127.0.0.1:70000"},
          QStringList{"x", "--node", "0"}, QStringList{"x", "--node", "248"},
          QStringList{"x", "--parity", "mark"}, QStringList{"x", "--baud"}, QStringList{"x", "--frobnicate"}})
        EXPECT_FALSE(ParseDriveSimOptions(bad).error.isEmpty()) << bad.join(' ').toStdString();
}
