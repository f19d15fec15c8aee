#pragma once

#include "../transport.h"
#include "simdrives.h"

#include <memory>
#include <optional>

// The transport of the simulated protocol: node addresses are node numbers "1".."247"
// answered by SimDrives. An address in parentheses (an IP node) is no simulated drive.
class SimTransport : public Transport
{
public:
    explicit SimTransport(std::shared_ptr<SimDrives> drives);

    void read(const QString& nodeAddress, std::span<ObjectRecord> records,
              std::span<std::int32_t> status) override;
    std::int32_t write(const QString& nodeAddress, const ObjectRecord& record) override;
    void prepare(const QString& nodeAddress) override;

    SimDrives& drives() { return *m_drives; }

    // The node number of an address, or the error code to give for it: -172 for an
    // address in parentheses or a number outside 1..247, -173 for text that is no number.
    static std::int32_t parseNode(const QString& nodeAddress, int& node);

private:
    std::shared_ptr<SimDrives> m_drives;
};
