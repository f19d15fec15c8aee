/*
 * Loads a .sco or .dat file into a ScopeInput that owns one CChannel per scope channel, and saves
 * scope files with the program's error messages. The constructor gives each channel new-scope
 * settings and points scope.channels at the owned objects, so the file readers fill those channels
 * in place. addressText turns the address lines a .sco file carried back into the addresses file's
 * text.
 */
#include "scopeinput.h"

#include "commands.h"
#include "session.h"

#include "capture/channel.h"
#include "files/datfile.h"
#include "platform/initext.h"

#include <QFile>

ScopeInput::ScopeInput()
{
    for (const ChannelId id : ChannelId::all()) {
        owned[id.scopeIndex()] = std::make_unique<CChannel>();
        channel(id).ResetSettings(id); // as a new scope's channels
        // scope.channels holds plain pointers into owned; the unique_ptrs keep them valid for the
        // struct's lifetime.
        scope.channels[id.scopeIndex()] = owned[id.scopeIndex()].get();
    }
}

// Defaulted here, where CChannel is a complete type, because the header only forward-declares it
// and unique_ptr needs the full type to destroy it.
ScopeInput::~ScopeInput() = default;

QByteArray ScopeInput::addressText() const
{
    IniText ini;
    for (const ScopeFile::AddressLine& line : addresses)
        ini.writeString(line.section, line.key, line.value);
    return ini.text();
}

bool ScopeInput::load(const QString& path, QString& error)
{
    QFile file(path);
    // The extension alone picks the reader, in any letter case; every other file is read as a
    // scope file.
    dat = path.toLower().endsWith(QStringLiteral(".dat"));
    if (dat) {
        const bool ok = file.open(QIODevice::ReadOnly) && DatFile::LoadDataFile(scope.channels, file);
        if (ok)
            datPeriodUs = DatFile::SamplePeriodUs(file).value_or(0);
        // The chart rate is set only from a period of at least a millisecond, in whole
        // milliseconds with the rest dropped: 2500 µs gives 2. A shorter or missing period leaves
        // the rate as it was.
        if (ok && datPeriodUs >= 1000)
            scope.chart.sampleRate = static_cast<std::int32_t>(datPeriodUs / 1000);
        if (!ok)
            error = QStringLiteral("Error reading Corvex .dat file: invalid file format.\n\n%1").arg(path);
        return ok;
    }
    ScopeFile::ReadResult result;
    if (file.open(QIODevice::ReadOnly))
        result = ScopeFile::Read(file, scope);
    if (!result.ok) {
        error = QStringLiteral("Error reading scope file header information or chart data.\n\n%1").arg(path);
        return false;
    }
    // Addresses are kept only from a .sco file; a .dat load leaves the list empty.
    addresses = std::move(result.addresses);
    return true;
}

int SaveScopeFile(const QString& path, const ScopeFile::Scope& scope, const QByteArray& addresses,
                  bool withSamples)
{
    const ScopeFile::SaveResult saved = ScopeFile::Save(path, scope, addresses, withSamples);
    if (saved.status == ScopeFile::SaveStatus::Ok)
        return ExitCode::Ok;
    // Every status other than Ok and CannotCreate gets the storage message.
    if (saved.status == ScopeFile::SaveStatus::CannotCreate)
        PrintError(QStringLiteral("File could not be opened: error code=%1").arg(saved.cause));
    else
        PrintError(
            QStringLiteral("Saving scope data to file failed due to excessive data storage in memory for the "
                           "XML file creation."));
    return ExitCode::Failed;
}
