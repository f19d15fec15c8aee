#include "components/controls/numedit.h"

#include "tests/support/waitfor.h"

#include <QApplication>
#include <QClipboard>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A window with the box under test and a second box to move the focus to.
struct Panel
{
    QWidget window;
    CNumEdit* box = new CNumEdit;
    CNumEdit* other = new CNumEdit;

    Panel()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(box);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        box->setFocus();
        EXPECT_TRUE(testsupport::waitFor([this] { return box->hasFocus(); }));
    }

    // Types into an emptied box; returns what stands in it.
    QString type(const QString& keys)
    {
        box->clear();
        QTest::keyClicks(box, keys);
        return box->text();
    }

    void moveFocusAway()
    {
        other->setFocus();
        EXPECT_TRUE(testsupport::waitFor([this] { return other->hasFocus(); }));
    }
};

struct TypingCase
{
    const char* typed;
    const char* kept;
};

// The default locale is process-wide: each test that sets it puts it back.
struct LocaleScope
{
    QLocale saved;
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(saved); }
};

} // namespace

TEST(NumEdit, TypingKeepsToTheFormWithAPoint)
{
    LocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
    Panel panel;
    CNumEdit& box = *panel.box;
    EXPECT_EQ(box.decimalSeparator(), QLatin1Char('.'));
    box.setDecimals(3);
    box.setNegativeAllowed(true);
    const TypingCase withNegatives[] = {
        {"-12.3456", "-12.345"}, // no more than three decimals
        {"1-2", "12"},           // "-" only first
        {"--5", "-5"},
        {"1.2.3", "1.23"}, // one separator
        {"a1 b2+e", "12"}, // nothing but the form
        {"1,5", "1.5"},    // either decimal mark typed is this box's own
        {".5", ".5"},
    };
    for (const TypingCase& c : withNegatives)
        EXPECT_EQ(panel.type(c.typed), c.kept) << c.typed;

    box.setNegativeAllowed(false);
    EXPECT_EQ(panel.type("-4.5"), "4.5");
    box.setDecimals(0);
    // A fraction typed into a whole-number box stands, and is refused when taken with its
    // reason beside the box: never read as another number.
    box.setValue(5);
    QSignalSpy spy(panel.box, &CNumEdit::valueChanged);
    EXPECT_EQ(panel.type("12.7"), "12.7");
    QTest::keyClick(panel.box, Qt::Key_Return);
    EXPECT_EQ(spy.size(), 0);
    EXPECT_DOUBLE_EQ(box.value(), 5);
    EXPECT_EQ(box.text(), "5");
    EXPECT_TRUE(box.isShowingError());
    panel.type("12.0");
    QTest::keyClick(panel.box, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(box.value(), 12);
}

TEST(NumEdit, TypingKeepsToTheFormWithAGermanComma)
{
    LocaleScope german{QLocale(QLocale::German)};
    Panel panel;
    CNumEdit& box = *panel.box;
    EXPECT_EQ(box.decimalSeparator(), QLatin1Char(','));
    box.setDecimals(3);
    box.setNegativeAllowed(true);
    EXPECT_EQ(box.text(), "0,000");
    const TypingCase cases[] = {
        {"-12,3456", "-12,345"},
        {"1.5", "1,5"},
        {"1,2,3", "1,23"},
        {"7-,x5", "7,5"},
    };
    for (const TypingCase& c : cases)
        EXPECT_EQ(panel.type(c.typed), c.kept) << c.typed;

    // The value reads and shows with the comma.
    QSignalSpy spy(panel.box, &CNumEdit::valueChanged);
    panel.type("1,25");
    QTest::keyClick(panel.box, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(box.value(), 1.25);
    EXPECT_EQ(box.text(), "1,250");
    box.setValue(-0.5);
    EXPECT_EQ(box.text(), "-0,500");
    EXPECT_EQ(spy.size(), 1);
}

TEST(NumEdit, EditingKeysAndPastedTextFollowTheSameRules)
{
    LocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
    Panel panel;
    CNumEdit* box = panel.box;
    box->setDecimals(3);
    box->setNegativeAllowed(true);

    panel.type("12.5");
    QTest::keyClick(box, Qt::Key_Home);
    QTest::keyClick(box, Qt::Key_Minus);
    EXPECT_EQ(box->text(), "-12.5");
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Left);
    QTest::keyClick(box, Qt::Key_Left);
    QTest::keyClick(box, Qt::Key_Delete);
    EXPECT_EQ(box->text(), "-1.");
    // A refused key over a selection leaves the selection standing.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, "x");
    EXPECT_EQ(box->text(), "-1.");
    EXPECT_EQ(box->selectedText(), "-1.");
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "-1.");
    QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(box->text(), "");
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box->text(), "-1.");

    // Pasted text keeps only what typing could have put there.
    QApplication::clipboard()->setText("x-1.2.3y4");
    box->clear();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->text(), "-1.234");
    QApplication::clipboard()->setText("--");
    QTest::keyClick(box, Qt::Key_Home);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->text(), "-1.234");
}

