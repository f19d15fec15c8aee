// The scope file reader takes shortcuts for the bulk of a file: element lines parsed where
// they lie, plain files read a block at a time at known places, samples pushed in blocks.
// Whatever the way in, the channels must come out bit for bit as the general line rules
// make them.
#include "files/scopefile.h"

#include "capture/channel.h"
#include "scopechannels.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>

namespace {

// The fresh scope's channels, with one ring that cannot grow: it wraps.
struct Channels : ScopeChannels
{
    Channels() { owned[9]->Configure(0, 0, 0); }
};

// What a channel holds, with each value's bits.
struct Held
{
    std::uint32_t capacity = 0;
    std::uint64_t total = 0;
    std::vector<std::pair<std::int32_t, std::uint64_t>> samples;
    bool operator==(const Held&) const = default;
};

std::vector<Held> HeldByAll(Channels& ch)
{
    std::vector<Held> out;
    for (int i = 0; i < 12; ++i) {
        Held h{ch[i].capacity(), ch[i].totalCount(), {}};
        for (std::uint32_t k = 0; k < ch[i].heldCount(); ++k) {
            std::uint64_t bits;
            std::memcpy(&bits, &ch[i].heldSample(k).value, sizeof bits);
            h.samples.emplace_back(ch[i].heldSample(k).time, bits);
        }
        out.push_back(std::move(h));
    }
    return out;
}

// A device that gives its bytes in pieces of one size and cannot seek, as a pipe would.
class Trickle : public QIODevice
{
public:
    Trickle(QByteArray data, qint64 piece) : m_data(std::move(data)), m_piece(piece) { open(ReadOnly); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* to, qint64 max) override
    {
        const qint64 n = std::min({max, m_piece, qint64(m_data.size()) - m_at});
        std::memcpy(to, m_data.constData() + m_at, static_cast<std::size_t>(n));
        m_at += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_piece;
    qint64 m_at = 0;
};

const QByteArray kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Scope>\n  <Settings>\n<![CDATA[\n"
                         "[Channel 1 Settings]\r\nMenu=5\r\n]]>\n  </Settings>\n  <Addresses>\n<![CDATA[\n"
                         "]]>\n  </Addresses>\n";

// Element lines of every width the writer can leave and a few it cannot.
class LineMaker
{
public:
    explicit LineMaker(unsigned seed) : m_random(seed) {}

    QByteArray line(int index)
    {
        QByteArray text = "<E" + number(index, pick(0, 9) == 0 ? 8 + pick(0, 2) : 0) + " X=\"" + time() +
                          "\" Y=\"" + value() + "\" />";
        return text + (pick(0, 7) == 0 ? "\r\n" : "\n");
    }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    // `n`, or a number of `digits` digits when that is not 0.
    QByteArray number(std::uint64_t n, int digits)
    {
        if (digits == 0)
            return QByteArray::number(n);
        QByteArray s = QByteArray::number(pick(1, 9));
        while (s.size() < digits)
            s += char('0' + pick(0, 9));
        return s;
    }
    QByteArray time()
    {
        const int kind = pick(0, 299);
        if (kind == 0)
            return "0"; // a new trace starts
        if (kind < 20)
            return number(0, 8);
        if (kind < 30)
            return number(0, 9 + pick(0, 1)); // past what a time holds: cut to 32 bits
        return QByteArray::number(m_time += pick(1, 500));
    }
    QByteArray value()
    {
        static const char* const odd[] = {"-0.000", "0.000",  "99999.999", "100000.000", "-123456789012.345",
                                          "1.5",    "-12",    "7,25",      "1.2345",     "1234567890123.456",
                                          ".500",   "+1.000", "1e3",       "",           "12..000"};
        if (pick(0, 9) == 0)
            return odd[pick(0, int(std::size(odd)) - 1)];
        const int digits = pick(0, 11) < 9 ? pick(1, 5) : pick(6, 12);
        QByteArray text = (pick(0, 2) == 0 ? "-" : "") + number(0, digits) + (pick(0, 5) == 0 ? "," : ".");
        for (int i = 0; i < 3; ++i)
            text += char('0' + pick(0, 9));
        if (pick(0, 9) == 0)
            text[text.indexOf(text.contains('.') ? '.' : ',') - digits] = '0'; // leading zero
        return text;
    }

    std::mt19937_64 m_random;
    std::uint64_t m_time = 0;
};

QByteArray Block(const char* tag, int n, int elements, int bufferSize, int lines, LineMaker& maker)
{
    QByteArray b = QByteArray("<") + tag + QByteArray::number(n) + " NumElements=\"" +
                   QByteArray::number(elements) + "\" BufferSize=\"" + QByteArray::number(bufferSize) +
                   "\">\n";
    for (int k = 0; k < lines; ++k)
        b += maker.line(k);
    return b + "</" + tag + QByteArray::number(n) + ">\n";
}

ScopeFile::ReadResult ReadBytes(const QByteArray& bytes, Channels& ch)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return ScopeFile::Read(buffer, ch.scope);
}

} // namespace

TEST(ScopeFilePaths, EveryWayInGivesTheSamplesOfTheGeneralLineRules)
{
    LineMaker maker(5);
    QByteArray trace = "<TraceData decsep=\".\">\n";
    trace += Block("Channel_", 1, 3000, 3000, 3000, maker);
    trace += Block("Channel_", 3, 3, 3, 700, maker);     // grows step by step past the batches
    trace += Block("DigiChannel_", 2, 5, 5, 600, maker); // wraps many times
    trace += Block("Channel_", 2, 40, 40, 40, maker) + "</TraceData>\n</Scope>"; // ends near the end
    const QByteArray file = kHead + trace;

    // The twin file moves each line off the writer's form without changing what it says,
    // so that only the general rules read it.
    QByteArray general = file;
    general.replace("\" Y=\"", "\"  Y=\"");
    ASSERT_NE(general, file);
    Channels reference;
    ASSERT_TRUE(ReadBytes(general, reference).ok);
    const std::vector<Held> want = HeldByAll(reference);
    ASSERT_GT(want[0].samples.size(), 100u);
    ASSERT_EQ(want[9].capacity, 5u);
    ASSERT_GT(want[2].capacity, 100u); // grew

    QTemporaryDir dir;
    const QString path = dir.filePath("paths.sco");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(file), file.size());
    }
    for (const qint64 piece : {0, 1, 7, 63, 64, 65, 4096}) {
        SCOPED_TRACE(piece);
        Channels ch;
        ScopeFile::ReadResult r;
        if (piece == 0) {
            QFile f(path); // a plain file: read at known places
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            r = ScopeFile::Read(f, ch.scope);
            EXPECT_TRUE(f.atEnd());
        } else if (piece == 4096) {
            r = ReadBytes(file, ch); // the read loop over an in-memory file
        } else {
            Trickle t(file, piece);
            r = ScopeFile::Read(t, ch.scope);
        }
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(ch[0].menu, 5);
        const std::vector<Held> got = HeldByAll(ch);
        for (int i = 0; i < 12; ++i)
            EXPECT_TRUE(got[i] == want[i]) << "channel " << i;
    }
}

