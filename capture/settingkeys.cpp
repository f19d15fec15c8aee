/*
 * Checks at compile time that every setting table pairs each key's kind with a member of the
 * matching type, and writes a table's members into an ini section. WriteKeys is explicitly
 * instantiated here for the three owner types below, so its body stays out of the header. A table
 * for a new owner needs both a static_assert and an instantiation.
 */
#include "settingkeys.h"

#include "platform/initext.h"
#include "platform/locale.h"

namespace {

// Each row's member has the type its kind writes and reads.
template <typename Owner> constexpr bool KindsMatchMembers(std::span<const SettingKey<Owner>> keys)
{
    for (const SettingKey<Owner>& k : keys) {
        // std::visit picks the lambda by the pointer's member type; an int32 member accepts either
        // Digit or Int.
        const bool matches =
            std::visit(Overloaded{[&](bool Owner::*) { return k.kind == SettingKind::Flag; },
                                  [&](std::int32_t Owner::*) {
                                      return k.kind == SettingKind::Digit || k.kind == SettingKind::Int;
                                  },
                                  [&](std::uint32_t Owner::*) { return k.kind == SettingKind::Unsigned; },
                                  [&](double Owner::*) { return k.kind == SettingKind::Real; },
                                  [&](QString Owner::*) { return k.kind == SettingKind::Text; }},
                       k.member);
        if (!matches)
            return false;
    }
    return true;
}
// A row whose kind disagrees with its member's type stops the build here instead of writing a
// wrong value.
static_assert(KindsMatchMembers<ChannelSettings>(kChannelKeys));
static_assert(KindsMatchMembers<ChartData>(kChartDataKeys));
static_assert(KindsMatchMembers<ChartData>(kCursorDataKeys));
static_assert(KindsMatchMembers<ChartData>(kTimebaseDataKeys));
static_assert(KindsMatchMembers<RunModes>(kRunModesKeys));

} // namespace

template <typename Owner>
void WriteKeys(IniText& file, const QString& section, const Owner& from,
               std::span<const SettingKey<Owner>> keys)
{
    for (const SettingKey<Owner>& k : keys) {
        const QString key = KeyText(k.name);
        // Each alternative writes through the member pointer, so the key name and the value come
        // from the same row. A bool is written as 1 or 0.
        std::visit(Overloaded{[&](bool Owner::*m) { file.writeInt(section, key, from.*m ? 1 : 0); },
                              [&](std::int32_t Owner::*m) { file.writeInt(section, key, from.*m); },
                              [&](std::uint32_t Owner::*m) { file.writeInt(section, key, from.*m); },
                              [&](double Owner::*m) {
                                  // "%f" in the user's locale, as the C runtime writes it once the
                                  // program has set its locale.
                                  file.writeString(section, key,
                                                   QString::asprintf("%f", from.*m)
                                                       .replace(QLatin1Char('.'), DecimalSeparator()));
                              },
                              [&](QString Owner::*m) { file.writeString(section, key, from.*m); }},
                   k.member);
    }
}

// Explicit instantiations, so that callers in other files link against these definitions.
template void WriteKeys(IniText&, const QString&, const ChannelSettings&,
                        std::span<const SettingKey<ChannelSettings>>);
template void WriteKeys(IniText&, const QString&, const ChartData&, std::span<const SettingKey<ChartData>>);
template void WriteKeys(IniText&, const QString&, const RunModes&, std::span<const SettingKey<RunModes>>);
