// Any bytes given to the ".dat" reader: it must neither crash nor allocate past the file.
#include "capture/channel.h"
#include "files/datfile.h"

#include <QBuffer>

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::array<std::unique_ptr<CChannel>, 12> owned;
    std::array<CChannel*, 12> channels;
    for (int i = 0; i < 12; ++i) {
        owned[i] = std::make_unique<CChannel>();
        channels[i] = owned[i].get();
    }
    QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    DatFile::LoadDataFile(channels, buffer);
    return 0;
}
