// The cursors panel on a real scope model: the colour buttons edit the scope's cursor
// colours, and the panel shows the active scope's when shown and when another editor
// changes them.
#include "panels/panelcursors.h"
#include "panels/panelhost.h"

#include "comms/comms.h"
#include "files/chartrecorderdoc.h"
#include "platform/clock.h"
#include "platform/userprompt.h"
#include "view/chartrecorderview.h"

#include "components/graph/graph.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Stands in for the frame: the panel's active document is whatever doc points at, so a test
// switches the panel to another scope by reassigning it, and the other hooks return fixed answers
// or do nothing.
struct Host final : PanelHost
{
    // Stays null until open() points it at the fixture's document.
    CChartRecorderDoc* doc = nullptr;
    CChartRecorderDoc* activeDocument() const override { return doc; }
    int protocol() const override { return 0; }
    bool autoEnable() const override { return true; }
    void showChannelPane(bool) override {}
    void showHelp(int) override {}
};

struct CursorsPanel : ::testing::Test
{
    // A full scope model, built over a CComms given nullptr and the system clock.
    CChartRecorderDoc doc{std::make_unique<CComms>(nullptr), Clock::system()};
    Host host;
    // The tests load its colours list with the answers the panel's colour requests get, taken in
    // order; std::nullopt plays a cancelled choice.
    ScriptedUserPrompt prompt;
    std::unique_ptr<CPanelCursors> panel;

    // Must run before button() or shown(), which dereference panel; the host's document is set
    // first so the panel is built against it.
    void open()
    {
        host.doc = &doc;
        panel = std::make_unique<CPanelCursors>(host);
        panel->show();
    }
    // Finds the button by object name, cursor1Colour or cursor2Colour; a missing one is recorded
    // as a failure tagged with the cursor number.
    QPushButton* button(int cursor) const
    {
        auto* b = panel->findChild<QPushButton*>(QStringLiteral("cursor%1Colour").arg(cursor));
        EXPECT_TRUE(b) << cursor;
        return b;
    }
    // Reads the colour the button displays from its "colour" property, so it can be compared with
    // the document's numbers.
    std::uint32_t shown(int cursor) const { return button(cursor)->property("colour").toUInt(); }
};

} // namespace

TEST_F(CursorsPanel, AChosenColourIsTheScopesAndMarksItChanged)
{
    open();
    // A clean baseline: a plain Refresh must not mark the document modified, or the later checks
    // of isModified would prove nothing.
    doc.setModified(false);
    panel->Refresh();
    EXPECT_FALSE(doc.isModified());

    // Two answers for two clicks: button 1 takes the first and button 2 the second.
    prompt.colours = {0x0000FFu, 0x00FF00u};
    QTest::mouseClick(button(1), Qt::LeftButton);
    EXPECT_EQ(doc.chartData().cursor1Colour, 0x0000FFu);
    EXPECT_EQ(shown(1), 0x0000FFu);
    EXPECT_TRUE(doc.isModified());
    // Cleared again so the second click's change is seen on its own.
    doc.setModified(false);
    QTest::mouseClick(button(2), Qt::LeftButton);
    EXPECT_EQ(doc.chartData().cursor2Colour, 0x00FF00u);
    EXPECT_EQ(shown(2), 0x00FF00u);
    EXPECT_TRUE(doc.isModified());

    // Cancelled: nothing changes.
    doc.setModified(false);
    // A cancelled choice: cursor 1 keeps the colour chosen above and the document stays
    // unmodified.
    prompt.colours = {std::nullopt};
    QTest::mouseClick(button(1), Qt::LeftButton);
    EXPECT_EQ(doc.chartData().cursor1Colour, 0x0000FFu);
    EXPECT_FALSE(doc.isModified());
}

// The document is swapped while the panel is hidden, so only showing it again can bring in the
// other scope's colour.
TEST_F(CursorsPanel, ShowsTheActiveScopesColoursWhenShownAndFollowsThem)
{
    open();
    CChartRecorderDoc other{std::make_unique<CComms>(nullptr), Clock::system()};
    other.setCursorColour(1, 0x123456);
    panel->hide();
    host.doc = &other;
    panel->show();
    EXPECT_EQ(shown(1), 0x123456u);

    // A change made straight on the model, not through the panel's buttons, still reaches the
    // button.
    other.setCursorColour(2, 0x654321); // another editor: the scope window, automation
    EXPECT_EQ(shown(2), 0x654321u);
    // The document that is no longer active is ignored: the button keeps the active scope's
    // colour.
    doc.setCursorColour(2, 0xABCDEF);
    EXPECT_EQ(shown(2), 0x654321u);
}

