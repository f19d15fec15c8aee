// The decimal entry box under real keys and mouse: typing, limits, decimal places, the
// spin buttons, the run-time and design-time errors, the property bag and the layout.
#include "velquist/dectext.h"

#include "qtprinters.h"
#include "waitfor.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A shown, active window with the box and a second field to take the focus away.
struct Host
{
    QWidget window;
    DecText* box = new DecText;
    QLineEdit* other = new QLineEdit;

    Host()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(box);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    QLineEdit* edit() const { return box->findChild<QLineEdit*>(QStringLiteral("DecTextBox")); }
    QWidget* up() const { return box->findChild<QWidget*>(QStringLiteral("DecTextUp")); }
    QWidget* down() const { return box->findChild<QWidget*>(QStringLiteral("DecTextDown")); }

    void typeOver(const QString& text) const
    {
        edit()->setFocus();
        QTest::keyClick(edit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit(), text);
    }
    void leave() const
    {
        other->setFocus();
        EXPECT_TRUE(testsupport::waitFor([this] { return !edit()->hasFocus(); }));
    }
};

// A left-button event; a move comes with no button held.
void sendMouse(QWidget* target, QEvent::Type type)
{
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    const bool down = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    QMouseEvent event(type, at, target->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

int twips(const QWidget& w, int twips)
{
    return (twips * w.logicalDpiY() + 720) / 1440;
}

} // namespace

TEST(DecText, TypingSetsTheValueFromTheTextAndLeavingShowsIt)
{
    struct Case
    {
        const char* typed;
        const char* shown; // what stays in the box while typing
        int value;
        bool changed;
        const char* afterLeaving;
    };
    const Case cases[] = {
        {"12.345", "12.345", 1234, true, "12.34"},
        {"12", "12", 1200, true, "12.00"},
        {"12.3", "12.3", 1230, true, "12.30"},
        {"-0.05", "-0.05", -5, true, "-0.05"},
        {"1a2", "12", 1200, true, "12.00"}, // the letter is discarded
        {"$", "$", 0, false, "0.00"},       // let through, but not a number
        {"1 2:3", "123", 12300, true, "123.00"},
    };
    for (const Case& k : cases) {
        Host host;
        QSignalSpy changes(host.box, &DecText::Change);
        host.typeOver(QString::fromUtf8(k.typed));
        EXPECT_EQ(host.edit()->text(), QString::fromUtf8(k.shown)) << k.typed;
        EXPECT_EQ(host.box->value(), k.value) << k.typed;
        EXPECT_EQ(!changes.isEmpty(), k.changed) << k.typed;
        host.leave();
        EXPECT_EQ(host.edit()->text(), QString::fromUtf8(k.afterLeaving)) << k.typed;
    }
}

TEST(DecText, OutOfRangeTypingKeepsTheValueAndFiresNoChange)
{
    Host host;
    host.box->setMinValue(0);
    host.box->setMaxValue(6000);
    host.box->setValue(100);
    host.typeOver(QStringLiteral("60.0"));
    EXPECT_EQ(host.box->value(), 6000);

    QSignalSpy changes(host.box, &DecText::Change);
    QTest::keyClick(host.edit(), Qt::Key_1);
    EXPECT_EQ(host.edit()->text(), QStringLiteral("60.01"));
    EXPECT_EQ(host.box->value(), 6000);
    EXPECT_TRUE(changes.isEmpty());

    host.leave();
    EXPECT_EQ(host.edit()->text(), QStringLiteral("60.00"));
    EXPECT_EQ(host.box->value(), 6000);
}

TEST(DecText, SettersKeepTheirRules)
{
    DecText box;
    QSignalSpy changes(&box, &DecText::Change);
    box.setValue(1234);
    EXPECT_EQ(box.findChild<QLineEdit*>()->text(), QStringLiteral("12.34"));
    EXPECT_EQ(changes.size(), 1);

    // Decimal places outside 0..6 change nothing; others re-read the same integer.
    box.setDecimalPlaces(7);
    box.setDecimalPlaces(-1);
    EXPECT_EQ(box.decimalPlaces(), 2);
    box.setDecimalPlaces(1);
    EXPECT_EQ(box.findChild<QLineEdit*>()->text(), QStringLiteral("123.4"));
    EXPECT_EQ(box.value(), 1234);
    EXPECT_EQ(box.divisor(), 10);

    // A value outside the limits is ignored without a Change.
    box.setMinValue(0);
    box.setMaxValue(2000);
    changes.clear();
    box.setValue(2001);
    box.setValue(-1);
    EXPECT_EQ(box.value(), 1234);
    EXPECT_TRUE(changes.isEmpty());

    // A maximum below the minimum takes the minimum with it, and the box shows it.
    box.setMinValue(100);
    box.setMaxValue(50);
    EXPECT_EQ(box.minValue(), 50);
    EXPECT_EQ(box.maxValue(), 50);
    EXPECT_EQ(box.findChild<QLineEdit*>()->text(), QStringLiteral("5.0"));
    EXPECT_EQ(box.value(), 50);
    box.setMinValue(70);
    EXPECT_EQ(box.maxValue(), 70);
    EXPECT_EQ(box.value(), 70);
}

TEST(DecText, TextAndDivisorAreRefusedAsAtRunTimeOrDesignTime)
{
    DecText box;
    box.setValue(1234);
    EXPECT_EQ(box.text(), QString());
    EXPECT_EQ(box.lastError(), DecText::Error::GetNotSupportedAtRunTime);
    EXPECT_EQ(box.setText(QStringLiteral("1.00")), DecText::Error::SetNotSupportedAtRunTime);
    EXPECT_EQ(box.setDivisor(1), DecText::Error::SetNotSupportedAtRunTime);
    // The same through the property system, as a late-bound caller sees it.
    box.setProperty("Text", QStringLiteral("2.00"));
    EXPECT_EQ(box.lastError(), DecText::Error::SetNotSupportedAtRunTime);
    EXPECT_EQ(box.value(), 1234);
    EXPECT_EQ(box.property("Divisor").toInt(), 100);
    EXPECT_EQ(int(DecText::Error::GetNotSupportedAtRunTime), 393);
    EXPECT_EQ(DecText::errorText(DecText::Error::SetNotPermitted), QStringLiteral("Set not permitted"));

    box.setDesignTime(true);
    EXPECT_EQ(box.text(), QStringLiteral("12.34"));
    EXPECT_EQ(box.lastError(), DecText::Error::None);
    EXPECT_EQ(box.setText(QStringLiteral("1.5")), DecText::Error::None);
    EXPECT_EQ(box.value(), 150);
    EXPECT_EQ(box.setText(QStringLiteral("x")), DecText::Error::None);
    EXPECT_EQ(box.value(), 150);
    EXPECT_EQ(box.setDivisor(1), DecText::Error::SetNotPermitted);
}

TEST(DecText, AShortClickStepsOnceOnReleaseAndADoubleClickOnceMore)
{
    Host host;
    host.box->setSpinDelay(10000); // far beyond the click: the release makes the step
    host.box->setSpinChangeValue(5);
    QSignalSpy changes(host.box, &DecText::Change);

    sendMouse(host.up(), QEvent::MouseButtonPress);
    EXPECT_TRUE(host.box->isSpinning());
    EXPECT_EQ(host.box->value(), 0);
    sendMouse(host.up(), QEvent::MouseButtonRelease);
    EXPECT_FALSE(host.box->isSpinning());
    EXPECT_EQ(host.box->value(), 5);
    EXPECT_EQ(host.edit()->text(), QStringLiteral("0.05"));
    EXPECT_EQ(changes.size(), 1);

    sendMouse(host.down(), QEvent::MouseButtonPress);
    sendMouse(host.down(), QEvent::MouseButtonRelease);
    sendMouse(host.down(), QEvent::MouseButtonDblClick);
    EXPECT_EQ(host.box->value(), -5); // one step for the click, one for the double click
    EXPECT_FALSE(host.box->isSpinning());
    sendMouse(host.down(), QEvent::MouseButtonRelease);
    EXPECT_EQ(host.box->value(), -5);

    // Spin buttons work only while the box is enabled.
    host.box->setBoxEnabled(false);
    sendMouse(host.up(), QEvent::MouseButtonPress);
    sendMouse(host.up(), QEvent::MouseButtonRelease);
    EXPECT_EQ(host.box->value(), -5);
}

TEST(DecText, HoldingRepeatsAfterTheDelayAndStopsAtTheLimit)
{
    Host host;
    host.box->setSpinDelay(60);
    host.box->setSpinSpeed(5);
    host.box->setMinValue(0);
    host.box->setValue(9);
    host.box->setSpinChangeValue(2);

    QElapsedTimer held;
    qint64 firstStepAfter = -1;
    QObject::connect(host.box, &DecText::Change, [&] {
        if (firstStepAfter < 0)
            firstStepAfter = held.elapsed();
    });
    held.start();
    sendMouse(host.down(), QEvent::MouseButtonPress);
    // Repeats carry on while held, and the limit holds: 9, 7, ..., 1, then 0, never -1.
    EXPECT_TRUE(testsupport::waitFor([&] { return host.box->value() <= 0; }));
    EXPECT_EQ(host.box->value(), 0);
    EXPECT_GE(firstStepAfter, 60);
    EXPECT_TRUE(host.box->isSpinning());
    sendMouse(host.down(), QEvent::MouseButtonRelease);
    EXPECT_FALSE(host.box->isSpinning());
    EXPECT_EQ(host.box->value(), 0);
}

TEST(DecText, AnEntryIsCommittedWhenTakenAndNotWhileTyping)
{
    Host host;
    host.box->setMinValue(1);
    host.box->setMaxValue(6000);
    host.box->setValue(10);
    QSignalSpy commits(host.box, &DecText::Commit);
    QSignalSpy invalid(host.box, &DecText::InvalidEntry);

    host.typeOver(QStringLiteral("12.5"));
    EXPECT_EQ(host.box->value(), 1250);
    EXPECT_EQ(commits.size(), 0);
    QTest::keyClick(host.edit(), Qt::Key_Return);
    EXPECT_EQ(commits.size(), 1);
    EXPECT_EQ(host.edit()->text(), QStringLiteral("12.50"));
    // Leaving without typing again takes nothing.
    host.leave();
    EXPECT_EQ(commits.size(), 1);

    // Leaving after typing takes the entry.
    host.typeOver(QStringLiteral("7"));
    host.leave();
    EXPECT_EQ(commits.size(), 2);
    EXPECT_EQ(host.box->value(), 700);

    // A text the box cannot take: no commit, and the box shows its value again.
    for (const char* typed : {"100", "0", "-", "-1"}) {
        invalid.clear();
        host.typeOver(QString::fromLatin1(typed));
        QTest::keyClick(host.edit(), Qt::Key_Return);
        EXPECT_EQ(invalid.size(), 1) << typed;
        EXPECT_EQ(commits.size(), 2) << typed;
    }
    EXPECT_EQ(host.edit()->text(), QStringLiteral("10.00")); // the last valid value of "100"

    // Setting the value is no entry; a spin step that moves it is.
    host.box->setValue(500);
    EXPECT_EQ(commits.size(), 2);
    host.box->setSpinDelay(10000);
    sendMouse(host.up(), QEvent::MouseButtonPress);
    sendMouse(host.up(), QEvent::MouseButtonRelease);
    EXPECT_EQ(commits.size(), 3);
    EXPECT_EQ(host.box->value(), 501);
    host.box->setValue(6000);
    sendMouse(host.up(), QEvent::MouseButtonPress);
    sendMouse(host.up(), QEvent::MouseButtonRelease);
    EXPECT_EQ(commits.size(), 3); // at the limit: nothing moved
}

TEST(DecText, ASpinEndsWhenAModalDialogBlocksTheWindow)
{
    // A container that answers a step with a modal warning: the release goes to the blocked
    // window, and the spin must not outlive the dialog.
    Host host;
    host.box->setSpinDelay(0);
    host.box->setSpinSpeed(5);
    int steps = 0;
    bool spinningUnderTheDialog = true;
    QObject::connect(host.box, &DecText::Change, [&] {
        if (++steps > 1)
            return;
        QDialog warning(&host.window);
        QTimer::singleShot(0, &warning, [&] {
            spinningUnderTheDialog = host.box->isSpinning();
            warning.accept();
        });
        warning.exec();
    });
    sendMouse(host.down(), QEvent::MouseButtonPress);
    ASSERT_TRUE(testsupport::waitFor([&] { return steps > 0; }));
    EXPECT_FALSE(spinningUnderTheDialog);
    EXPECT_FALSE(host.box->isSpinning());
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(host.box->value(), -1);
    // The release that finally comes makes no step of its own.
    sendMouse(host.down(), QEvent::MouseButtonRelease);
    EXPECT_EQ(host.box->value(), -1);
}

TEST(DecText, ASpinEndsWhenTheBoxIsHiddenOrDisabledOrTheButtonIsUp)
{
    struct Case
    {
        const char* what;
        std::function<void(Host&)> interrupt;
    };
    const Case cases[] = {
        {"hidden", [](Host& h) { h.box->hide(); }},
        {"box disabled", [](Host& h) { h.box->setBoxEnabled(false); }},
        {"widget disabled", [](Host& h) { h.window.setEnabled(false); }},
        {"moved with no button", [](Host& h) { sendMouse(h.up(), QEvent::MouseMove); }},
    };
    for (const Case& c : cases) {
        Host host;
        host.box->setSpinDelay(10000); // no step of its own before the interruption
        sendMouse(host.up(), QEvent::MouseButtonPress);
        ASSERT_TRUE(host.box->isSpinning()) << c.what;
        c.interrupt(host);
        EXPECT_FALSE(host.box->isSpinning()) << c.what;
        // The release that comes later owes no step.
        sendMouse(host.up(), QEvent::MouseButtonRelease);
        EXPECT_EQ(host.box->value(), 0) << c.what;
    }
}

TEST(DecText, ASpinEndsWhenItsReleaseLandsInAnotherWindow)
{
    Host host;
    host.box->setSpinDelay(50);
    QWidget elsewhere;
    elsewhere.resize(100, 100);
    elsewhere.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&elsewhere));
    // Through the window system, as a real pointer's press and release come.
    QTest::mousePress(host.up(), Qt::LeftButton, {}, host.up()->rect().center());
    ASSERT_TRUE(host.box->isSpinning());
    QTest::mouseRelease(&elsewhere, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_TRUE(testsupport::waitFor([&] { return !host.box->isSpinning(); }));
    EXPECT_EQ(host.box->value(), 0);
}

