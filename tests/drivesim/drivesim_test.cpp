#include "drivesimfixture.h"

#include "components/commsserver/modbus/modbustransports.h"

#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Builds parameter records (object type 1) for menu.parameter pairs in the given order; the order
// matters because the tests index results by position.
std::vector<ObjectRecord> parameters(std::initializer_list<std::pair<int, int>> list)
{
    std::vector<ObjectRecord> records;
    for (auto [menu, parameter] : list) {
        ObjectRecord r;
        r.objectType = 1;
        r.menu = menu;
        r.parameter = parameter;
        r.decimals = 9; // must come back as the drive model's database gives them
        records.push_back(r);
    }
    return records;
}

// Menu 1's preset references hold value * 10 until written; menu 20 holds 0.
std::vector<ObjectRecord> presetsAndFreeParameters()
{
    // Twelve objects in two runs of neighbouring registers: under the default offset, 1.21 to 1.28
    // map to registers 120 to 127 and 20.1 to 20.4 map to 2000 to 2003 (menu * 100 + parameter -
    // 1).
    return parameters({{1, 21},
                       {1, 22},
                       {1, 23},
                       {1, 24},
                       {1, 25},
                       {1, 26},
                       {1, 27},
                       {1, 28},
                       {20, 1},
                       {20, 2},
                       {20, 3},
                       {20, 4}});
}

// status[i] always belongs to records[i].
struct ReadResult
{
    std::vector<ObjectRecord> records;
    std::vector<std::int32_t> status;

    // Both checks return true on an empty result; allOk is all(CommsResult::Ok) written out.
    bool allOk() const
    {
        return std::all_of(status.begin(), status.end(), [](std::int32_t s) { return s == CommsResult::Ok; });
    }
    bool all(std::int32_t code) const
    {
        return std::all_of(status.begin(), status.end(), [&](std::int32_t s) { return s == code; });
    }
};

// Takes the records by value so a caller's list can be reused across calls; every status slot
// starts at 12345 so that a slot read leaves untouched shows up as a mismatch rather than as a
// plausible result code.
ReadResult readAll(Transport& transport, const QString& node, std::vector<ObjectRecord> records)
{
    ReadResult result{std::move(records), {}};
    result.status.assign(result.records.size(), 12345);
    transport.read(node, result.records, result.status);
    return result;
}

class DriveSimTcp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set for every test in this fixture; as modbusrules_test checks, with it set, nodes
        // outside loopback fail without a connection.
        qputenv("VARNESK_LOOPBACK_ONLY", "1");
        // Not 127.0.0.1: the program replaces that node address by its default one.
        port = FreeTcpPort(QHostAddress("127.0.0.2"));
        // FreeTcpPort returns 0 when no port was found, so the test stops here rather than start
        // the simulator on port 0.
        ASSERT_NE(port, 0);
        settings.protocol = protocolId(Protocol::TcpIp);
        settings.tcpPort = port;
        // A short timeout keeps the failure cases quick.
        settings.timeoutMs = 300;
    }

    bool startSim(QStringList extra = {})
    {
        return sim.start(QStringList{"--tcp", QStringLiteral("127.0.0.2:%1").arg(port), "--verbose"} + extra);
    }

    // No port of its own, so the transport dials settings.tcpPort.
    const QString node = "(127.0.0.2)";
    int port = 0;
    CommsSettings settings;
    DriveSimProcess sim;
};

} // namespace

