#include "assignchannel.h"

int AssignChannel(const std::function<CChannel&(int index12)>& channelAt, const CChannel& source, int index,
                  bool exact)
{
    if (index < 0 || index >= 12)
        return -1;
    if (exact) {
        channelAt(index).CopyFrom(source);
        return index;
    }
    const int first = index < 8 ? 0 : 8;
    const int last = index < 8 ? 8 : 12;
    for (int i = first; i < last; ++i) {
        CChannel& channel = channelAt(i);
        if (channel.menu == 0 && channel.parameter == 0) {
            channel.CopyFrom(source);
            return i;
        }
    }
    return -1;
}
