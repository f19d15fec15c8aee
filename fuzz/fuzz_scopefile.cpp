// Any bytes given to the scope file reader: it must neither crash nor allocate without bound,
// and every way in must read the same: from memory, from a plain file a block at a time,
// and from a plain file with its later half parsed on a second thread.
#include "capture/channel.h"
#include "files/scopefile.h"

#include <QBuffer>
#include <QFile>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <memory>

namespace {

struct Channels
{
    std::array<std::unique_ptr<CChannel>, kScopeChannelCount> owned;
    ScopeFile::Scope scope;
    Channels()
    {
        for (int i = 0; i < kScopeChannelCount; ++i) {
            owned[i] = std::make_unique<CChannel>();
            owned[i]->Configure(16, 1 << 16, 1024);
            scope.channels[i] = owned[i].get();
        }
    }
};

bool SameSamples(const Channels& a, const Channels& b)
{
    for (int i = 0; i < kScopeChannelCount; ++i) {
        const CChannel& x = *a.owned[i];
        const CChannel& y = *b.owned[i];
        if (x.capacity() != y.capacity() || x.totalCount() != y.totalCount() ||
            x.heldCount() != y.heldCount())
            return false;
        for (std::uint32_t k = 0; k < x.heldCount(); ++k)
            if (x.heldSample(k).time != y.heldSample(k).time ||
                std::memcmp(&x.heldSample(k).value, &y.heldSample(k).value, sizeof(double)) != 0)
                return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Channels fromMemory;
    QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const ScopeFile::ReadResult result = ScopeFile::Read(buffer, fromMemory.scope);
    if (result.ok) {
        // What was read must write again.
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        ScopeFile::Write(out, fromMemory.scope, {}, true);
    }

    // The same bytes as a plain file in memory, split where the first byte says.
    const int fd = ::memfd_create("scope", 0);
    if (fd < 0 || size == 0 || ::write(fd, data, size) != static_cast<ssize_t>(size)) {
        if (fd >= 0)
            ::close(fd);
        return 0;
    }
    for (const qint64 split : {qint64(0), 1 + qint64(data[0]) * qint64(size) / 256}) {
        Channels fromFile;
        QFile file;
        if (!file.open(fd, QIODevice::ReadOnly) || !file.seek(0))
            __builtin_trap();
        const ScopeFile::ReadResult r = split == 0
                                            ? ScopeFile::Read(file, fromFile.scope)
                                            : ScopeFile::ReadWithSecondHalfFrom(file, fromFile.scope, split);
        if (r.ok != result.ok || r.chartRead != result.chartRead ||
            r.addresses.size() != result.addresses.size() ||
            (result.ok && !SameSamples(fromMemory, fromFile)))
            __builtin_trap();
    }
    ::close(fd);
    return 0;
}