TEST(NumEdit, EnterOrLeavingTakesTheValueOnce)
{
    LocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
    Panel panel;
    CNumEdit* box = panel.box;
    box->setDecimals(3);
    box->setNegativeAllowed(true);
    box->setRange(-100, 100);
    QSignalSpy spy(box, &CNumEdit::valueChanged);

    box->setValue(2.0004);
    EXPECT_EQ(box->text(), "2.000");
    EXPECT_TRUE(spy.isEmpty());

    panel.type("12.5");
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_EQ(spy.size(), 1);
    EXPECT_DOUBLE_EQ(spy.at(0).at(0).toDouble(), 12.5);
    EXPECT_EQ(box->text(), "12.500");
    panel.moveFocusAway();
    EXPECT_EQ(spy.size(), 1);

    // The same value typed again is no change.
    box->setFocus();
    ASSERT_TRUE(testsupport::waitFor([&] { return box->hasFocus(); }));
    panel.type("12.50");
    panel.moveFocusAway();
    EXPECT_EQ(spy.size(), 1);
    EXPECT_EQ(box->text(), "12.500");

    // Leaving the box takes a new value as Enter does.
    box->setFocus();
    ASSERT_TRUE(testsupport::waitFor([&] { return box->hasFocus(); }));
    panel.type("-.5");
    panel.moveFocusAway();
    ASSERT_EQ(spy.size(), 2);
    EXPECT_DOUBLE_EQ(box->value(), -0.5);
    EXPECT_EQ(box->text(), "-0.500");

    // Out of range, without a handler: the box's own error display, the value kept.
    box->setFocus();
    ASSERT_TRUE(testsupport::waitFor([&] { return box->hasFocus(); }));
    panel.type("500");
    QTest::keyClick(box, Qt::Key_Enter);
    EXPECT_TRUE(box->isShowingError());
    EXPECT_EQ(box->text(), "-0.500");
    EXPECT_DOUBLE_EQ(box->value(), -0.5);
    EXPECT_EQ(spy.size(), 2);
    // The display goes by itself.
    EXPECT_TRUE(testsupport::waitFor([&] { return !box->isShowingError(); }));
    // A lone "-" reads as nothing.
    panel.type("-");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->text(), "-0.500");
    EXPECT_EQ(spy.size(), 2);
}