// A large file's later half is parsed on a second thread while the reader takes the first;
// the reader then takes the second half's lines in turn. Wherever the halves meet (in the
// settings, inside a channel's lines, on a tag, after the trace data, before a line too
// long to keep), the channels and everything else read come out as in one pass.
TEST(ScopeFilePaths, ASecondThreadOnTheLaterLinesChangesNothing)
{
    LineMaker maker(9);
    QByteArray trace = "<TraceData decsep=\".\">\n";
    trace += Block("Channel_", 1, 2000, 2000, 2000, maker);
    trace += Block("DigiChannel_", 2, 5, 5, 300, maker); // wraps
    trace += Block("Channel_", 3, 3, 3, 700, maker);     // grows
    trace += "<Channel_4 NumElements=\"500\" BufferSize=\"500\">\n";
    for (int k = 0; k < 500; ++k)
        trace += k == 250 ? "<E250 X=\"7\" Y=\"1.000\" " + QByteArray(700, ' ') + "/>\n" : maker.line(k);
    trace += "</Channel_4>\n</TraceData>\n";
    trace += Block("Channel_", 5, 30, 30, 30, maker); // after the end: no samples
    const QByteArray file = kHead + trace + "</Scope>\n[Chart Data]\r\nY Axis Max=77"; // no LF at the end

    Channels reference;
    const ScopeFile::ReadResult want = ReadBytes(file, reference);
    ASSERT_TRUE(want.ok);
    const std::vector<Held> wantHeld = HeldByAll(reference);
    ASSERT_GT(wantHeld[0].samples.size(), 100u);
    ASSERT_GT(wantHeld[2].capacity, 100u); // grew
    ASSERT_FALSE(wantHeld[3].samples.empty());

    QTemporaryDir dir;
    const QString path = dir.filePath("halves.sco");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(file), file.size());
    }
    std::vector<qint64> splits = {1,
                                  40,
                                  qint64(file.indexOf("<Channel_4")),
                                  qint64(file.indexOf("<E250 X")) - 3,
                                  qint64(file.indexOf("</TraceData>")),
                                  file.size() - 3};
    for (qint64 at = 97; at < file.size(); at += file.size() / 23)
        splits.push_back(at);
    for (const qint64 split : splits) {
        SCOPED_TRACE(split);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        Channels ch;
        qint64 last = 0;
        const ScopeFile::ReadResult r =
            ScopeFile::ReadWithSecondHalfFrom(f, ch.scope, split, [&](qint64 done, qint64 total) {
                EXPECT_EQ(total, file.size());
                EXPECT_LE(done, total);
                last = done;
                return true;
            });
        ASSERT_TRUE(r.ok);
        EXPECT_TRUE(f.atEnd());
        EXPECT_EQ(last, file.size());
        EXPECT_EQ(r.chartRead, want.chartRead);
        EXPECT_TRUE(ch.scope.chart == reference.scope.chart);
        EXPECT_EQ(ch[0].menu, 5);
        const std::vector<Held> got = HeldByAll(ch);
        for (int i = 0; i < 12; ++i)
            EXPECT_TRUE(got[i] == wantHeld[i]) << "channel " << i;
    }
}

