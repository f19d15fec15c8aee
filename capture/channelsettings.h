#pragma once

#include <QString>

#include <cstdint>

// What a channel keeps in its settings section: the bound object and how its trace is shown.
// The keys that save and read each of them are in settingkeys.h.
struct ChannelSettings
{
    std::int32_t objectType = 1; // 1 drive parameter; 2 double, 3 integer, 4 single variable
    std::int32_t menu = 0;
    std::int32_t parameter = 0;
    std::int32_t arrayIndex = 0;
    std::int32_t bitNumber = 0;
    QString paramDesc;
    QString paramUnits;
    bool alphaMenu = false;
    QString nodeAddr = QStringLiteral("1");
    std::int32_t offset = 0;
    std::int32_t scaling = 1000; // thousandths
    bool enabled = false;
    std::uint32_t colour = 0x00FFFF; // 0x00BBGGRR
    QString applicationName;
    QString projectName;
    QString driveName;

    bool operator==(const ChannelSettings&) const = default;
};
