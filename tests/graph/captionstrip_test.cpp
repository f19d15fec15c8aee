// The captions' strip over the plot: wrapped to the plot's width, never more lines than the
// strip holds, and what does not fit is counted rather than drawn over the traces.
#include "components/graph/captionstrip.h"

#include <gtest/gtest.h>

namespace {

// Ten units a character: the arithmetic, without any font.
const TextAdvance kAdvance = [](const QString& text) { return 10.0 * double(text.size()); };

QStringList Texts(const std::vector<CaptionText>& lines)
{
    QStringList out;
    for (const CaptionText& line : lines)
        out << line.text;
    return out;
}

CaptionText Caption(const char* text, QColor colour = Qt::white)
{
    return {QString::fromLatin1(text), colour};
}

} // namespace

TEST(CaptionStrip, WrapsAtWordsAndCutsAWordWiderThanTheLine)
{
    struct Case
    {
        const char* text;
        double width;
        QStringList lines;
    };
    const Case cases[] = {
        {"Channel 1, node 1: Communications failure", 1000, {"Channel 1, node 1: Communications failure"}},
        {"Channel 1, node 1: Communications failure",
         200,
         {"Channel 1, node 1:", "Communications", "failure"}},
        {"Channel 1: (192.168.100.10)", 100, {"Channel 1:", "(192.168.1", "00.10)"}},
        {"  two   spaces  ", 300, {"two spaces"}},
        {"", 300, {}},
    };
    for (const Case& c : cases) {
        const QStringList lines = WrapText(QString::fromLatin1(c.text), c.width, kAdvance);
        EXPECT_EQ(lines, c.lines) << c.text << " at " << c.width;
        for (const QString& line : lines)
            EXPECT_LE(kAdvance(line), c.width) << line.toStdString();
    }
}

TEST(CaptionStrip, KeepsToItsLinesAndCountsTheCaptionsLeftOut)
{
    const QColor red(Qt::red), green(Qt::green), blue(Qt::blue);
    const std::vector<CaptionText> four{Caption("Channel 1: 7 sample slots dropped.", red),
                                        Caption("Channel 2: 7 sample slots dropped.", green),
                                        Caption("Channel 3: 7 sample slots dropped.", blue),
                                        Caption("Channel 4: 7 sample slots dropped.")};

    // Room for all: each caption a line of its own colour.
    std::vector<CaptionText> lines = CaptionStrip(four, 400, 6, kAdvance);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1].text, QStringLiteral("Channel 2: 7 sample slots dropped."));
    EXPECT_EQ(lines[1].colour, green);

    // A strip of two lines: the first caption, then the count of the others.
    lines = CaptionStrip(four, 400, 2, kAdvance);
    EXPECT_EQ(Texts(lines), QStringList({"Channel 1: 7 sample slots dropped.", "(3 more)"}));
    EXPECT_EQ(lines[1].colour, green);

    // Narrow: each caption wraps to two lines, and a strip of four holds one whole caption.
    lines = CaptionStrip(four, 200, 4, kAdvance);
    EXPECT_EQ(Texts(lines), QStringList({"Channel 1: 7 sample", "slots dropped.", "(3 more)"}));

    // Even a strip too low for one line gets one: the first caption cut short, and the count.
    lines = CaptionStrip(four, 400, 0, kAdvance);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, QStringLiteral("Channel 1: 7 sample slots dr... (3 more)"));
}

TEST(CaptionStrip, CutsACaptionLongerThanTheStrip)
{
    const std::vector<CaptionText> one{
        Caption("Channel 1, node (127.0.0.2:1502): Communications failure - check the comms settings.")};
    const std::vector<CaptionText> lines = CaptionStrip(one, 200, 2, kAdvance);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, QStringLiteral("Channel 1, node"));
    EXPECT_TRUE(lines[1].text.endsWith(QStringLiteral("..."))) << lines[1].text.toStdString();
    EXPECT_LE(kAdvance(lines[1].text), 200);
}