TEST(ScopeFilePaths, APlainFileReadsFromItsPositionAcrossBlocksWithProgressByTheMegabyte)
{
    // Many blocks, with a start that is not on a page boundary.
    constexpr int kLines = 1'000'000;
    const QByteArray prefix(5000, 'x');
    QByteArray body = kHead + "<TraceData decsep=\".\">\n<Channel_1 NumElements=\"" +
                      QByteArray::number(kLines) + "\" BufferSize=\"" + QByteArray::number(kLines) + "\">\n";
    std::vector<double> values;
    values.reserve(kLines);
    char line[80];
    for (int k = 0; k < kLines; ++k) {
        const int thousandths = static_cast<int>(std::int64_t(k) * 7919 % 20'000'000) - 10'000'000;
        const int n = std::snprintf(line, sizeof line, "<E%d X=\"%d\" Y=\"%s%d.%03d\" />\n", k, k * 10,
                                    thousandths < 0 ? "-" : "", std::abs(thousandths) / 1000,
                                    std::abs(thousandths) % 1000);
        body.append(line, n);
        values.push_back(std::strtod(std::strchr(line, 'Y') + 3, nullptr));
    }
    body += "</Channel_1>\n</TraceData>\n</Scope>";
    ASSERT_GT(body.size(), 33 << 20);

    QTemporaryDir dir;
    const QString path = dir.filePath("long.sco");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(prefix + body), prefix.size() + body.size());
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(file.seek(prefix.size()));
    std::vector<std::pair<qint64, qint64>> calls;
    Channels ch;
    const ScopeFile::ReadResult r = ScopeFile::Read(file, ch.scope, [&](qint64 done, qint64 total) {
        calls.emplace_back(done, total);
        return true;
    });
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(ch[0].heldCount(), std::uint32_t(kLines));
    for (int k = 0; k < kLines; ++k) {
        const Sample& s = ch[0].heldSample(static_cast<std::uint32_t>(k));
        if (s.time != k * 10 || std::memcmp(&s.value, &values[k], sizeof(double)) != 0)
            FAIL() << "sample " << k << ": " << s.time << " " << s.value << " for " << values[k];
    }

    ASSERT_GE(calls.size(), 33u);
    qint64 last = 0;
    for (const auto& [done, total] : calls) {
        EXPECT_EQ(total, prefix.size() + body.size());
        EXPECT_GT(done, last);
        EXPECT_LE(done - last, 1 << 20);
        last = done;
    }
    EXPECT_EQ(last, body.size());
}