TEST_F(DriveSimTcp, ReadsEachContiguousRunInOneRequest)
{
    ASSERT_TRUE(startSim());
    ModbusTransport transport(ModbusTransport::Kind::Tcp, settings);

    const ReadResult r = readAll(transport, node, presetsAndFreeParameters());
    ASSERT_TRUE(r.allOk());
    const std::int32_t expected[] = {50, 100, 150, 200, 250, 300, 350, 400, 0, 0, 0, 0};
    for (std::size_t i = 0; i < r.records.size(); ++i) {
        EXPECT_EQ(r.records[i].rawValue, expected[i]) << i;
        // Requested with 9 decimals, menu 1 comes back with 1 and menu 20 with 0, so 50 here means
        // 5.0.
        EXPECT_EQ(r.records[i].decimals, i < 8 ? 1 : 0) << i;
    }
    // One request per run: registers 120 to 127 (8 words) and 2000 to 2003 (4 words).
    EXPECT_EQ(transport.requestsSent(), 2);
    // Simulator output arrives through the event loop, so the test waits for the lines before
    // comparing them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.countLines("read") >= 2; }, 5000));
    EXPECT_EQ(sim.lines().filter("read"),
              (QStringList{"read node 1 register 120 words 8", "read node 1 register 2000 words 4"}));
    EXPECT_EQ(transport.connectionAttempts(), 1);

    // Twelve objects on eight neighbouring registers (bit channels share their word's
    // register): one request.
    auto twelve = parameters({{1, 21}, {1, 22}, {1, 23}, {1, 24}, {1, 25}, {1, 26}, {1, 27}, {1, 28}});
    // Appends copies of twelve[1] to twelve[4] (1.22 to 1.25) with bit numbers 1 to 4, so records
    // 8 to 11 reuse registers 121 to 124 and the run stays 120 to 127; records[11] is the copy of
    // 1.25, hence 250.
    for (int bit : {1, 2, 3, 4}) {
        ObjectRecord r = twelve[std::size_t(bit)];
        r.bitNumber = bit;
        twelve.push_back(r);
    }
    const ReadResult shared = readAll(transport, node, twelve);
    ASSERT_TRUE(shared.allOk());
    EXPECT_EQ(shared.records[11].rawValue, 250); // whole values: the server applies the bit
    // requestsSent counts over the transport's life: the first read's 2 plus this one.
    EXPECT_EQ(transport.requestsSent(), 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.countLines("read") >= 3; }, 5000));
    // value(2) is the third read line, the one this read produced.
    EXPECT_EQ(sim.lines().filter("read").value(2), "read node 1 register 120 words 8");
}

TEST_F(DriveSimTcp, AMissingParameterFailsAloneAndIsThenReadApart)
{
    // #05.004 (register 503) answers "illegal data address", as on a drive without it.
    ASSERT_TRUE(startSim({"--exception", "2:503"}));
    ModbusTransport transport(ModbusTransport::Kind::Tcp, settings);
    // Registers 500 to 504; only index 3 (5.4, register 503) is refused.
    const auto records = parameters({{5, 1}, {5, 2}, {5, 3}, {5, 4}, {5, 5}});
    const std::vector<std::int32_t> expected{0, 0, 0, toCode(CommsResult::ParameterDoesNotExist), 0};

    EXPECT_EQ(readAll(transport, node, records).status, expected);
    // Taken after the first read so the count below covers the second read alone, however the
    // first read handled the failing run.
    const int afterFirst = transport.requestsSent();
    EXPECT_EQ(readAll(transport, node, records).status, expected);
    // 5.1-5.3 together, 5.4 alone, 5.5 alone: the run no longer fails as a whole.
    EXPECT_EQ(transport.requestsSent() - afterFirst, 3);
}

TEST_F(DriveSimTcp, WrittenValuesReadBack)
{
    ASSERT_TRUE(startSim());
    ModbusTransport transport(ModbusTransport::Kind::Tcp, settings);
    // parameters sets 9 decimals; this sets 1, the number menu 1 reads back with.
    ObjectRecord record = parameters({{1, 21}})[0];
    record.rawValue = -1234;
    record.decimals = 1;
    EXPECT_EQ(transport.write(node, record), toCode(CommsResult::Ok));
    const ReadResult r = readAll(transport, node, parameters({{1, 21}}));
    ASSERT_TRUE(r.allOk());
    EXPECT_EQ(r.records[0].rawValue, -1234);

    // Menu 99 has no parameter in the simulator, so the write reports ParameterDoesNotExist.
    ObjectRecord missing = parameters({{99, 1}})[0];
    EXPECT_EQ(transport.write(node, missing), toCode(CommsResult::ParameterDoesNotExist));
}

