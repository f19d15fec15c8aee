#pragma once

#include "textscanner.h"

#include <QIODevice>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

// The read of a plain scope file a block at a time at known places, with its later half
// parsed on a second thread meanwhile. The parts that hand lines to the reader are
// templates of it, so that they are built where the reader is and keep its calls inline.
namespace ScopeFile {

// Small enough to stay in the processor's cache from its read to its parse.
constexpr qint64 kBlock = 1 << 18;

// Reads [at, at + length) of a file into `to`. False when the file ends sooner, as when
// another program cuts it short while it is read, or cannot be read. Reading, not mapping:
// a mapped page cut off the file takes the process down when it is touched.
bool ReadAt(int fd, char* to, qint64 at, qint64 length);

// The `aheadFrom` that leaves the split point to the file's size.
constexpr qint64 kAheadAuto = -1;

// Where a second thread is to start parsing the file from `at` on, or -1 for nowhere:
// halfway through a large file, or from `aheadFrom` when that is given.
qint64 SplitPoint(int fd, qint64 at, qint64 size, qint64 aheadFrom);

// Parses the lines of a plain file from `from` on, on a second thread, while the reader
// takes the part before. Element lines in the writer's form become samples, other short
// lines are kept as text, all in file order, for the reader to take in turn when it gets
// there: only then is it known which channels the samples go to. It stops early, leaving
// the rest of the file to the reader, at a long line, at a last line without an LF, when
// it has kept as much text as it may, and where the file cannot be read.
class LinesAhead
{
public:
    // Left uninitialised when allocated: each is written once, then read once.
    struct Sample
    {
        std::int32_t time;
        double value;
    };
    // Lines in file order: a run of element lines, or one kept line.
    struct Run
    {
        qint64 offset; // of its first line in the file
        bool text;     // a kept line, at `first` in the text; else samples from `first`
        std::size_t first;
        std::size_t count; // bytes of text, or samples
    };

    LinesAhead(int fd, qint64 from, qint64 size) : m_fd(fd), m_from(from), m_size(size), m_stoppedAt(from)
    {
        m_thread = std::thread([this] { run(); });
    }
    ~LinesAhead() { cancel(); }
    LinesAhead(const LinesAhead&) = delete;
    LinesAhead& operator=(const LinesAhead&) = delete;

    void cancel()
    {
        m_stop = true;
        join();
    }
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    // Bytes parsed so far; any thread.
    qint64 parsed() const { return m_parsed.load(std::memory_order_relaxed); }

    // After join: the runs, their contents, and where the lines taken end.
    const std::vector<Run>& runs() const { return m_runs; }
    Bytes text(const Run& r) const { return Bytes(m_text.data() + r.first, r.count); }
    // Calls `f(samples, n)` for the samples of a run, a stretch of the store at a time, the
    // runs taken in order. A chunk's memory goes back as soon as its last sample is taken, so
    // that the channels filling up and the chunks going overlap: the peak stays near the
    // samples' own size.
    template <typename F> void takeStretches(const Run& run, F&& f)
    {
        for (std::size_t i = run.first; i < run.first + run.count;) {
            const std::size_t n = std::min(run.first + run.count - i, kChunk - i % kChunk);
            f(m_chunks[i / kChunk].get() + i % kChunk, n);
            if ((i + n) % kChunk == 0)
                m_chunks[i / kChunk].reset();
            i += n;
        }
    }
    qint64 stoppedAt() const { return m_stoppedAt; }

private:
    static constexpr std::size_t kChunk = std::size_t(1) << 20;
    static constexpr std::size_t kChunkBytes = kChunk * sizeof(Sample);
    static constexpr std::size_t kKeptLine = 512;
    static constexpr std::size_t kKeptText = std::size_t(4) << 20;

    void run();
    bool take(const char* p, const char* lf, const char* end, qint64 offset);
    void addSample(qint64 offset, Sample sample);

    const int m_fd;
    const qint64 m_from;
    const qint64 m_size;
    qint64 m_stoppedAt;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_parsed{0};
    std::vector<Run> m_runs;
    std::string m_text;
    struct Unmap
    {
        void operator()(Sample* chunk) const;
    };
    std::vector<std::unique_ptr<Sample, Unmap>> m_chunks;
    std::size_t m_samples = 0;
    std::thread m_thread;
};

enum class Outcome
{
    Done,
    Cancelled,
    CutShort
};

// [at, to) of a plain file a block at a time; `at` ends where the parse got to.
template <typename ReadState>
Outcome ParseBlocks(int fd, qint64& at, qint64 to, char* block, ReadState& state, const LinesAhead* ahead)
{
    while (at < to) {
        const qint64 length = std::min(kBlock, to - at);
        if (!ReadAt(fd, block, at, length))
            return Outcome::CutShort;
        state.splitter.feed(block, block + length);
        at += length;
        state.done += length;
        if (!state.report(ahead ? ahead->parsed() : 0))
            return Outcome::Cancelled;
    }
    return Outcome::Done;
}

// Hands the reader the lines the second thread parsed, in file order, each as the reader
// would have taken it; the result is where the reader goes on in the file by itself.
template <typename Reader> qint64 TakeLinesAhead(LinesAhead& ahead, Reader& reader)
{
    ahead.join();
    for (const LinesAhead::Run& run : ahead.runs()) {
        if (run.text) {
            reader.line(ahead.text(run));
            continue;
        }
        if (!reader.takesSamples())
            return run.offset; // the general rules take it from here
        ahead.takeStretches(
            run, [&](const LinesAhead::Sample* samples, std::size_t n) { reader.samplesParsed(samples, n); });
    }
    return ahead.stoppedAt();
}

// A plain file from the device's position on, read a block at a time at known places, so
// that its later half can be parsed on a second thread meanwhile, and so that a file cut
// short while it is read fails the read. When done the device stands where the parse got
// to, for the general read loop to take the rest.
template <typename ReadState>
Outcome ReadPlainFile(QIODevice& device, int fd, qint64 aheadFrom, ReadState& state)
{
    const qint64 first = device.pos();
    qint64 at = first;
    const qint64 split = SplitPoint(fd, at, state.size, aheadFrom);
    std::unique_ptr<LinesAhead> ahead;
    try {
        if (split > at)
            ahead = std::make_unique<LinesAhead>(fd, split, state.size);
    } catch (const std::system_error&) {
        // No thread to be had: all of it in one pass.
    }

    const std::unique_ptr<char[]> block(new char[kBlock]);
    Outcome outcome = ParseBlocks(fd, at, ahead ? split : state.size, block.get(), state, ahead.get());
    if (outcome == Outcome::Done && ahead) {
        // The first half ends at a line start, so no line is cut.
        at = TakeLinesAhead(*ahead, state.reader);
        ahead.reset();
        state.done = at - first;
        outcome = state.report() ? ParseBlocks(fd, at, state.size, block.get(), state, nullptr)
                                 : Outcome::Cancelled;
    }
    ahead.reset(); // a second thread still parsing is stopped before anything else
    if (outcome == Outcome::Done && !device.seek(at))
        return Outcome::CutShort;
    return outcome;
}

} // namespace ScopeFile
