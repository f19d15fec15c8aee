#pragma once

#include <QString>

#include <array>
#include <cstdint>

class IniText;

// The chart's appearance and timebase: sections "Chart Data", "Cursor Data" and
// "Timebase Data" of a scope's settings.
struct ChartData
{
    bool showGrid = true;
    bool autoscaleY = true;
    std::uint32_t gridColour = 0x006000;
    std::uint32_t backColour = 0x000000;
    std::int32_t graphFontSize = 8;
    QString graphFontName = QStringLiteral("MS Sans Serif");
    bool graphFontItalic = false;
    std::int32_t graphFontWeight = 400;
    QString yAxisLabel;
    std::int32_t yAxisMin = -20;
    std::int32_t yAxisMax = 20;
    std::int32_t sampleRate = 10;  // ms
    std::int32_t timePerDiv = 100; // ms; the X range is 10 divisions
    std::uint32_t cursor1Colour = 0xC800C8;
    std::uint32_t cursor2Colour = 0xFAC864;
    std::int32_t selectedChannel = 0;
    std::int32_t selectedDigiChannel = 0;
    std::int32_t trackingMode = 1;
    bool cursorsVisible = false;

    static constexpr int kDivisions = 10;
    // The sample rates a scope records at, in milliseconds.
    static constexpr std::array<std::int32_t, 13> kSampleRates{1,   5,   10,   50,   100,  150,  200,
                                                               250, 500, 1000, 2000, 5000, 10000};
    // Time per division from 0.01 s (what the box's two decimals show) to 60 s.
    static constexpr std::int32_t kMinTimePerDiv = 10;
    static constexpr std::int32_t kMaxTimePerDiv = 60000;
    std::int32_t xSpanMs() const { return kDivisions * timePerDiv; }

    // Writes "Chart Data", "Cursor Data" and "Timebase Data" in that order.
    void Save(IniText& file) const;
    bool operator==(const ChartData&) const = default;
};
