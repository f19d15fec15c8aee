/*
 * Maps the generic transport calls onto a shared SimDrives. A node address becomes a node number;
 * object types 0 and 1 go to the parameter table and all other types to application variables.
 * Writes pass real values so the drive can apply its own decimal places.
 */
#include "simtransport.h"

#include <cmath>

SimTransport::SimTransport(std::shared_ptr<SimDrives> drives) : m_drives(std::move(drives)) {}

std::int32_t SimTransport::parseNode(const QString& nodeAddress, int& node)
{
    // Surrounding spaces are ignored. Text starting with "(" fails before parsing, "x" gives
    // BadNodeAddress, and "0" or "248" gives CommsFailure; node is set only on success.
    const QString text = nodeAddress.trimmed();
    if (text.startsWith(QLatin1Char('(')))
        return toCode(CommsResult::CommsFailure);
    bool ok = false;
    const int number = text.toInt(&ok);
    if (!ok)
        return toCode(CommsResult::BadNodeAddress);
    if (number < SimDrives::kFirstNode || number > SimDrives::kLastNode)
        return toCode(CommsResult::CommsFailure);
    node = number;
    return toCode(CommsResult::Ok);
}

void SimTransport::read(const QString& nodeAddress, std::span<ObjectRecord> records,
                        std::span<std::int32_t> status)
{
    int node = 0;
    const std::int32_t nodeCode = parseNode(nodeAddress, node);
    // status needs at least as many entries as records; a bad address gives every record the same
    // code.
    for (std::size_t i = 0; i < records.size(); ++i) {
        ObjectRecord& r = records[i];
        if (nodeCode != CommsResult::Ok) {
            status[i] = nodeCode;
            continue;
        }
        if (r.objectType == 0 || r.objectType == 1) {
            SimDrives::Value v;
            status[i] = m_drives->read(node, r.menu, r.parameter, v);
            if (status[i] != CommsResult::Ok)
                continue;
            if (r.objectType == 1) {
                r.rawValue = v.raw;
                r.decimals = v.decimals;
            } else {
                // Type 0 is shown like a parameter but carries its value as a real number.
                r.floatValue = v.raw / std::pow(10.0, v.decimals);
                r.decimals = 0;
            }
            continue;
        }
        double value = 0.0;
        status[i] = m_drives->readVariable(node, r.objectType, r.arrayIndex, value);
        if (status[i] != CommsResult::Ok)
            continue;
        if (ObjectRecord::isIntegerType(r.objectType)) {
            // Halves round away from zero: 2.5 reads as 3.
            r.rawValue = static_cast<std::int32_t>(std::lround(value));
            r.decimals = 0;
        } else {
            r.floatValue = value;
        }
    }
}

void SimTransport::prepare(const QString&)
{
    // The table is shared by every node, so the address is not used.
    m_drives->loadParameters();
}

std::int32_t SimTransport::write(const QString& nodeAddress, const ObjectRecord& record)
{
    int node = 0;
    if (const std::int32_t code = parseNode(nodeAddress, node); code != CommsResult::Ok)
        return code;
    if (record.objectType == 0 || record.objectType == 1) {
        // The caller's decimal places need not be the drive's: keep the real value.
        const double value =
            record.objectType == 1 ? record.rawValue / std::pow(10.0, record.decimals) : record.floatValue;
        return m_drives->writeScaled(node, record.menu, record.parameter, value);
    }
    const double value = ObjectRecord::isIntegerType(record.objectType)
                             ? record.rawValue / std::pow(10.0, record.decimals)
                             : record.floatValue;
    return m_drives->writeVariable(node, record.objectType, record.arrayIndex, value);
}