TEST_F(DriveSimTcp, ThirtyTwoBitAccessCarriesWideValuesInEitherWordOrder)
{
    // One round trip per word order; each pass starts a new simulator with the matching flags and
    // builds a transport from the matching settings.
    for (const bool lowFirst : {false, true}) {
        SCOPED_TRACE(lowFirst ? "low word first" : "high word first");
        ASSERT_TRUE(
            startSim(lowFirst ? QStringList{"--access32", "--low-word-first"} : QStringList{"--access32"}));
        settings.access32 = true;
        settings.lowWordFirst = lowFirst;
        ModbusTransport transport(ModbusTransport::Kind::Tcp, settings);
        // Counted after start, which clears the collected lines, so only this simulator's reads
        // are counted.
        const int readsBefore = sim.countLines("read node 1 register 2 words 4");
        // #00.003 takes 0 to 100.000: raw values beyond 16 bits.
        ObjectRecord record = parameters({{0, 3}})[0];
        // 100.000 with 3 decimals is raw 100000, wider than a 16-bit register.
        record.decimals = 3;
        // 65537 is 0x00010001, both words 1, while 100000 is 0x000186A0 with two different words.
        for (std::int32_t value : {100000, 65537}) {
            record.rawValue = value;
            EXPECT_EQ(transport.write(node, record), toCode(CommsResult::Ok));
            // 0.3 and 0.4 sit at registers 2 and 3, two words each: the "register 2 words 4" line
            // counted here.
            const ReadResult r = readAll(transport, node, parameters({{0, 3}, {0, 4}}));
            ASSERT_TRUE(r.allOk());
            EXPECT_EQ(r.records[0].rawValue, value);
            EXPECT_EQ(r.records[0].decimals, 3);
        }
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return sim.countLines("read node 1 register 2 words 4") >= readsBefore + 2; }, 5000));
        // Only the first simulator is killed, so the next pass can start another on the same port;
        // the low-word-first one stays up for the mixed-order check below.
        if (!lowFirst)
            sim.kill(); // Qt's Modbus server leaks a connection's record when ended with one open
    }
    // The words of 100000 (0x000186A0) in the other order than the drive's read as another value.
    ModbusTransport lowFirst(ModbusTransport::Kind::Tcp, settings);
    ObjectRecord record = parameters({{0, 3}})[0];
    record.decimals = 3;
    record.rawValue = 100000;
    ASSERT_EQ(lowFirst.write(node, record), toCode(CommsResult::Ok));
    settings.lowWordFirst = false;
    ModbusTransport highFirst(ModbusTransport::Kind::Tcp, settings);
    const ReadResult r = readAll(highFirst, node, parameters({{0, 3}}));
    ASSERT_TRUE(r.allOk());
    // Written low word first, 100000 is stored as 0x86A0 then 0x0001; read high word first, those
    // words make 0x86A00001, a negative signed 32-bit value.
    EXPECT_EQ(r.records[0].rawValue, std::int32_t(0x86A00001u));
}

TEST_F(DriveSimTcp, ANodeAddressMayNameItsPortAndTheUnitIdComesFromTheSettings)
{
    // A drive answering only unit 5, on a port the settings do not name.
    ASSERT_TRUE(startSim({"--node", "5"}));
    // The node address carries the simulator's port, while settings.tcpPort is moved to a
    // different free port just below.
    const QString withPort = QStringLiteral("(127.0.0.2:%1)").arg(port);
    settings.tcpPort = FreeTcpPort(QHostAddress("127.0.0.3"));
    settings.timeoutMs = 200;
    // Matches --node 5: the unit id comes from the settings, not from the node address.
    settings.tcpUnitId = 5;
    ModbusTransport transport(ModbusTransport::Kind::Tcp, settings);
    EXPECT_TRUE(readAll(transport, withPort, presetsAndFreeParameters()).allOk());
    // A default-constructed LinkProblem means no problem is recorded.
    EXPECT_EQ(transport.linkProblem(), LinkProblem{});

    // Unit 1, the default, is not that drive: the gateway-like silence is a missing answer.
    settings.tcpUnitId = 1;
    ModbusTransport unitOne(ModbusTransport::Kind::Tcp, settings);
    // The simulator stays silent for unit 1 rather than answering with an exception, so every
    // status is CommsFailure and the problem kind is NoAnswer.
    EXPECT_TRUE(readAll(unitOne, withPort, parameters({{1, 21}})).all(toCode(CommsResult::CommsFailure)));
    EXPECT_EQ(unitOne.linkProblem().kind, LinkProblem::Kind::NoAnswer);
    // where names the address and port actually dialled, here the port from the node address.
    EXPECT_EQ(unitOne.linkProblem().where, QStringLiteral("127.0.0.2:%1").arg(port));

    // Without a port of its own the address takes the settings' port, where nothing listens.
    ModbusTransport closed(ModbusTransport::Kind::Tcp, settings);
    EXPECT_TRUE(readAll(closed, node, parameters({{1, 21}})).all(toCode(CommsResult::CommsFailure)));
    EXPECT_EQ(closed.linkProblem().kind, LinkProblem::Kind::NotConnected);
    EXPECT_EQ(closed.linkProblem().where, QStringLiteral("127.0.0.2:%1").arg(settings.tcpPort));
    EXPECT_FALSE(closed.linkProblem().detail.isEmpty());
}