TEST_F(CursorsPanel, TheMeasurementsTableFollowsTheViewsCursors)
{
    // Analog and digital channel 0 get 1000 samples each, so a window between the cursors has data
    // in both tables.
    CChannel& a = doc.engine().channel(ChannelId::analog(0));
    a.enabled = true;
    a.Configure(1000, 1000, 0);
    CChannel& d = doc.engine().channel(ChannelId::digital(0));
    d.enabled = true;
    d.Configure(1000, 1000, 0);
    // Time is k*10 ms. The analog value k%100 climbs from 0 to 99 once a second, and the digital
    // value (k/25)%2 flips every 250 ms; for example, k = 125 gives 1, a rise at 1250 ms.
    for (int k = 0; k < 1000; ++k) {
        a.Push(k * 10, k % 100);
        d.Push(k * 10, (k / 25) % 2);
    }
    open();
    CChartRecorderView view(doc);
    view.resize(800, 600);
    // The panel gets measurements only through this signal, so the test wires it as the frame
    // would.
    QObject::connect(&view, &CChartRecorderView::cursorMeasurementsChanged, panel.get(),
                     &CPanelCursors::ShowMeasurements);
    view.Replot(true);
    auto* analog = panel->findChild<QTableWidget*>(QStringLiteral("analogMeasurementsTable"));
    auto* digital = panel->findChild<QTableWidget*>(QStringLiteral("digitalMeasurementsTable"));
    ASSERT_TRUE(analog && digital);
    // Before the cursors are shown the table stays hidden.
    EXPECT_FALSE(analog->isVisible());

    view.ShowCursors(true);
    // A drag of each cursor, as the graph reports it.
    const auto drag = [&](int cursor, double x) {
        // Moves the cursor first, then raises the signal a drag raises, so the view measures at
        // the new position.
        view.analogGraph().cursor(cursor)->setX(x);
        emit view.analogGraph().cursorMoved(cursor, x, 0, true);
    };
    // Cursors at 1000 and 2000 ms cover k = 100..200: values 0..99, then 0 again at k = 200. So
    // the minimum is 0, the maximum is 99 at k = 199 (1.990 s), and a span of 1 s gives 1 Hz.
    drag(1, 1000);
    drag(2, 2000);
    ASSERT_TRUE(analog->isVisible());
    ASSERT_EQ(analog->rowCount(), 1);
    const auto cell = [](QTableWidget* t, int column) { return t->item(0, column)->text(); };
    EXPECT_EQ(cell(analog, 1), QStringLiteral("0.000"));  // minimum
    EXPECT_EQ(cell(analog, 2), QStringLiteral("99.000")); // maximum
    EXPECT_EQ(cell(analog, 7), QStringLiteral("1.990"));  // its time in seconds
    EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("analogMeasureSpan"))->text(),
              QString::fromUtf8("Analog: \u0394t = 1.000 s, 1/\u0394t = 1.000 Hz"));
    // The digital cursors follow the analog ones: 1000..2000 ms rises at 1250 and 1750 and
    // falls at 1500 and 2000.
    ASSERT_TRUE(digital->isVisible());
    EXPECT_EQ(cell(digital, 1), QStringLiteral("2"));
    EXPECT_EQ(cell(digital, 2), QStringLiteral("2"));

    // Now k = 100..150: values 0..50, maximum 50, mean (0+50)/2 = 25.
    drag(2, 1500);
    EXPECT_EQ(cell(analog, 2), QStringLiteral("50.000"));
    EXPECT_EQ(cell(analog, 4), QStringLiteral("25.000")); // the mean of 0..50

    // Cursors on the same spot: one sample, and no frequency.
    drag(2, 1000);
    EXPECT_EQ(cell(analog, 3), QStringLiteral("0.000"));
    EXPECT_TRUE(panel->findChild<QLabel*>(QStringLiteral("analogMeasureSpan"))
                    ->text()
                    .endsWith(QString::fromUtf8("\u2014 Hz")));

    // Hiding the cursors hides the table again.
    view.ShowCursors(false);
    EXPECT_FALSE(analog->isVisible());
}
