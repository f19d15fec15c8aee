#include "paramtext.h"

#include "drive/paramnumber.h"

#include <cerrno>
#include <cstdlib>

namespace {

// The C library's decimal conversion, as typed parameter numbers have always been read:
// leading blanks and a sign are accepted. False when no digit was read.
bool ReadNumber(const char*& p, long& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtol(p, &end, 10);
    if (end == p)
        return false;
    if (errno == ERANGE)
        value = -1; // out of every range below
    p = end;
    return true;
}

} // namespace

QString ParameterText::toText() const
{
    return ParamNumber::ChannelLabel(menu, parameter, bit);
}

bool ParseParameterText(const QString& text, ParameterText& out)
{
    // Stop at an embedded NUL instead of reading a different text than the user gave.
    if (text.contains(QChar(0)))
        return false;
    const QByteArray bytes = text.toLatin1();
    const char* p = bytes.constData();
    if (*p == '#')
        ++p;
    long menu = 0;
    long parameter = 0;
    long bit = 0;
    if (!ReadNumber(p, menu) || *p != '.')
        return false;
    ++p;
    if (*p == '\0' || !ReadNumber(p, parameter))
        return false;
    if (*p == '.') {
        ++p;
        if (!ReadNumber(p, bit) || bit < 1 || bit > 32)
            return false;
    }
    if (*p != '\0' || menu < 0 || menu > 99 || parameter < 0 || parameter > 999)
        return false;
    out.menu = static_cast<std::int32_t>(menu);
    out.parameter = static_cast<std::int32_t>(parameter);
    out.bit = static_cast<std::int32_t>(bit);
    return true;
}
