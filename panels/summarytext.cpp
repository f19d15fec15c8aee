/*
 * Turns channel settings into summary-panel text, and computes the summary and cursor panel
 * layouts as plain rectangles and points. SummaryLine builds a prefix, an identity, optional units
 * and a description. CursorColumns picks the column count that CursorGroupPlaces uses to arrange
 * three groups around the digital group.
 */
#include "summarytext.h"

#include "capture/channelsettings.h"
#include "drive/paramnumber.h"
#include "platform/locale.h"

#include <algorithm>

namespace PanelText {

namespace {

// What names the channel's object: a variable's name, or the parameter in the form the
// channel panel shows it; empty for a channel with nothing bound.
QString Identity(const ChannelSettings& c)
{
    // Any objectType other than 1 takes its stored description as the identity; only type 1 is
    // formatted from the menu and parameter numbers.
    if (c.objectType != 1)
        return c.paramDesc;
    // Menu 0 with parameter 0 counts as unbound, and the empty result makes SummaryLine print "Not
    // configured".
    if (c.menu == 0 && c.parameter == 0)
        return QString();
    const ParamAddress address{c.menu, c.parameter, c.bitNumber};
    if (c.alphaMenu)
        return ParamNumber::LetterDisplay(address);
    return ParamNumber::Format(address, true, true, true);
}

} // namespace

namespace {

// ", description" only when there is one: no line ends in a dangling comma.
QString WithDescription(const QString& identity, const QString& description)
{
    return description.trimmed().isEmpty() ? identity : QStringLiteral("%1, %2").arg(identity, description);
}

} // namespace

QString SummaryLine(ChannelId id, const ChannelSettings& channel)
{
    const QString prefix =
        (id.isDigital() ? QStringLiteral("DigiCh%1: ") : QStringLiteral("Ch%1: ")).arg(id.number());
    const QString identity = Identity(channel);
    if (identity.isEmpty())
        return prefix + QStringLiteral("Not configured");
    if (channel.paramUnits.trimmed().isEmpty()) {
        // Without units an analog variable's line names only the variable; a digital one
        // repeats it as the description.
        const QString description = channel.objectType == 1 || id.isDigital() ? channel.paramDesc : QString();
        return prefix + WithDescription(identity, description);
    }
    // With units, the description is appended for every object type, unlike in the unit-less
    // branch above.
    return prefix +
           WithDescription(QStringLiteral("%1 (%2)").arg(identity, channel.paramUnits), channel.paramDesc);
}

SummaryRects SummaryLayout(QSize client, bool analogHidden, bool digitalHidden)
{
    const QRect all(QPoint(0, 0), client);
    if (!analogHidden && digitalHidden)
        return {all, QRect(0, 0, client.width(), 0)};
    if (analogHidden && !digitalHidden)
        return {QRect(0, client.height(), client.width(), 0), all};
    // Integer division: a 100-pixel-high client gives the digital list height 33, and the analog
    // list starts at y 33 with height 67.
    const int third = client.height() / 3;
    return {QRect(0, third, client.width(), client.height() - third), QRect(0, 0, client.width(), third)};
}

int CursorColumns(int clientWidth, int digitalGroupWidth)
{
    // The max stops a group width of -10 or less from dividing by zero; e.g. 500 wide with
    // 110-pixel groups gives 500/120 = 4.
    return std::clamp(clientWidth / std::max(1, digitalGroupWidth + 10), 1, 4);
}

std::array<QPoint, 3> CursorGroupPlaces(int columns, const QRect& digital, const std::array<QSize, 3>& sizes)
{
    constexpr int gap = 5;
    // QRect::right() is left + width - 1, hence the +1, so that exactly 5 pixels lie between the
    // edges.
    const auto rightOf = [](const QRect& r) { return QPoint(r.right() + 1 + gap, r.top()); };
    const auto below = [](const QRect& r) { return QPoint(r.left(), r.bottom() + 1 + gap); };
    std::array<QRect, 3> placed;
    const auto place = [&](int i, QPoint at) { placed[i] = QRect(at, sizes[i]); };
    // Groups are placed relative to the digital group or to groups already placed, so the order
    // within a case matters.
    switch (std::clamp(columns, 1, 4)) {
    case 1:
        place(0, below(digital));
        place(1, below(placed[0]));
        place(2, below(placed[1]));
        break;
    case 2:
        place(0, rightOf(digital));
        place(1, below(digital));
        place(2, rightOf(placed[1]));
        break;
    case 3:
        place(0, rightOf(digital));
        place(1, rightOf(placed[0]));
        place(2, below(digital));
        break;
    default:
        place(0, rightOf(digital));
        place(1, rightOf(placed[0]));
        place(2, rightOf(placed[1]));
        break;
    }
    return {placed[0].topLeft(), placed[1].topLeft(), placed[2].topLeft()};
}

QString ReadoutText(double value)
{
    // Uses three decimals, then swaps the '.' that QString::number writes for the locale's
    // separator.
    return QString::number(value, 'f', 3).replace(QLatin1Char('.'), DecimalSeparator());
}

} // namespace PanelText
