#include "scopefile.h"

#include "decimaltext.h"

#include "capture/channel.h"
#include "capture/settingkeys.h"
#include "platform/initext.h"
#include "platform/locale.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

namespace ScopeFile {

namespace {

using Bytes = std::string_view;

// A writer's buffer that goes to the device in large blocks.
class Output
{
public:
    explicit Output(QIODevice& device) : m_device(device), m_buffer(new char[kBlock]) {}
    // Most pieces are a few bytes: a plain copy into the block, no container bookkeeping.
    void append(Bytes b)
    {
        if (b.size() > kBlock - m_used) {
            flush();
            if (b.size() >= kBlock) {
                write(b.data(), b.size());
                return;
            }
        }
        std::memcpy(m_buffer.get() + m_used, b.data(), b.size());
        m_used += b.size();
    }
    void append(const char* text) { append(Bytes(text)); }
    // Room for `size` bytes (at most a block) written in place, then handed back by `commit`
    // with the end of what was written: saves a copy for each of millions of short lines.
    char* room(std::size_t size)
    {
        if (size > kBlock - m_used)
            flush();
        return m_buffer.get() + m_used;
    }
    void commit(const char* end) { m_used = static_cast<std::size_t>(end - m_buffer.get()); }
    void append(const QByteArray& b) { append(Bytes(b.constData(), static_cast<std::size_t>(b.size()))); }
    bool flush()
    {
        if (m_used > 0)
            write(m_buffer.get(), m_used);
        m_used = 0;
        return m_ok;
    }
    bool ok() const { return m_ok; }

private:
    void write(const char* data, std::size_t size)
    {
        if (m_ok)
            m_ok = m_device.write(data, static_cast<qint64>(size)) == static_cast<qint64>(size);
    }