TEST_F(DriveSimTcp, ALostDriveFailsQuicklyAndRecoversWhenItReturns)
{
    ASSERT_TRUE(startSim());
    ModbusTransport transport(ModbusTransport::Kind::Tcp, settings);
    ASSERT_TRUE(readAll(transport, node, presetsAndFreeParameters()).allOk());

    sim.kill();
    EXPECT_TRUE(readAll(transport, node, presetsAndFreeParameters()).all(toCode(CommsResult::CommsFailure)));
    // Meanwhile the dead link is left alone rather than retried on every poll.
    const int attempts = transport.connectionAttempts();
    EXPECT_TRUE(readAll(transport, node, presetsAndFreeParameters()).all(toCode(CommsResult::CommsFailure)));
    ObjectRecord record = parameters({{1, 21}})[0];
    EXPECT_EQ(transport.write(node, record), toCode(CommsResult::CommsFailure));
    EXPECT_EQ(transport.connectionAttempts(), attempts);

    // Same port as before, and the transport is left as it was, so its own retry has to bring the
    // link back.
    ASSERT_TRUE(startSim());
    // Polls for up to 5 s because the transport reconnects only once its retry is due.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return readAll(transport, node, presetsAndFreeParameters()).allOk(); }, 5000));
}

TEST_F(DriveSimTcp, InterruptEndsTheSimulatorCleanly)
{
    ASSERT_TRUE(startSim());
    // The first printed line names the transport, address, port and node.
    EXPECT_EQ(sim.lines().value(0), QStringLiteral("listening on tcp 127.0.0.2:%1 node 1").arg(port));
    // interrupt goes through QProcess::terminate; 0 means a normal exit with code 0.
    EXPECT_EQ(sim.interrupt(), 0);
}

TEST(DriveSimRtu, ServesItsNodeThroughAPseudoTerminalAndRecovers)
{
    // The simulator takes end B and the transport end A; the cable's thread copies bytes between
    // them.
    PtyCable cable;
    ASSERT_TRUE(cable.ok());
    DriveSimProcess sim;
    // Kept so the simulator can be restarted with the same arguments after kill.
    const QStringList args{"--rtu", cable.endB(), "--baud", "115200", "--node", "3"};
    ASSERT_TRUE(sim.start(args));

    CommsSettings settings;
    settings.protocol = protocolId(Protocol::QrRtu);
    settings.device = cable.endA();
    settings.baud = 115200;
    settings.timeoutMs = 300;
    ModbusTransport transport(ModbusTransport::Kind::Rtu, settings);

    // An RTU node is a plain number, unlike the parenthesised TCP form.
    const ReadResult r = readAll(transport, "3", presetsAndFreeParameters());
    ASSERT_TRUE(r.allOk());
    // records[1] is 1.22.
    EXPECT_EQ(r.records[1].rawValue, 100);
    ObjectRecord record = parameters({{20, 2}})[0];
    record.rawValue = 777;
    record.decimals = 0;
    EXPECT_EQ(transport.write("3", record), toCode(CommsResult::Ok));
    EXPECT_EQ(readAll(transport, "3", parameters({{20, 2}})).records[0].rawValue, 777);
    EXPECT_EQ(readAll(transport, "3", parameters({{99, 1}})).status[0],
              toCode(CommsResult::ParameterDoesNotExist));

    // No drive answers node 4 on this line; node 3 goes on answering regardless.
    EXPECT_TRUE(readAll(transport, "4", presetsAndFreeParameters()).all(toCode(CommsResult::CommsFailure)));
    // Node 4's silence does not spoil the line: node 3 is read at once afterwards.
    EXPECT_TRUE(readAll(transport, "3", presetsAndFreeParameters()).allOk());

    sim.kill();
    EXPECT_TRUE(readAll(transport, "3", presetsAndFreeParameters()).all(toCode(CommsResult::CommsFailure)));
    // The killed simulator never closed end B, so its exclusive flag and stale bytes are cleared
    // before a new one opens it.
    cable.resetEndB();
    ASSERT_TRUE(sim.start(args));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return readAll(transport, "3", presetsAndFreeParameters()).allOk(); }, 5000));
    // End A stays open through the drive's death, so the transport never reopened the serial
    // device.
    EXPECT_EQ(transport.connectionAttempts(), 1);
}

