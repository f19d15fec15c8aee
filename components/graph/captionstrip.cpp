/*
 * Fits coloured captions into a limited number of lines, measuring text only through a width
 * function the caller gives. WrapText breaks each caption into lines no wider than the width.
 * CaptionStrip stacks whole captions while they leave the last line free, then writes a count of
 * the rest there. ElideText cuts the last line short with an ellipsis.
 */
#include "captionstrip.h"

#include <QStringList>

#include <algorithm>

namespace {

const QString kEllipsis = QStringLiteral("...");

// The longest start of `text` no wider than `width`, at least one character.
qsizetype FittingLength(const QString& text, double width, const TextAdvance& advance)
{
    // Starting at 1 makes every cut advance by at least one character, even when a single
    // character is wider than the width, so WrapText's loop always ends.
    qsizetype n = 1;
    while (n < text.size() && advance(text.left(n + 1)) <= width)
        ++n;
    return n;
}

} // namespace

QStringList WrapText(const QString& text, double width, const TextAdvance& advance)
{
    QStringList lines;
    QString line;
    // Empty parts are skipped, so a run of spaces joins words with a single space.
    for (QString word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString joined = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (advance(joined) <= width) {
            line = joined;
            continue;
        }
        if (!line.isEmpty())
            lines << line;
        // A word too wide for a line is cut into fitting pieces, each its own line; the last piece
        // starts the next line and may take more words.
        while (advance(word) > width && word.size() > 1) {
            const qsizetype n = FittingLength(word, width, advance);
            lines << word.left(n);
            word = word.mid(n);
        }
        line = word;
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

QString ElideText(const QString& text, double width, const TextAdvance& advance)
{
    if (advance(text) <= width)
        return text;
    QString kept = text;
    // Drops one character at a time until the text and the ellipsis fit; if nothing fits, only the
    // ellipsis is left.
    while (!kept.isEmpty() && advance(kept + kEllipsis) > width)
        kept.chop(1);
    // Trimmed so that no space is left before the ellipsis.
    return kept.trimmed() + kEllipsis;
}

std::vector<CaptionText> CaptionStrip(const std::vector<CaptionText>& captions, double width, int maxLines,
                                      const TextAdvance& advance)
{
    std::vector<CaptionText> out;
    maxLines = std::max(1, maxLines);
    std::vector<QStringList> wrapped;
    qsizetype total = 0;
    for (const CaptionText& c : captions) {
        wrapped.push_back(WrapText(c.text, width, advance));
        total += wrapped.back().size();
    }
    const auto add = [&](const QStringList& lines, const QColor& colour) {
        for (const QString& line : lines)
            out.push_back({line, colour});
    };
    if (total <= maxLines) {
        for (std::size_t i = 0; i < captions.size(); ++i)
            add(wrapped[i], captions[i].colour);
        return out;
    }
    // Whole captions while they leave the last line for the count of the rest.
    std::size_t shown = 0;
    qsizetype used = 0;
    // Keeps the last line for the count: with 4 lines and captions wrapping to 2, 1 and 3 lines,
    // the first two fill 3 lines and the last shows "(1 more)".
    while (shown < captions.size() && used + wrapped[shown].size() <= maxLines - 1) {
        add(wrapped[shown], captions[shown].colour);
        used += wrapped[shown].size();
        ++shown;
    }
    if (shown == 0) {
        // The first caption alone is longer than the strip: its first lines, the last cut
        // short, and the count of any others after it.
        const QStringList& lines = wrapped.front();
        // Lines past the first maxLines - 1 are joined back into one text and elided to fit beside
        // the count.
        add(lines.mid(0, maxLines - 1), captions.front().colour);
        const QString count =
            captions.size() > 1 ? QStringLiteral(" (%1 more)").arg(captions.size() - 1) : QString();
        const QString rest = lines.mid(maxLines - 1).join(QLatin1Char(' '));
        out.push_back({ElideText(rest, width - advance(count), advance) + count, captions.front().colour});
        return out;
    }
    const QString more = QStringLiteral("(%1 more)").arg(captions.size() - shown);
    // The count takes the colour of the first caption it hides.
    out.push_back({ElideText(more, width, advance), captions[shown].colour});
    return out;
}