TEST(NumEdit, TimeIsAFractionOfADay)
{
    Panel panel;
    CNumEdit* box = panel.box;
    box->setTimeFormat(true);
    EXPECT_EQ(box->text(), "00:00:00");
    QSignalSpy spy(box, &CNumEdit::valueChanged);
    int handled = 0;
    QString handledText;
    box->setInvalidEntryHandler([&](const QString& text) {
        ++handled;
        handledText = text;
    });

    struct TimeCase
    {
        const char* typed;
        double value;
        const char* shown;
    };
    const TimeCase cases[] = {
        {"12:00:00", 0.5, "12:00:00"},
        {"24:00:00", 1.0, "24:00:00"}, // a duration may pass a day
        {"0:0:1", 1.0 / 86400.0, "00:00:01"},
        {"99:59:59", (99 * 3600 + 59 * 60 + 59) / 86400.0, "99:59:59"},
        {"1a:2-:3.0", 1.0 / 24 + 2.0 / 1440 + 30.0 / 86400.0, "01:02:30"}, // digits and ":" only
    };
    for (const TimeCase& c : cases) {
        panel.type(c.typed);
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_DOUBLE_EQ(box->value(), c.value) << c.typed;
        EXPECT_EQ(box->text(), c.shown) << c.typed;
    }
    EXPECT_EQ(spy.size(), int(std::size(cases)));
    EXPECT_EQ(handled, 0);

    // Shown values are rounded to the second.
    box->setValue(0.5 + 0.4 / 86400.0);
    EXPECT_EQ(box->text(), "12:00:00");
    // Three hour digits cannot be typed under a 99-hour bound.
    EXPECT_EQ(panel.type("100:00:00"), "10:00:00");
}

TEST(NumEdit, AnInvalidTimeGoesToTheHandlerOnce)
{
    Panel panel;
    CNumEdit* box = panel.box;
    box->setTimeFormat(true);
    box->setValue(1.0 / 86400.0);
    QSignalSpy spy(box, &CNumEdit::valueChanged);
    QStringList handled;
    box->setInvalidEntryHandler([&](const QString& text) {
        handled.append(text);
        // What the box shows when the handler's message comes up.
        handled.append(box->text());
    });

    const char* invalid[] = {"00:61:00", "00:00:60", "12:00", "1::3"};
    for (const char* text : invalid) {
        handled.clear();
        panel.type(text);
        QTest::keyClick(box, Qt::Key_Return);
        // Enter then leaving the box with no edit between: one refusal, not two.
        panel.moveFocusAway();
        EXPECT_EQ(handled, QStringList({text, "00:00:01"})) << text;
        EXPECT_FALSE(box->isShowingError()) << text;
        EXPECT_DOUBLE_EQ(box->value(), 1.0 / 86400.0) << text;
        EXPECT_EQ(box->text(), "00:00:01") << text;
        box->setFocus();
        ASSERT_TRUE(testsupport::waitFor([&] { return box->hasFocus(); }));
    }
    EXPECT_TRUE(spy.isEmpty());

    // A value set beyond what may be typed is shown as it is, and leaving the box
    // untouched is no entry.
    handled.clear();
    box->setValue(5.0);
    EXPECT_EQ(box->text(), "120:00:00");
    panel.moveFocusAway();
    EXPECT_TRUE(handled.isEmpty());
    EXPECT_DOUBLE_EQ(box->value(), 5.0);

    // A lower hour bound set by the caller.
    box->setMaxHours(30);
    handled.clear();
    box->setFocus();
    ASSERT_TRUE(testsupport::waitFor([&] { return box->hasFocus(); }));
    panel.type("31:00:00");
    panel.moveFocusAway();
    EXPECT_EQ(handled.value(0), "31:00:00");
    EXPECT_TRUE(spy.isEmpty());
}

TEST(NumEdit, AReadOnlyBoxIsGreyAndTakesNoInput)
{
    Panel panel;
    CNumEdit* box = panel.box;
    box->setTextColour(Qt::white);
    box->setBackgroundColour(Qt::black);
    box->setDecimals(3);
    box->setValue(4.25);
    QSignalSpy spy(box, &CNumEdit::valueChanged);

    box->setReadOnly(true);
    EXPECT_EQ(box->palette().color(QPalette::Active, QPalette::Text), QColor(0x50, 0x50, 0x50));
    EXPECT_EQ(box->palette().color(QPalette::Active, QPalette::Base), QColor(Qt::black));
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClicks(box, "17");
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Return);
    panel.moveFocusAway();
    EXPECT_EQ(box->text(), "4.250");
    EXPECT_TRUE(spy.isEmpty());

    box->setReadOnly(false);
    EXPECT_EQ(box->palette().color(QPalette::Active, QPalette::Text), QColor(Qt::white));
}
