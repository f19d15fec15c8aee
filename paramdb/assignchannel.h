#pragma once

#include "capture/channel.h"

#include <functional>

// How a selected channel record lands in a scope's twelve channels: with `exact` into the
// channel `index` (0..7 analog, 8..11 digital) whatever it held; otherwise into the first
// channel of that set whose Menu and Parameter are both 0, and nowhere when there is none.
// Returns the index written, or -1. The scope view refreshes its graphs afterwards.
int AssignChannel(const std::function<CChannel&(int index12)>& channelAt, const CChannel& source, int index,
                  bool exact);
