/*
 * Maps a drive parameter to its holding register and converts a parameter's value to and from
 * register words by the rule's access width and word order. example() builds the settings dialog's
 * line from registerOf.
 */
#include "registerrule.h"

#include <algorithm>
#include <limits>

int ModbusRegisterRule::registerOf(int menu, int parameter) const
{
    // The sum is taken in 64 bits so that a large menu cannot overflow int. last is the highest
    // start register whose width() words all fit below 65536, so with 32-bit access it is 65534.
    // Example: menu 5, parameter 3 and offset -1 give 502.
    const std::int64_t reg = std::int64_t(menu) * 100 + parameter + registerOffset;
    const std::int64_t last = 0xFFFF - (width() - 1);
    if (menu < 0 || parameter < 0 || reg < 0 || reg > last)
        return -1;
    return int(reg);
}

std::int32_t ModbusRegisterRule::decode(std::span<const quint16> words) const
{
    if (!access32)
        return std::int16_t(words[0]);
    const quint16 high = lowWordFirst ? words[1] : words[0];
    const quint16 low = lowWordFirst ? words[0] : words[1];
    // Example: words {0x0001, 0x0002}, high word first, give 0x00010002, which is 65538.
    return std::int32_t((std::uint32_t(high) << 16) | low);
}

std::vector<quint16> ModbusRegisterRule::encode(std::int32_t value) const
{
    if (!access32) {
        // Clamping keeps an out-of-range value at the nearest bound, so 40000 is sent as 32767
        // rather than as a negative number.
        const std::int32_t narrow = std::clamp<std::int32_t>(value, std::numeric_limits<std::int16_t>::min(),
                                                             std::numeric_limits<std::int16_t>::max());
        return {quint16(std::int16_t(narrow))};
    }
    // The two's-complement bits are split into two words, so -1 becomes 0xFFFF, 0xFFFF.
    const auto raw = std::uint32_t(value);
    const auto high = quint16(raw >> 16);
    const auto low = quint16(raw & 0xFFFF);
    return lowWordFirst ? std::vector<quint16>{low, high} : std::vector<quint16>{high, low};
}

QString ModbusRegisterRule::example() const
{
    const int reg = registerOf(5, 3);
    // This happens when the offset pushes the register below 0 or past the last register that
    // fits.
    if (reg < 0)
        return QStringLiteral("#05.003 has no holding register with this offset");
    if (!access32)
        return QStringLiteral("#05.003 reads holding register %1").arg(reg);
    return QStringLiteral("#05.003 reads holding registers %1 and %2, %3 word first")
        .arg(reg)
        .arg(reg + 1)
        .arg(lowWordFirst ? QStringLiteral("low") : QStringLiteral("high"));
}