// Each exception answer gets its own code: only a link that does not answer is a
// communications failure, and a refused group is read register by register.
TEST_F(DriveSimTcp, ExceptionAnswersGetTheirOwnCodesAndRefusedGroupsAreSplit)
{
    // Pairs the exception code passed to --exception with the status the transport must report.
    struct Case
    {
        const char* exception;
        std::int32_t code;
    };
    const Case cases[] = {{"1", toCode(CommsResult::ParameterDoesNotExist)},
                          {"2", toCode(CommsResult::ParameterDoesNotExist)},
                          {"3", toCode(CommsResult::ValueRejected)},
                          {"4", toCode(CommsResult::DeviceFailure)},
                          {"5", toCode(CommsResult::DriveBusy)},
                          {"6", toCode(CommsResult::DriveBusy)},
                          {"11", toCode(CommsResult::CommsFailure)},
                          {"8", toCode(CommsResult::RequestRefused)}};
    // A new simulator on a new port for each case; its destructor kills it when the pass ends.
    for (const Case& c : cases) {
        // #01.023 (register 122) answers the exception alone and in a group; #20.001
        // (register 2000) only in a group, as a drive that will not read across it.
        DriveSimProcess drive;
        // Shadows the fixture's port; settings.tcpPort is updated so this case's transport dials
        // this simulator.
        const int port = FreeTcpPort(QHostAddress(QStringLiteral("127.0.0.2")));
        settings.tcpPort = port;
        ASSERT_TRUE(drive.start({"--tcp", QStringLiteral("127.0.0.2:%1").arg(port), "--exception",
                                 QStringLiteral("%1:122").arg(c.exception), "--exception",
                                 QStringLiteral("%1:2000:group").arg(c.exception)}))
            << c.exception;
        ModbusTransport transport(ModbusTransport::Kind::Tcp, settings);
        // Registers 121, 122, 123, 2000 and 2001: 122 is index 1, and the 2000 to 2001 run is
        // refused only when read as a group.
        const auto records = parameters({{1, 22}, {1, 23}, {1, 24}, {20, 1}, {20, 2}});
        const ReadResult r = readAll(transport, node, records);
        // Exception 11 maps to CommsFailure, so every record fails and the write check is skipped.
        if (c.code == CommsResult::CommsFailure) {
            EXPECT_TRUE(r.all(toCode(CommsResult::CommsFailure))) << c.exception;
            continue;
        }
        // Only index 1 carries the code; 2000 and 2001 succeed once the refused group is read
        // register by register.
        EXPECT_EQ(r.status, (std::vector<std::int32_t>{0, c.code, 0, 0, 0})) << c.exception;
        EXPECT_EQ(r.records[0].rawValue, 100) << c.exception;
        EXPECT_EQ(r.records[2].rawValue, 200) << c.exception;

        ObjectRecord write = parameters({{1, 23}})[0];
        write.decimals = 1;
        // A write to the refusing register gets the same code as the read.
        EXPECT_EQ(transport.write(node, write), c.code) << c.exception;
    }
}

// The drive refuses a value outside its database range with "illegal data value".
TEST_F(DriveSimTcp, AValueOutsideTheRangeIsRefused)
{
    ASSERT_TRUE(startSim({"--access32"}));
    settings.access32 = true;
    ModbusTransport transport(ModbusTransport::Kind::Tcp, settings);
    ObjectRecord record = parameters({{1, 21}})[0]; // -3000.0 to 3000.0
    record.decimals = 1;
    // With 1 decimal, 30001 is 3000.1, just past the range, while -30000 is -3000.0, the lower
    // bound, and is accepted.
    record.rawValue = 30001;
    EXPECT_EQ(transport.write(node, record), toCode(CommsResult::ValueRejected));
    record.rawValue = -30000;
    EXPECT_EQ(transport.write(node, record), toCode(CommsResult::Ok));
}
