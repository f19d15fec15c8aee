#pragma once

#include "files/chartrecorderdoc.h"

// Channels of simulated drive 1 that move, bound through the scope model as a user would bind
// them, for tests of recording that do not set a scope up themselves: output frequency (a
// sine), motor current and speed reference on analog 1 to 3, two status bits on digital 1
// and 2. The scope counts as unchanged afterwards.
namespace testsupport {

inline void bindSimulatedChannels(CChartRecorderDoc& doc)
{
    struct Binding
    {
        ChannelId id;
        int menu;
        int parameter;
        int bit;
    };
    static constexpr Binding kBindings[] = {{ChannelId::analog(0), 5, 1, 0},
                                            {ChannelId::analog(1), 4, 2, 0},
                                            {ChannelId::analog(2), 5, 3, 0},
                                            {ChannelId::digital(0), 10, 40, 1},
                                            {ChannelId::digital(1), 10, 40, 2}};
    for (const Binding& b : kBindings)
        doc.EditChannel(b.id, [&b](CChannel& c) {
            c.objectType = 1;
            c.menu = b.menu;
            c.parameter = b.parameter;
            c.bitNumber = b.bit;
            c.nodeAddr = QStringLiteral("1");
            c.enabled = true;
        });
    doc.DiscardChanges();
}

} // namespace testsupport
