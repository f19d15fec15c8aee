/*
 * Picks the scope channel a parameter record goes to: the requested index, or the first unbound
 * channel in the same analog or digital set. On success, write is called once and the chosen id is
 * returned.
 */
#include "assignchannel.h"

std::optional<ChannelId> AssignChannel(const std::function<const CChannel&(ChannelId)>& channelAt,
                                       const std::function<void(ChannelId)>& write, int index, bool exact)
{
    if (!ChannelId::isValidScopeIndex(index))
        return std::nullopt;
    const ChannelId wanted = ChannelId::fromScopeIndex(index);
    if (exact) {
        write(wanted);
        return wanted;
    }
    for (const ChannelId id : wanted.isDigital() ? ChannelId::digitals() : ChannelId::analogs()) {
        const CChannel& channel = channelAt(id);
        if (channel.menu == 0 && channel.parameter == 0) {
            write(id);
            return id;
        }
    }
    return std::nullopt;
}
