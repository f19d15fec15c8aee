#pragma once

#include "capture/channelid.h"

#include <QRect>
#include <QSize>
#include <QString>

#include <array>

struct ChannelSettings;

// What the cursors and summary panels compute, without widgets.
namespace PanelText {

// A channel's line in the channel summary: "Ch3: Not configured", "Ch1: #05.003, Motor speed",
// "Ch1: #05.003 (rpm), Motor speed", and "DigiCh..." for the digital set.
QString SummaryLine(ChannelId id, const ChannelSettings& channel);

// The rectangles of the two summary lists in a panel of `client` size: the list of a hidden
// channel pane gives its room to the other; with both shown (or both hidden) the digital
// list takes the top third and the analog list the rest.
struct SummaryRects
{
    QRect analog;
    QRect digital;
};
SummaryRects SummaryLayout(QSize client, bool analogHidden, bool digitalHidden);

// How many columns of cursor groups fit: the client width over the digital group's
// width plus 10, within 1..4.
int CursorColumns(int clientWidth, int digitalGroupWidth);

// Where the three analog cursor groups go (cursor 1, cursor 2, measurements) for a column
// count, around the digital group that never moves; gaps are 5 pixels.
std::array<QPoint, 3> CursorGroupPlaces(int columns, const QRect& digitalGroup,
                                        const std::array<QSize, 3>& sizes);

// A cursor readout as its box shows it: three decimals with the locale's separator.
QString ReadoutText(double value);

} // namespace PanelText