TEST(ScopeFilePaths, CancellingAPlainFileLoadEmptiesWhatItTouchedAndKeepsTheSettings)
{
    QByteArray body =
        kHead + "<TraceData decsep=\".\">\n<Channel_2 NumElements=\"200000\" BufferSize=\"200000\">\n";
    for (int k = 0; k < 200'000; ++k)
        body += "<E" + QByteArray::number(k) + " X=\"" + QByteArray::number(k + 1) + "\" Y=\"1.250\" />\n";
    body += "</Channel_2>\n</TraceData>\n</Scope>";
    QTemporaryDir dir;
    const QString path = dir.filePath("cancel.sco");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body);
    }
    // In one pass, and with the second half parsed on a second thread meanwhile.
    for (const bool halves : {false, true}) {
        SCOPED_TRACE(halves);
        Channels ch;
        ch[0].menu = 42;
        ch[1].Push(1, 9.0);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        int calls = 0;
        const auto progress = [&](qint64, qint64) { return ++calls < 2; };
        const ScopeFile::ReadResult r =
            halves ? ScopeFile::ReadWithSecondHalfFrom(file, ch.scope, body.size() / 2, progress)
                   : ScopeFile::Read(file, ch.scope, progress);
        EXPECT_TRUE(r.cancelled);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(calls, 2);
        EXPECT_EQ(ch[1].heldCount(), 0u);
        EXPECT_EQ(ch[0].menu, 42);
    }
}

