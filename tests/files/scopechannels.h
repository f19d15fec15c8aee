#pragma once

#include "capture/channel.h"
#include "files/scopefile.h"

#include <array>
#include <memory>

// Twelve channels as a fresh scope has them, with the scope the file code reads and writes.
struct ScopeChannels
{
    std::array<std::unique_ptr<CChannel>, 12> owned;
    ScopeFile::Scope scope;
    ScopeChannels()
    {
        for (int i = 0; i < 12; ++i) {
            owned[i] = std::make_unique<CChannel>();
            owned[i]->Configure(16, 1 << 20, 16);
            scope.channels[i] = owned[i].get();
        }
    }
    CChannel& operator[](int i) { return *owned[i]; }
};
