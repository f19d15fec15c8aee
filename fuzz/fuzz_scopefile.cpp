// Any bytes given to the scope file reader: it must neither crash nor allocate without bound.
#include "capture/channel.h"
#include "files/scopefile.h"

#include <QBuffer>

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::array<std::unique_ptr<CChannel>, ScopeFile::kChannelCount> owned;
    ScopeFile::Scope scope;
    for (int i = 0; i < ScopeFile::kChannelCount; ++i) {
        owned[i] = std::make_unique<CChannel>();
        owned[i]->Configure(16, 1 << 16, 1024);
        scope.channels[i] = owned[i].get();
    }
    QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const ScopeFile::ReadResult result = ScopeFile::Read(buffer, scope);
    if (result.ok) {
        // What was read must write again.
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        ScopeFile::Write(out, scope, {}, true);
    }
    return 0;
}