// A closing tag of either set ends every open channel, whichever set it names; element lines
// between then go nowhere. The same on every way in.
TEST(ScopeFilePaths, ElementLinesGoIntoTheOpenChannelsUntilEitherClosingTag)
{
    const QByteArray trace =
        "<TraceData decsep=\".\">\n"
        // Channel 1 is still open when digital channel 1 opens; the end of channel 1 ends both.
        "<Channel_1 NumElements=\"3\" BufferSize=\"3\">\n<E0 X=\"5\" Y=\"1.000\" />\n"
        "<DigiChannel_1 NumElements=\"3\" BufferSize=\"3\">\n<E1 X=\"6\" Y=\"2.000\" />\n</Channel_1>\n"
        "<E2 X=\"7\" Y=\"3.000\" />\n</DigiChannel_1>\n<E3 X=\"8\" Y=\"4.000\" />\n"
        // A digital end ends an analog channel, and the other way round.
        "<Channel_2 NumElements=\"2\" BufferSize=\"2\">\n<E0 X=\"9\" Y=\"5.000\" />\n</DigiChannel_2>\n"
        "<E1 X=\"10\" Y=\"6.000\" />\n</Channel_2>\n"
        "<DigiChannel_3 NumElements=\"2\" BufferSize=\"2\">\n<E0 X=\"11\" Y=\"1.000\" />\n</Channel_3>\n"
        "<E1 X=\"12\" Y=\"0.000\" />\n</DigiChannel_3>\n"
        // On one line split after "><", a closing tag that names no channel.
        "<Channel_3 NumElements=\"2\" BufferSize=\"2\"><E0 X=\"13\" Y=\"1.000\" /></DigiChannel"
        "<E1 X=\"14\" Y=\"2.000\" />\n"
        "</TraceData>\n</Scope>";
    const QByteArray file = kHead + trace;
    const std::vector<std::pair<int, std::vector<std::int32_t>>> want = {
        {0, {5, 6}}, {8, {6}}, {1, {9}}, {10, {11}}, {2, {13}}};
    auto check = [&](Channels& ch) {
        for (const auto& [index, times] : want) {
            std::vector<std::int32_t> got;
            for (std::uint32_t k = 0; k < ch[index].heldCount(); ++k)
                got.push_back(ch[index].heldSample(k).time);
            EXPECT_EQ(got, times) << "channel " << index;
        }
    };

    {
        SCOPED_TRACE("memory");
        Channels ch;
        ASSERT_TRUE(ReadBytes(file, ch).ok);
        check(ch);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("ends.sco");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(file), file.size());
    }
    // 0: a plain file in one pass; else the lines from there on parsed on a second thread.
    for (qint64 split = 0; split < file.size(); split = file.indexOf('\n', split + 1)) {
        if (split < 0)
            break;
        SCOPED_TRACE(split);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        Channels ch;
        ASSERT_TRUE((split == 0 ? ScopeFile::Read(f, ch.scope)
                                : ScopeFile::ReadWithSecondHalfFrom(f, ch.scope, split + 1))
                        .ok);
        check(ch);
    }
}

// Another program cuts the file short while it is read: the read fails as a file that
// cannot be read does, leaving the settings and emptying what it touched, and the process
// goes on. Cut in the one pass, and with a second thread on the later half: before the
// split, where both halves run short, and after it, where only the second thread does.
TEST(ScopeFilePaths, AFileCutShortWhileItIsReadFailsTheRead)
{
    constexpr int kLines = 300'000;
    QByteArray body =
        kHead + "<TraceData decsep=\".\">\n<Channel_2 NumElements=\"300000\" BufferSize=\"300000\">\n";
    for (int k = 0; k < kLines; ++k)
        body += "<E" + QByteArray::number(k) + " X=\"" + QByteArray::number(k + 1) + "\" Y=\"1.250\" />\n";
    body += "</Channel_2>\n</TraceData>\n</Scope>";
    ASSERT_GT(body.size(), 8 << 20); // many progress steps
    QTemporaryDir dir;
    const QString path = dir.filePath("cut.sco");

    struct Case
    {
        const char* name;
        qint64 split; // 0: one pass
        qint64 cutTo;
    };
    const qint64 size = body.size();
    const Case cases[] = {
        {"one pass", 0, size / 2},
        {"cut before the split", size / 2, size / 4},
        {"cut after the split", size / 2, size * 3 / 4},
        {"cut to nothing", size / 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(f.write(body), size);
        }
        Channels ch;
        ch[0].menu = 42;
        ch[1].Push(1, 9.0);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QFile writer(path);
        ASSERT_TRUE(writer.open(QIODevice::ReadWrite));
        int calls = 0;
        const auto progress = [&](qint64, qint64) {
            if (++calls == 1) {
                EXPECT_TRUE(writer.resize(c.cutTo)); // ftruncate, as any other program would
            }
            return true;
        };
        const ScopeFile::ReadResult r =
            c.split == 0 ? ScopeFile::Read(file, ch.scope, progress)
                         : ScopeFile::ReadWithSecondHalfFrom(file, ch.scope, c.split, progress);
        EXPECT_GE(calls, 1);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.cancelled);
        EXPECT_EQ(ch[1].heldCount(), 0u);
        EXPECT_EQ(ch[0].menu, 42);
    }
}