    static constexpr std::size_t kBlock = 1 << 20;
    QIODevice& m_device;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_used = 0;
    bool m_ok = true;
};

// The element index of consecutive sample lines as decimal text, counted up in place.
// The last digit is kept apart, so the rest changes once in ten lines: a copy of text
// just changed would have to wait for those byte stores to land.
class DecimalCounter
{
public:
    char* put(char* p) const
    {
        std::memcpy(p, m_head, sizeof m_head); // a fixed copy; only m_headSize bytes count
        p += m_headSize;
        *p++ = m_last;
        return p;
    }
    void next()
    {
        if (m_last != '9') {
            ++m_last;
            return;
        }
        m_last = '0';
        std::size_t i = m_headSize;
        while (i > 0 && m_head[i - 1] == '9')
            m_head[--i] = '0';
        if (i > 0) {
            ++m_head[i - 1];
            return;
        }
        std::memmove(m_head + 1, m_head, m_headSize++);
        m_head[0] = '1';
    }

private:
    char m_head[16] = {};
    std::size_t m_headSize = 0;
    char m_last = '0';
};

// Holds the longest sample line: "%.3f" of the largest double is 313 digits and a point,
// beside the index, the time and the markup, with room for a separator of a few bytes.
constexpr std::size_t kSampleLineRoom = 400;

// The samples written so far of all there are, for the progress callback.
struct SampleCount
{
    const Progress& progress;
    qint64 total = 0;
    qint64 done = 0;
};

// The element lines of the first `n` samples `c` holds, oldest first; false when the
// progress callback cancels.
bool WriteSampleLines(Output& out, const CChannel& c, std::uint32_t n, const QByteArray& sep,
                      SampleCount& count)
{
    const bool pointSep = sep == ".";
    // A local count: the lines' byte stores could otherwise be taken to change it.
    qint64 done = count.done;
    DecimalCounter index;
    for (std::uint32_t k = 0; k < n; ++k) {
        if ((++done & 0xFFFF) == 0 && count.progress && !count.progress(done, count.total))
            return false;
        const Sample& s = c.heldSample(k);
        char* const begin = out.room(kSampleLineRoom);
        char* p = begin;
        std::memcpy(p, "<E", 2);
        p = index.put(p + 2);
        std::memcpy(p, " X=\"", 4);
        p = std::to_chars(p + 4, p + 16, s.time).ptr;
        std::memcpy(p, "\" Y=\"", 5);
        p += 5;
        char* const number = p;
        p = FormatFixed3(p, begin + kSampleLineRoom - 8, s.value);
        if (!pointSep)
            p = ReplacePoint(number, p, sep.constData(), static_cast<std::size_t>(sep.size()));
        std::memcpy(p, "\" />\n", 5);
        out.commit(p + 5);
        index.next();
    }
    count.done = done;
    return true;
}

bool SetHasRecentSample(const Scope& scope, ChannelId::Range set)
{
    for (const ChannelId id : set) {
        const CChannel& c = *scope.channels[id.scopeIndex()];
        if (c.enabled && c.heldCount() > 0 && c.lastSample().time >= 1)
            return true;
    }
    return false;
}

} // namespace

QByteArray SettingsText(const Scope& scope)
{
    IniText ini;
    ini.writeString(QStringLiteral("System"), QStringLiteral("DecimalSeparator"), DecimalSeparator());
    for (const ChannelId id : ChannelId::all())
        scope.channels[id.scopeIndex()]->SaveSettings(id, ini);
    scope.chart.Save(ini);
    scope.runModes.Save(ini);
    if (scope.triggerMarkMs)
        ini.writeInt(KeyText(kRunModesSection.name), KeyText(kTriggerTimeKey), *scope.triggerMarkMs);
    const QByteArray info = scope.info.toUtf8();
    ini.writeInt(KeyText(kUserDataSection), KeyText(kInfoLengthKey), info.size());
    ini.writeStruct(KeyText(kUserDataSection), KeyText(kInfoKey), info);
    return ini.text();
}

WriteResult Write(QIODevice& device, const Scope& scope, const QByteArray& addresses, bool withSamples,
                  const Progress& progress)
{
    WriteResult result;
    Output out(device);
    out.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Scope>\n  <Settings>\n<![CDATA[\n");
    out.append(SettingsText(scope));
    out.append("]]>\n  </Settings>\n");
    out.append("  <Addresses>\n<![CDATA[\n");
    out.append(addresses);
    out.append("]]>\n  </Addresses>\n");
    if (!withSamples) {
        out.append("</Scope>");
        result.ok = out.flush();
        return result;
    }

    const QByteArray sep = DecimalSeparator().toUtf8();
    out.append("<TraceData decsep=\"");
    out.append(sep);
    out.append("\">\n");

    SampleCount count{progress};
    for (const CChannel* c : scope.channels)
        count.total += c->enabled ? c->heldCount() : 0;
    char line[600];
    for (const ChannelId::Range set : {ChannelId::analogs(), ChannelId::digitals()}) {
        if (!SetHasRecentSample(scope, set))
            continue;
        for (const ChannelId id : set) {
            const char* tag = id.isDigital() ? "DigiChannel_" : "Channel_";
            const CChannel& c = *scope.channels[id.scopeIndex()];
            const std::uint32_t n = c.enabled ? c.heldCount() : 0;
            std::snprintf(line, sizeof line, "<%s%d NumElements=\"%u\" BufferSize=\"%u\">\n", tag,
                          id.number(), n, c.capacity());
            out.append(line);
            if (!WriteSampleLines(out, c, n, sep, count)) {
                result.cancelled = true;
                return result;
            }
            std::snprintf(line, sizeof line, "</%s%d>\n", tag, id.number());
            out.append(line);
        }
    }
    out.append("</TraceData>\n</Scope>");
    result.ok = out.flush();
    return result;
}

namespace {

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

int FileErrorCause(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
        return 3; // bad path
    case EMFILE:
    case ENFILE:
        return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return 5; // access denied
    case ENOSPC:
    case EDQUOT:
        return 13; // disk full
    case EIO:
        return 10; // hard I/O
    default:
        return 1; // generic
    }
}

} // namespace

SaveResult Save(const QString& linkOrPath, const Scope& scope, const QByteArray& addresses, bool withSamples,
                const Progress& progress)
{
    SaveResult result;
    // Through a symbolic link the file it points to is replaced and the link stays.
    QString path = linkOrPath;
    if (const QFileInfo link(linkOrPath); link.isSymLink()) {
        const QString canonical = link.canonicalFilePath();
        path = canonical.isEmpty() ? link.symLinkTarget() : canonical; // a dangling link makes its target
    }
    const QFileInfo target(path);
    QByteArray temp = QFile::encodeName(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                                        QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        result.status = SaveStatus::CannotCreate;
        result.cause = FileErrorCause(errno);
        result.reason = SystemReason(errno);
        return result;
    }
    struct stat existing;
    if (::stat(QFile::encodeName(path).constData(), &existing) == 0) {
        ::fchmod(fd, existing.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    bool ok = false;
    {
        QFile file;
        if (file.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
            try {
                const WriteResult written = Write(file, scope, addresses, withSamples, progress);
                ok = written.ok && file.flush();
                if (written.cancelled)
                    result.status = SaveStatus::Cancelled;
                else if (!ok)
                    result.reason = file.errorString();
            } catch (const std::bad_alloc&) {
                result.status = SaveStatus::OutOfMemory;
            }
        } else {
            result.reason = file.errorString();
        }
    }
    const bool closed = ::close(fd) == 0;
    if (ok && !closed)
        result.reason = SystemReason(errno);
    ok = closed && ok;
    if (ok && ::rename(temp.constData(), QFile::encodeName(path).constData()) != 0) {
        ok = false;
        result.status = SaveStatus::CannotCreate;
        result.cause = FileErrorCause(errno);
        result.reason = SystemReason(errno);
    }
    if (!ok) {
        ::unlink(temp.constData());
        return result;
    }
    result.status = SaveStatus::Ok;
    return result;
}

} // namespace ScopeFile
