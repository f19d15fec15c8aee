#pragma once

#include "capture/channel.h"
#include "capture/channelid.h"

#include <functional>
#include <optional>

// How a selected channel record lands in a scope's twelve channels: with `exact` into the
// channel at `index` (0..7 analog, 8..11 digital) whatever it held; otherwise into the
// first channel of that set whose Menu and Parameter are both 0, and nowhere when there
// is none. `channelAt` reads the scope's channels, `write` puts the record into one (the
// scope announces the edit). Returns the channel written.
std::optional<ChannelId> AssignChannel(const std::function<const CChannel&(ChannelId)>& channelAt,
                                       const std::function<void(ChannelId)>& write, int index, bool exact);