TEST(DecText, PropertyBagRoundTripsInTableOrderAndLeavesOutDefaults)
{
    DecText fresh;
    EXPECT_TRUE(fresh.saveProperties().isEmpty());

    DecText a;
    a.setBackColor(Qt::black);
    a.setForeColor(Qt::white);
    a.setBoxEnabled(false);
    QFont font = a.font();
    font.setPointSize(font.pointSize() + 3);
    a.setBoxFont(font);
    a.setBorderStyle(0);
    a.setAlignment(1);
    a.setToolTipText(QStringLiteral("Seconds per division"));
    a.setDecimalPlaces(3);
    a.setMaxValue(60000);
    a.setMinValue(-5);
    a.setMousePointer(2);
    a.setSpin(0);
    a.setSpinDelay(300);
    a.setSpinSpeed(50);
    a.setSpinChangeValue(10);
    a.setValue(12345);

    const DecText::PropertyBag bag = a.saveProperties();
    QStringList names;
    for (const DecText::StoredProperty& p : bag)
        names << p.name;
    EXPECT_EQ(names, QStringList({"Value", "BackColor", "ForeColor", "Enabled", "Font", "BorderStyle",
                                  "Alignment", "ToolTipText", "DecimalPlaces", "MaxValue", "MinValue",
                                  "MousePointer", "Spin", "SpinDelay", "SpinSpeed", "SpinchangeValue"}));

    DecText b;
    b.resize(120, 30);
    b.loadProperties(bag);
    for (const QString& name : names)
        EXPECT_EQ(b.property(name.toLatin1()), a.property(name.toLatin1())) << name.toStdString();
    EXPECT_EQ(b.findChild<QLineEdit*>()->text(), QStringLiteral("12.345"));

    // Loading a bag without entries brings back every default.
    b.loadProperties({});
    for (const QString& name : names)
        EXPECT_EQ(b.property(name.toLatin1()), fresh.property(name.toLatin1())) << name.toStdString();
}

