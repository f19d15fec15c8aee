// The cursors and summary panels on a real scope model, under real mouse events.
#include "panels/panelchannels.h"
#include "panels/panelcursors.h"
#include "panels/panelhost.h"
#include "panels/panelsummary.h"

#include "comms/comms.h"
#include "files/chartrecorderdoc.h"
#include "platform/clock.h"
#include "platform/userprompt.h"

#include "qtprinters.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Like the other test's host, but it records each request to show a channel pane, so a test can
// check which pane (true for digital) was asked for.
struct Host final : PanelHost
{
    CChartRecorderDoc* doc = nullptr;
    std::vector<bool> panesShown; // true: digital
    CChartRecorderDoc* activeDocument() const override { return doc; }
    int protocol() const override { return 0; }
    bool autoEnable() const override { return true; }
    void showChannelPane(bool digital) override { panesShown.push_back(digital); }
    void showHelp(int) override {}
};

// Wires the document into the host once, so every panel built from host sees this scope.
struct Scope
{
    CChartRecorderDoc doc{std::make_unique<CComms>(nullptr), Clock::system()};
    Host host;
    Scope() { host.doc = &doc; }
};

// A list line's dot colour: the middle pixel of its icon.
QColor DotColour(QListWidgetItem* item)
{
    // Renders the icon at 16x16 and samples its centre, where the dot is drawn.
    const QImage image = item->icon().pixmap(16, 16).toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Where a list line is, for a click on it.
QPoint LineCentre(QListWidget* list, int row)
{
    // The centre of the row's rectangle in viewport coordinates, for the QTest clicks on
    // list->viewport().
    return list->visualItemRect(list->item(row)).center();
}

} // namespace

TEST(PanelCursors, ShowsTheReadoutsAndArrangesItsGroupsInColumns)
{
    Scope scope;
    CPanelCursors panel(scope.host);
    // The call with false fills readouts 3 to 8 and the call with true fills readouts 0 to 2. The
    // second and third values of the false call land in readout5 and readout4, and the true call's
    // last three values show nowhere.
    panel.ShowReadouts(false, CursorReadouts{1.5, 2.25, -3, 4, 0.75, 7});
    panel.ShowReadouts(true, CursorReadouts{0.5, 1, 0, 0, 0.5, 0});
    QStringList texts;
    for (int i = 0; i < 9; ++i)
        texts << panel.findChild<QLineEdit*>(QStringLiteral("readout%1").arg(i))->text();
    EXPECT_EQ(texts, QStringList(
                         {"0.500", "1.000", "0.500", "1.500", "-3.000", "2.250", "4.000", "0.750", "7.000"}));

    // Three group widths: both cursors beside the digital group, the measurements below it.
    const QWidget* digital = panel.findChild<QWidget*>(QStringLiteral("digitalCursors"));
    const QWidget* cursor1 = panel.findChild<QWidget*>(QStringLiteral("analogCursor1"));
    const QWidget* cursor2 = panel.findChild<QWidget*>(QStringLiteral("analogCursor2"));
    const QWidget* measurements = panel.findChild<QWidget*>(QStringLiteral("analogMeasurements"));
    // Before the panel is shown and sized, it has one column: the groups stack, and cursor 1 sits
    // below the digital group.
    EXPECT_EQ(panel.columns(), 1);
    EXPECT_GT(cursor1->y(), digital->geometry().bottom());
    panel.show();
    // A width of three group widths, each with 10 px extra, plus 5 fits three columns. Groups sit
    // 5 px apart (right() is x + width - 1, so right() + 6 leaves a 5 px gap), and the digital
    // group keeps a 5 px margin.
    panel.resize(3 * (digital->width() + 10) + 5, 400);
    EXPECT_EQ(panel.columns(), 3);
    EXPECT_EQ(cursor1->pos(), QPoint(digital->geometry().right() + 6, digital->y()));
    EXPECT_EQ(cursor2->pos(), QPoint(cursor1->geometry().right() + 6, digital->y()));
    EXPECT_EQ(measurements->pos(), QPoint(digital->x(), digital->geometry().bottom() + 6));
    EXPECT_EQ(digital->pos(), QPoint(5, 5));
}

TEST(PanelCursors, ColourButtonsSetTheScopesCursorColours)
{
    Scope scope;
    CPanelCursors panel(scope.host);
    ScriptedUserPrompt prompt;
    // The first click gets green; the second click gets nullopt and counts as cancelled.
    prompt.colours.push_back(0x00FF00u);
    prompt.colours.push_back(std::nullopt);
    int announced = 0;
    QObject::connect(&scope.doc, &CChartRecorderDoc::chartDataChanged, [&announced] { ++announced; });
    auto* button1 = panel.findChild<QPushButton*>(QStringLiteral("cursor1Colour"));
    auto* button2 = panel.findChild<QPushButton*>(QStringLiteral("cursor2Colour"));
    const std::uint32_t before2 = scope.doc.chartData().cursor2Colour;
    panel.show();
    QTest::mouseClick(button1, Qt::LeftButton);
    QTest::mouseClick(button2, Qt::LeftButton); // cancelled
    EXPECT_EQ(scope.doc.chartData().cursor1Colour, 0x00FF00u);
    EXPECT_EQ(scope.doc.chartData().cursor2Colour, before2);
    // Only the accepted choice announces chartDataChanged; the cancelled click emits nothing.
    EXPECT_EQ(announced, 1);
    // The button's icon is redrawn in the chosen colour; pixel (4,4) lies inside the swatch.
    EXPECT_EQ(button1->icon().pixmap(button1->iconSize()).toImage().pixelColor(4, 4), QColor(0, 255, 0));
}

