#pragma once

#include <QChar>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

class CChannel;

// Raw data export: the recorded samples of one channel set as a delimited text table
// for spreadsheets, one row per time point, one column per enabled channel.
namespace RawExport {

enum class Mode
{
    Merged,   // one row per distinct sample time
    Resampled // one row per sample period
};

struct Options
{
    bool headings = false;
    bool append = false; // the digital table goes after the analog one in the same file
    Mode mode = Mode::Merged;
    std::int32_t step = 10; // the sample period in ms, for the resampled table
    // Only the rows with fromMs <= time <= toMs (either order); the heading as ever.
    bool windowed = false;
    double fromMs = 0, toMs = 0;
};

struct Result
{
    bool ok = false;
    QString error; // the text to show the user
};

// Tab for a name ending in ".txt" (any case); otherwise a comma, or a semicolon when the
// locale's decimal separator is a comma.
QChar Separator(const QString& path);

// The heading line without its line end: "X" and each enabled channel's label, with its
// node in braces when the enabled channels are not all on one node; trailing separators
// trimmed.
QString HeadingLine(const std::vector<const CChannel*>& set, QChar separator);

// The merged walk: each row's time and the held value of every enabled channel.
// `row` is called with the time and the values, in channel order.
void MergedRows(const std::vector<const CChannel*>& set,
                const std::function<void(std::int32_t time, const double* values)>& row);

// Writes one table into an open file.
bool WriteTable(std::FILE* file, const std::vector<const CChannel*>& set, QChar separator,
                const Options& options);

// Opens the file (created or truncated, or appended to) and writes one table.
Result ExportRawData(const QString& path, const std::vector<const CChannel*>& set, const Options& options);

} // namespace RawExport
