// The cursors panel on a real scope model: the colour buttons edit the scope's cursor
// colours, and the panel shows the active scope's when shown and when another editor
// changes them.
#include "panels/panelcursors.h"
#include "panels/panelhost.h"

#include "comms/comms.h"
#include "files/chartrecorderdoc.h"
#include "platform/clock.h"
#include "platform/userprompt.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Host final : PanelHost
{
    CChartRecorderDoc* doc = nullptr;
    CChartRecorderDoc* activeDocument() const override { return doc; }
    int protocol() const override { return 0; }
    bool autoEnable() const override { return true; }
    void showChannelPane(bool) override {}
    void showHelp(int) override {}
};

struct CursorsPanel : ::testing::Test
{
    CChartRecorderDoc doc{std::make_unique<CComms>(nullptr), Clock::system()};
    Host host;
    ScriptedUserPrompt prompt;
    std::unique_ptr<CPanelCursors> panel;

    void open()
    {
        host.doc = &doc;
        panel = std::make_unique<CPanelCursors>(host);
        panel->show();
    }
    QPushButton* button(int cursor) const
    {
        auto* b = panel->findChild<QPushButton*>(QStringLiteral("cursor%1Colour").arg(cursor));
        EXPECT_TRUE(b) << cursor;
        return b;
    }
    std::uint32_t shown(int cursor) const { return button(cursor)->property("colour").toUInt(); }
};

} // namespace

TEST_F(CursorsPanel, AChosenColourIsTheScopesAndMarksItChanged)
{
    open();
    doc.setModified(false);
    panel->Refresh();
    EXPECT_FALSE(doc.isModified());

    prompt.colours = {0x0000FFu, 0x00FF00u};
    QTest::mouseClick(button(1), Qt::LeftButton);
    EXPECT_EQ(doc.chartData().cursor1Colour, 0x0000FFu);
    EXPECT_EQ(shown(1), 0x0000FFu);
    EXPECT_TRUE(doc.isModified());
    doc.setModified(false);
    QTest::mouseClick(button(2), Qt::LeftButton);
    EXPECT_EQ(doc.chartData().cursor2Colour, 0x00FF00u);
    EXPECT_EQ(shown(2), 0x00FF00u);
    EXPECT_TRUE(doc.isModified());

    // Cancelled: nothing changes.
    doc.setModified(false);
    prompt.colours = {std::nullopt};
    QTest::mouseClick(button(1), Qt::LeftButton);
    EXPECT_EQ(doc.chartData().cursor1Colour, 0x0000FFu);
    EXPECT_FALSE(doc.isModified());
}

TEST_F(CursorsPanel, ShowsTheActiveScopesColoursWhenShownAndFollowsThem)
{
    open();
    CChartRecorderDoc other{std::make_unique<CComms>(nullptr), Clock::system()};
    other.setCursorColour(1, 0x123456);
    panel->hide();
    host.doc = &other;
    panel->show();
    EXPECT_EQ(shown(1), 0x123456u);

    other.setCursorColour(2, 0x654321); // another editor: the scope window, automation
    EXPECT_EQ(shown(2), 0x654321u);
    doc.setCursorColour(2, 0xABCDEF);
    EXPECT_EQ(shown(2), 0x654321u);
}
