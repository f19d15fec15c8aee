#include "readahead.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace ScopeFile {

namespace {

// Files this large are parsed in two halves at once; below it the second thread costs
// more than it saves.
constexpr qint64 kAheadMinimum = qint64(64) << 20;

// The first line start at or after `at` in the file, or -1 when none is found soon.
qint64 LineStartFrom(int fd, qint64 at, qint64 size)
{
    char buffer[1 << 16];
    const ssize_t got = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(at - 1));
    const void* lf = got > 0 ? std::memchr(buffer, '\n', static_cast<std::size_t>(got)) : nullptr;
    if (!lf)
        return -1;
    const qint64 start = at + (static_cast<const char*>(lf) - buffer);
    return start < size ? start : -1;
}

} // namespace

bool ReadAt(int fd, char* to, qint64 at, qint64 length)
{
    while (length > 0) {
        const ssize_t got = ::pread(fd, to, static_cast<std::size_t>(length), static_cast<off_t>(at));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        to += got;
        at += got;
        length -= got;
    }
    return true;
}

qint64 SplitPoint(int fd, qint64 at, qint64 size, qint64 aheadFrom)
{
    if (aheadFrom == kAheadAuto && size - at >= kAheadMinimum && std::thread::hardware_concurrency() > 1)
        return LineStartFrom(fd, at + (size - at) / 2, size);
    if (aheadFrom > at && aheadFrom < size)
        return LineStartFrom(fd, aheadFrom, size);
    return -1;
}

void LinesAhead::run()
{
    qint64 at = m_from;
    const std::unique_ptr<char[]> block(new (std::nothrow) char[kBlock]);
    while (block && at < m_size && !m_stop) {
        const qint64 length = std::min(kBlock, m_size - at);
        if (!ReadAt(m_fd, block.get(), at, length))
            break;
        const char* const end = block.get() + length;
        const char* p = block.get();
        bool taken = true;
        LineFeeds feeds(p, end);
        try {
            while (const char* lf = feeds.next()) {
                if (!(taken = take(p, lf, end, at + (p - block.get()))))
                    break;
                p = lf + 1;
            }
        } catch (const std::bad_alloc&) {
            taken = false; // short of memory: the reader takes this line on
        }
        const bool lineLeft = p < end;
        const bool nothingTaken = p == block.get();
        const bool lastBlock = at + length == m_size;
        at += p - block.get();
        m_parsed.store(at - m_from, std::memory_order_relaxed);
        // A line the block does not end is read from its start with the next block,
        // unless nothing was taken from this one: then it is longer than a block.
        if (!taken || (lineLeft && (lastBlock || nothingTaken)))
            break;
    }
    m_stoppedAt = at;
    m_parsed.store(at - m_from, std::memory_order_relaxed);
}

// One line [p, lf), `end` the end of what is readable: taken as a sample or as text,
// in the same order of tests as the reader's own, or not taken. Inline: it runs once a
// line in run().
inline bool LinesAhead::take(const char* p, const char* lf, const char* end, qint64 offset)
{
    std::int32_t time = 0;
    double value = 0.0;
    std::uint64_t timeBytes = 0, valueBytes = 0;
    if (end - p >= 64 && ParseWideLine(p, lf, timeBytes, valueBytes)) {
        addSample(offset, {WideTime(timeBytes), WideValue(valueBytes)});
        return true;
    }
    if (ParseFastLine(p, lf + 1, time, value)) {
        addSample(offset, {time, value});
        return true;
    }
    Bytes line(p, static_cast<std::size_t>(lf - p));
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (line.size() > kKeptLine || m_text.size() + line.size() > kKeptText)
        return false;
    // Text first: if the run cannot be added, the text is only left over.
    m_text.append(line);
    m_runs.push_back({offset, true, m_text.size() - line.size(), line.size()});
    return true;
}

inline void LinesAhead::addSample(qint64 offset, Sample sample)
{
    if (m_samples % kChunk == 0) {
        // Mapped, not from the heap: a chunk let go in the middle of the heap would stay
        // with the process.
        void* memory =
            ::mmap(nullptr, kChunkBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            throw std::bad_alloc();
        std::unique_ptr<Sample, Unmap> chunk(static_cast<Sample*>(memory));
        m_chunks.push_back(std::move(chunk));
    }
    if (m_runs.empty() || m_runs.back().text)
        m_runs.push_back({offset, false, m_samples, 0});
    m_chunks.back().get()[m_samples % kChunk] = sample;
    ++m_samples;
    ++m_runs.back().count;
}

void LinesAhead::Unmap::operator()(Sample* chunk) const
{
    ::munmap(chunk, kChunkBytes);
}

} // namespace ScopeFile