TEST(DecText, LayoutOfNewAndLoadedBoxes)
{
    DecText box;
    QLineEdit* edit = box.findChild<QLineEdit*>();
    QWidget* up = box.findChild<QWidget*>(QStringLiteral("DecTextUp"));
    QWidget* down = box.findChild<QWidget*>(QStringLiteral("DecTextDown"));
    // A new box: a white text box 300 twips high showing the value.
    EXPECT_EQ(edit->height(), twips(box, 300));
    EXPECT_EQ(edit->text(), QStringLiteral("0.00"));
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(Qt::white));
    // The buttons sit at the right edge, the up one above, and the box fills the rest.
    EXPECT_EQ(up->geometry().right(), box.width() - 1);
    EXPECT_EQ(down->geometry().left(), up->geometry().left());
    EXPECT_EQ(up->geometry().bottom() + 1, down->geometry().top());
    EXPECT_EQ(up->height() + down->height(), box.height());
    EXPECT_EQ(edit->width(), box.width() - up->width());

    box.show();
    box.resize(150, 40);
    box.loadProperties({});
    EXPECT_EQ(edit->height(), 40 - twips(box, 20));
    box.resize(150, 44);
    EXPECT_EQ(edit->height(), 44);

    box.setSpin(0);
    EXPECT_TRUE(up->isHidden());
    EXPECT_EQ(edit->width(), 150);
}

TEST(DecText, TheSeparatorComesFromTheLocaleAndIsSharedByEveryBox)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Host host;
    EXPECT_EQ(DecText::decimalSeparator(), QStringLiteral(","));
    host.box->setValue(1234);
    EXPECT_EQ(host.edit()->text(), QStringLiteral("12,34"));
    host.typeOver(QStringLiteral("5,5"));
    EXPECT_EQ(host.box->value(), 550);

    // The next box re-reads the locale, for every box in the process.
    QLocale::setDefault(QLocale::c());
    DecText other;
    host.box->setValue(1);
    EXPECT_EQ(host.edit()->text(), QStringLiteral("0.01"));
}
