/*
 * Writes the enabled channels of a set as a delimited text table through stdio. ExportRawData
 * opens the file and hands it to WriteTable, which writes an optional heading and then either
 * resampled rows or the rows of the merged walk in MergedRows. The merged walk goes through all
 * channels' held samples in time order, and each channel carries its last value into the rows in
 * between. LineWriter formats each row into one reused buffer and swaps in the locale's decimal
 * separator when it is not ".".
 */
#include "rawexport.h"

#include "decimaltext.h"

#include "capture/channel.h"
#include "platform/locale.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <memory>

namespace RawExport {

namespace {

struct CloseFile
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// One data line at a time into a reused buffer: "%d" then "%c%.3f" per value, CR LF.
class LineWriter
{
public:
    LineWriter(std::FILE* file, QChar separator) : m_file(file)
    {
        m_separator = QString(separator).toUtf8();
        m_decimal = DecimalSeparator().toUtf8();
        m_pointDecimal = m_decimal == ".";
        m_line.resize(4096);
    }
    bool write(std::int32_t time, const double* values, std::size_t count)
    {
        // FormatFixed3 and ReplacePoint never check room, so the buffer is sized up front. 16
        // bytes cover the time (at most 11 characters) and CR LF, and 400 bytes per value cover
        // the fixed text of the largest double. For example, three values with "," as separator
        // and "." as point need 16 + 3 * 402 = 1222 bytes.
        const std::size_t need = 16 + count * (400 + m_separator.size() + m_decimal.size());
        if (m_line.size() < need)
            m_line.resize(need);
        char* p = m_line.data();
        char* const end = p + m_line.size();
        p = std::to_chars(p, end, time).ptr;
        for (std::size_t i = 0; i < count; ++i) {
            std::memcpy(p, m_separator.constData(), static_cast<std::size_t>(m_separator.size()));
            p += m_separator.size();
            // The value's own start is kept so that ReplacePoint looks for the point only within
            // this number.
            char* number = p;
            p = FormatFixed3(p, end, values[i]);
            if (!m_pointDecimal)
                p = ReplacePoint(number, p, m_decimal.constData(),
                                 static_cast<std::size_t>(m_decimal.size()));
        }
        *p++ = '\r';
        *p++ = '\n';
        const std::size_t n = static_cast<std::size_t>(p - m_line.data());
        // A short write makes the row fail, and the caller stops or records the failure.
        return fwrite_unlocked(m_line.data(), 1, n, m_file) == n;
    }

private:
    std::FILE* m_file;
    QByteArray m_separator;
    QByteArray m_decimal;
    bool m_pointDecimal = true;
    std::vector<char> m_line;
};

// Keeps the set's order, which is also the column order.
std::vector<const CChannel*> Enabled(const std::vector<const CChannel*>& set)
{
    std::vector<const CChannel*> out;
    for (const CChannel* c : set)
        if (c->enabled)
            out.push_back(c);
    return out;
}

} // namespace

QChar Separator(const QString& path)
{
    if (path.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive))
        return QLatin1Char('\t');
    return DecimalSeparator() == QStringLiteral(",") ? QLatin1Char(';') : QLatin1Char(',');
}

QString HeadingLine(const std::vector<const CChannel*>& set, QChar separator)
{
    const std::vector<const CChannel*> enabled = Enabled(set);
    // The check is true when there are no enabled channels or only one.
    bool sameNode = true;
    for (const CChannel* c : enabled)
        sameNode = sameNode && c->nodeAddr == enabled.front()->nodeAddr;
    QString line = QStringLiteral("X");
    for (const CChannel* c : enabled) {
        line += separator;
        line += c->ParameterLabel();
        if (!sameNode)
            line += QStringLiteral(" {%1}").arg(c->nodeAddr);
    }
    // Removes separators left at the end, for example "X,A," becomes "X,A".
    while (line.endsWith(separator))
        line.chop(1);
    return line;
}

