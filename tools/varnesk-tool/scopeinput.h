#pragma once

#include "capture/channelid.h"
#include "files/scopefile.h"

#include <QString>

#include <array>
#include <memory>
#include <vector>

class CChannel;

// A ".sco" or ".dat" file read into twelve channels of its own, for the file commands.
struct ScopeInput
{
    ScopeInput();
    ~ScopeInput();

    std::array<std::unique_ptr<CChannel>, kScopeChannelCount> owned;
    ScopeFile::Scope scope;
    bool dat = false;
    quint32 datPeriodUs = 0;
    std::vector<ScopeFile::AddressLine> addresses;

    CChannel& channel(ChannelId id) { return *owned[static_cast<std::size_t>(id.scopeIndex())]; }
    const CChannel& channel(ChannelId id) const { return *owned[static_cast<std::size_t>(id.scopeIndex())]; }
    // The addresses as the addresses file holds them.
    QByteArray addressText() const;
    // Reads the file; false with the program's message for a file it cannot read.
    bool load(const QString& path, QString& error);
};

// Writes a scope file as the program does, never harming a previous file; the exit code,
// with the program's message on standard error when it fails.
int SaveScopeFile(const QString& path, const ScopeFile::Scope& scope, const QByteArray& addresses,
                  bool withSamples);
