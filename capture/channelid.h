#pragma once

#include <QString>

#include <cassert>

// The channel counts of a scope: eight analog channels, then four digital ones.
inline constexpr int kAnalogChannelCount = 8;
inline constexpr int kDigitalChannelCount = 4;
inline constexpr int kScopeChannelCount = kAnalogChannelCount + kDigitalChannelCount;

// Which of a scope's twelve channels: analog 1..8 or digital 1..4, as the user counts
// them. Inside the program a channel is also known by its place among all twelve
// (0..7 analog, 8..11 digital) and by its index within its own set (0..7 or 0..3);
// the conversions live here so that the two kinds of index never mix.
class ChannelId
{
public:
    enum class Set
    {
        Analog,
        Digital
    };

    // Analog channel 1.
    constexpr ChannelId() = default;
    static constexpr ChannelId analog(int indexInSet) { return ChannelId(indexInSet); }
    static constexpr ChannelId digital(int indexInSet) { return ChannelId(kAnalogChannelCount + indexInSet); }
    static constexpr ChannelId inSet(Set set, int indexInSet)
    {
        return set == Set::Digital ? digital(indexInSet) : analog(indexInSet);
    }
    // From the place among all twelve channels (0..11).
    static constexpr ChannelId fromScopeIndex(int scopeIndex) { return ChannelId(scopeIndex); }
    static constexpr bool isValidScopeIndex(int scopeIndex)
    {
        return scopeIndex >= 0 && scopeIndex < kScopeChannelCount;
    }

    // 0..7 analog, 8..11 digital.
    constexpr int scopeIndex() const { return m_scopeIndex; }
    constexpr bool isDigital() const { return m_scopeIndex >= kAnalogChannelCount; }
    constexpr Set set() const { return isDigital() ? Set::Digital : Set::Analog; }
    // 0..7 or 0..3.
    constexpr int indexInSet() const
    {
        return isDigital() ? m_scopeIndex - kAnalogChannelCount : m_scopeIndex;
    }
    // 1..8 or 1..4, the number every user-visible text shows.
    constexpr int number() const { return indexInSet() + 1; }

    // "Channel 3" or "DigiChannel 2": the channel as the scope's texts name it.
    QString text() const
    {
        return (isDigital() ? QStringLiteral("DigiChannel %1") : QStringLiteral("Channel %1")).arg(number());
    }
    // "Channel 3 Settings": the channel's section in a scope's settings.
    QString settingsSection() const { return text() + QStringLiteral(" Settings"); }

    constexpr bool operator==(const ChannelId&) const = default;

    // Every channel of a scope in order, analog first.
    struct Range
    {
        struct Iterator
        {
            int at;
            constexpr ChannelId operator*() const { return ChannelId(at); }
            constexpr Iterator& operator++()
            {
                ++at;
                return *this;
            }
            constexpr bool operator!=(const Iterator& other) const { return at != other.at; }
        };
        int first;
        int last; // one past
        constexpr Iterator begin() const { return {first}; }
        constexpr Iterator end() const { return {last}; }
    };
    static constexpr Range all() { return {0, kScopeChannelCount}; }
    static constexpr Range analogs() { return {0, kAnalogChannelCount}; }
    static constexpr Range digitals() { return {kAnalogChannelCount, kScopeChannelCount}; }

private:
    constexpr explicit ChannelId(int scopeIndex) : m_scopeIndex(scopeIndex)
    {
        assert(isValidScopeIndex(scopeIndex));
    }
    int m_scopeIndex = 0;
};