void MergedRows(const std::vector<const CChannel*>& set,
                const std::function<void(std::int32_t time, const double* values)>& row)
{
    const std::vector<const CChannel*> enabled = Enabled(set);
    const std::size_t n = enabled.size();
    std::vector<std::uint32_t> cursor(n, 0);
    std::vector<std::uint32_t> held(n, 0);
    std::vector<double> values(n, 0.0);
    // The latest last-sample time over all channels. When no channel holds a sample it stays at
    // the minimum, and the loop below never runs.
    std::int64_t lastFinal = std::numeric_limits<std::int64_t>::min();
    for (std::size_t i = 0; i < n; ++i) {
        held[i] = enabled[i]->heldCount();
        if (held[i] > 0)
            lastFinal = std::max<std::int64_t>(lastFinal, enabled[i]->lastSample().time);
    }
    std::int64_t lineTime = std::numeric_limits<std::int64_t>::min();
    while (lineTime < lastFinal) {
        // The next row's time is the earliest sample not yet taken by any channel.
        std::int64_t next = std::numeric_limits<std::int64_t>::max();
        for (std::size_t i = 0; i < n; ++i)
            if (cursor[i] < held[i])
                next = std::min<std::int64_t>(next, enabled[i]->heldSample(cursor[i]).time);
        if (next == std::numeric_limits<std::int64_t>::max())
            break; // every channel has run out
        // Each channel takes at most one sample per row. A channel with no sample at this time
        // keeps its previous value, which is 0.0 before its first one. For example, A at 0 and 10
        // and B at 5 give rows 0 (A0, 0), 5 (A0, B5) and 10 (A10, B5).
        for (std::size_t i = 0; i < n; ++i)
            if (cursor[i] < held[i] && enabled[i]->heldSample(cursor[i]).time <= next)
                values[i] = enabled[i]->heldSample(cursor[i]++).value;
        lineTime = next;
        row(static_cast<std::int32_t>(next), values.data());
    }
}

bool WriteTable(std::FILE* file, const std::vector<const CChannel*>& set, QChar separator,
                const Options& options)
{
    bool ok = true;
    if (options.headings) {
        const QByteArray heading = HeadingLine(set, separator).toUtf8() + "\r\n";
        ok = std::fwrite(heading.constData(), 1, static_cast<std::size_t>(heading.size()), file) ==
             static_cast<std::size_t>(heading.size());
    }
    const std::vector<const CChannel*> enabled = Enabled(set);
    // The table spans from 0 to the latest last-sample time. When that is 0 or less, only the
    // heading is written.
    std::int32_t span = 0;
    for (const CChannel* c : enabled)
        if (c->heldCount() > 0)
            span = std::max(span, c->lastSample().time);
    if (span <= 0)
        return ok;

    LineWriter writer(file, separator);
    // The window bounds may be given in either order. Without a window, every row passes.
    const double lo = options.windowed ? std::min(options.fromMs, options.toMs) : 0;
    const double hi = options.windowed ? std::max(options.fromMs, options.toMs) : 0;
    const auto inWindow = [&](std::int64_t time) { return !options.windowed || (time >= lo && time <= hi); };
    if (options.mode == Mode::Resampled) {
        // A step of at least 1 stops the row loop from repeating time 0 forever.
        const std::int32_t step = std::max(options.step, 1);
        std::vector<std::vector<double>> columns;
        for (const CChannel* c : enabled)
            columns.push_back(c->Resample(span, step));
        std::vector<double> values(enabled.size());
        // Row j is at time j * step, so a span of 25 with a step of 10 gives rows 0, 10 and 20.
        // The loop stops at the first failed write.
        for (std::int64_t j = 0; j * step <= span && ok; ++j) {
            if (!inWindow(j * step))
                continue;
            for (std::size_t i = 0; i < columns.size(); ++i)
                values[i] = columns[i][static_cast<std::size_t>(j)];
            ok = writer.write(static_cast<std::int32_t>(j * step), values.data(), values.size());
        }
        return ok;
    }
    // The walk goes on after a failed write, and `&& ok` keeps the failure recorded.
    MergedRows(set, [&](std::int32_t time, const double* values) {
        if (inWindow(time))
            ok = writer.write(time, values, enabled.size()) && ok;
    });
    return ok;
}

Result ExportRawData(const QString& path, const std::vector<const CChannel*>& set, const Options& options)
{
    Result result;
    // errno is cleared so that the system's reason is added only when fopen set it.
    errno = 0;
    std::unique_ptr<std::FILE, CloseFile> file(
        std::fopen(QFile::encodeName(path).constData(), options.append ? "ab" : "wb"));
    if (!file) {
        result.error = QStringLiteral("Unable to open '%1' for writing.").arg(path);
        if (errno != 0)
            result.error += QStringLiteral("\n\n") + QString::fromLocal8Bit(std::strerror(errno));
        return result;
    }
    std::setvbuf(file.get(), nullptr, _IOFBF, 1 << 20);
    const bool written = WriteTable(file.get(), set, Separator(path), options);
    // The file is released first so that the deleter does not close it again. A failed close, as
    // when flushing the buffer fails, fails the export.
    const bool closed = std::fclose(file.release()) == 0;
    result.ok = written && closed;
    if (!result.ok)
        result.error = QStringLiteral("Unable to open '%1' for writing.").arg(path);
    return result;
}

} // namespace RawExport
