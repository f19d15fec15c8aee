/*
 * Checks the saving box, which shows a message while the caller works without returning to the
 * event loop. After a single ShowText call it must be visible, already painted, frameless,
 * modeless and centred on its screen, keeping the text as given while the label shows it with CRLF
 * turned into LF.
 */
#include "dialogs/dlgsaving.h"

#include "qtprinters.h"

#include <QEvent>
#include <QLabel>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

// Counts the paints a widget receives.
class PaintCounter : public QObject
{
public:
    // Only counts; returning false lets every event reach the label as usual.
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

TEST(DlgSaving, ShowsTheTextPaintedFramelessModelessAndCentred)
{
    struct Case
    {
        QString text;
        QString shown;
    };
    const Case cases[] = {
        {"\r\nSaving scope data, please wait...", "\nSaving scope data, please wait..."},
        {"Loading scope data, please wait... \r\nWARNING! Large scope files may take some time to load.",
         "Loading scope data, please wait... \nWARNING! Large scope files may take some time to load."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        CDlgSaving box;
        PaintCounter counter;
        // Installed before ShowText, so paints done inside that call are counted.
        box.label()->installEventFilter(&counter);
        box.ShowText(c.text);
        // The caller's work starts at once and blocks the event loop: the box must
        // already be on screen with its text drawn.
        EXPECT_TRUE(box.isVisible());
        EXPECT_GT(counter.paints, 0);
        EXPECT_FALSE(box.isPainting());
        EXPECT_EQ(box.label()->text(), c.shown);
        EXPECT_EQ(box.text(), c.text);
        EXPECT_TRUE(box.windowFlags() & Qt::FramelessWindowHint);
        EXPECT_FALSE(box.isModal());
        EXPECT_EQ(box.windowModality(), Qt::NonModal);
        const QPoint centre = box.screen()->availableGeometry().center();
        EXPECT_LE((box.frameGeometry().center() - centre).manhattanLength(), 2);
    }
}
