// The Modbus transports live in a module of their own, so that a program speaking only to
// simulated drives never maps Qt's network and serial bus libraries.
#include "components/commsserver/commsserver.h"
#include "components/commsserver/transport.h"
#include "platform/clock.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

bool Mapped(const char* library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

CommsSettings WithProtocol(std::int32_t protocol)
{
    CommsSettings settings;
    settings.protocol = protocol;
    return settings;
}

} // namespace

TEST(TransportModules, ModbusLibrariesArriveWithTheFirstModbusTransport)
{
    ASSERT_NE(CreateTransport(WithProtocol(protocolId(Protocol::Simulated)), Clock::system()), nullptr);
    EXPECT_FALSE(Mapped("libQt6SerialBus"));
    EXPECT_NE(CreateTransport(WithProtocol(protocolId(Protocol::TcpIp)), Clock::system()), nullptr);
    EXPECT_NE(CreateTransport(WithProtocol(protocolId(Protocol::QrRtu)), Clock::system()), nullptr);
    EXPECT_TRUE(Mapped("libQt6SerialBus"));
}

TEST(TransportModules, ModbusWithoutItsModuleIsNotSpokenHere)
{
    QTemporaryDir empty;
    qputenv("VARNESK_PLUGIN_DIR", QFile::encodeName(empty.path()));
    EXPECT_EQ(CreateTransport(WithProtocol(protocolId(Protocol::TcpIp)), Clock::system()), nullptr);
    EXPECT_NE(CreateTransport(WithProtocol(protocolId(Protocol::Simulated)), Clock::system()), nullptr);
}
