/*
 * Parses "(a.b.c.d)" or "(a.b.c.d:port)" into a host and a port. It checks the parentheses and
 * length first, then an optional port after the first colon, then exactly four numeric parts.
 */
#include "ipnode.h"

#include <QList>

namespace {

bool AllDigits(QStringView text)
{
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return !text.isEmpty();
}

} // namespace

std::optional<IpNodeAddress> ParseIpNodeAddress(QStringView text)
{
    if (text.size() < 9 || !text.startsWith(QLatin1Char('(')) || !text.endsWith(QLatin1Char(')')))
        return std::nullopt;
    QStringView body = text.mid(1, text.size() - 2);
    IpNodeAddress node;
    if (const qsizetype colon = body.indexOf(QLatin1Char(':')); colon >= 0) {
        const QStringView port = body.mid(colon + 1);
        // The five-digit limit keeps toInt within range, and "00080" still gives port 80.
        if (port.size() > 5 || !AllDigits(port))
            return std::nullopt;
        node.port = port.toInt();
        if (node.port < 1 || node.port > 65535)
            return std::nullopt;
        body = body.left(colon);
    }
    // Short forms such as "127.1" name an address too, but a node address is a full quad.
    const auto parts = body.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    for (QStringView part : parts) {
        // AllDigits refuses empty parts, so "1..2.3" fails. Leading zeros pass ("010" reads as
        // 10), and host keeps the text as written.
        if (part.size() > 3 || !AllDigits(part) || part.toInt() > 255)
            return std::nullopt;
    }
    node.host = body.toString();
    return node;
}
