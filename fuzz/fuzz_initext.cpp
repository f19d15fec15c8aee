// Any bytes given to the INI text parser, then read back as the readers do.
#include "platform/initext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    IniText ini = IniText::fromText(bytes);
    for (const QString& section : ini.sections())
        for (const QString& key : ini.keys(section)) {
            ini.readInt(section, key, 0);
            ini.readStruct(section, key, 4);
        }
    ini.writeString(QStringLiteral("Channel 1 Settings"), QStringLiteral("Menu"), QStringLiteral("5"));
    // What it wrote must parse to the same text.
    const QByteArray text = ini.text();
    if (IniText::fromText(text).text() != text)
        __builtin_trap();
    return 0;
}