TEST(PanelSummary, LinesDotsAndTicksFollowTheScope)
{
    Scope scope;
    CPanelChannels analog(scope.host, ChannelId::Set::Analog);
    CPanelSummary summary(scope.host);
    // The frame refreshes the summary on every channel announcement.
    QObject::connect(&scope.doc, &CChartRecorderDoc::channelSettingsChanged, &summary,
                     &CPanelSummary::Refresh);
    // The channel colour 0x0000FF shows as a red dot, and 0xFF0000 below shows as blue, so the low
    // byte of the value is red.
    scope.doc.EditChannel(ChannelId::analog(0), [](CChannel& c) {
        c.menu = 5;
        c.parameter = 3;
        c.paramDesc = QStringLiteral("Motor speed");
        c.paramUnits = QStringLiteral("rpm");
        c.colour = 0x0000FF;
    });
    summary.resize(300, 300);
    summary.show();
    QListWidget* list = summary.analogList();
    // Eight analog lines and four digital ones, including channels not configured.
    ASSERT_EQ(list->count(), 8);
    ASSERT_EQ(summary.digitalList()->count(), 4);
    // Menu 5 and parameter 3 print as #05.003, followed by the units in brackets and then the
    // description.
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Ch1: #05.003 (rpm), Motor speed"));
    EXPECT_EQ(list->item(2)->text(), QStringLiteral("Ch3: Not configured"));
    EXPECT_EQ(summary.digitalList()->item(1)->text(), QStringLiteral("DigiCh2: Not configured"));
    EXPECT_EQ(DotColour(list->item(0)), QColor(255, 0, 0));

    // A colour change reaches the dot.
    scope.doc.EditChannel(ChannelId::analog(0), [](CChannel& c) { c.colour = 0xFF0000; });
    EXPECT_EQ(DotColour(list->item(0)), QColor(0, 0, 255));

    // Ticking a channel without a parameter: the channels panel refuses, the box unticks.
    ScriptedUserPrompt prompt;
    const QRect box3 = list->visualItemRect(list->item(2));
    // The click lands 8 px into the line, on its tick box. Channel 3 has no parameter, so the
    // prompt records the refusal and the box goes back to unticked.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(box3.left() + 8, box3.center().y()));
    EXPECT_EQ(prompt.texts(),
              QStringList({"A parameter must be selected before the channel can be enabled."}));
    EXPECT_EQ(list->item(2)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(scope.doc.channel(ChannelId::analog(2)).enabled);

    // Ticking a channel with a parameter enables it through the model, and the channel's
    // panel, which the summary never touches, follows.
    const QRect box1 = list->visualItemRect(list->item(0));
    // The summary ticks through the model; the document becoming modified shows the change went
    // through CChartRecorderDoc.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(box1.left() + 8, box1.center().y()));
    EXPECT_TRUE(scope.doc.channel(ChannelId::analog(0)).enabled);
    EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
    EXPECT_TRUE(scope.doc.isModified());

    // A double click goes to the channel in its pane.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, LineCentre(list, 5));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, LineCentre(list, 5));
    EXPECT_EQ(scope.host.panesShown, std::vector<bool>{false});
    EXPECT_EQ(analog.selectedIndex(), 5);
}

TEST(PanelSummary, AHiddenChannelPaneGivesItsRoomToTheOtherList)
{
    Scope scope;
    CPanelSummary summary(scope.host);
    summary.resize(300, 240);
    summary.show();
    // With both panes shown, digital takes the top third (80 of 240) and analog the remaining two
    // thirds.
    EXPECT_EQ(summary.digitalList()->geometry(), QRect(0, 0, 300, 80));
    EXPECT_EQ(summary.analogList()->geometry(), QRect(0, 80, 300, 160));
    // The second argument hides the digital list and the first hides the analog one; the visible
    // list then takes the whole client area.
    summary.SetHidden(false, true);
    EXPECT_EQ(summary.analogList()->geometry(), QRect(0, 0, 300, 240));
    EXPECT_FALSE(summary.digitalList()->isVisible());
    summary.SetHidden(true, false);
    EXPECT_EQ(summary.digitalList()->geometry(), QRect(0, 0, 300, 240));
    EXPECT_FALSE(summary.analogList()->isVisible());
}
