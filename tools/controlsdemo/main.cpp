/*
 * Builds a window showing the panel's custom controls (knobs, number and decimal boxes, state
 * buttons, switches and a slide) in a white-on-black Fusion palette. The helpers each make one
 * styled widget or pairing, and main places them in group boxes on a grid. main also wires signals
 * so boxes follow knobs and knobs follow typed values. TurnCounter objects hold the multi-turn
 * state between a knob and its box and live on the heap until main returns. With --disabled every
 * group is greyed; with --png PATH the window is grabbed to an image instead of running the event
 * loop.
 */
#include "components/controls/knob.h"
#include "components/controls/knobmoves.h"
#include "components/controls/numedit.h"
#include "components/controls/slide.h"
#include "components/controls/statebutton.h"
#include "components/controls/switch.h"
#include "velquist/dectext.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// The instrument panel's colours: white on black.
QPalette PanelPalette()
{
    // Roles left unset keep Qt's defaults. Only the disabled text roles get a grey, so greyed text
    // stands apart from the white.
    QPalette p;
    const QColor black(0, 0, 0);
    const QColor white(0xFF, 0xFF, 0xFF);
    p.setColor(QPalette::Window, black);
    p.setColor(QPalette::WindowText, white);
    p.setColor(QPalette::Base, black);
    p.setColor(QPalette::AlternateBase, QColor(0x18, 0x18, 0x18));
    p.setColor(QPalette::Text, white);
    p.setColor(QPalette::Button, QColor(0x24, 0x24, 0x26));
    p.setColor(QPalette::ButtonText, white);
    p.setColor(QPalette::Light, QColor(0x60, 0x60, 0x64));
    p.setColor(QPalette::Midlight, QColor(0x48, 0x48, 0x4C));
    p.setColor(QPalette::Mid, QColor(0x38, 0x38, 0x3C));
    p.setColor(QPalette::Dark, QColor(0x20, 0x20, 0x22));
    p.setColor(QPalette::Shadow, black);
    p.setColor(QPalette::Highlight, QColor(0x2E, 0x86, 0xD8));
    p.setColor(QPalette::HighlightedText, white);
    p.setColor(QPalette::ToolTipBase, QColor(0x30, 0x30, 0x30));
    p.setColor(QPalette::ToolTipText, white);
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x70, 0x70, 0x70));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x70, 0x70, 0x70));
    return p;
}

// The box has no parent here; the layout it is later added to gives it one.
CNumEdit* PanelBox(int decimals, bool negative)
{
    auto* box = new CNumEdit;
    box->setTextColour(Qt::white);
    box->setBackgroundColour(Qt::black);
    box->setDecimals(decimals);
    box->setNegativeAllowed(negative);
    // Sized to the widest text expected (a sign, five digits and three decimals) plus 16 pixels,
    // so every box has one width whatever its decimals.
    box->setFixedWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("-00000.000")) + 16);
    return box;
}

// A multi-turn knob over a number box that keeps counting past the end stop: the box shows
// turns x range + position, scaled by `unit`; typing a value sets the knob to match.
struct TurnCounter
{
    // Holds the running total: follow() is fed each new knob position, and setTotal() sets the
    // total from which position() gives the knob's setting.
    KnobTurns turns;
    // Value of one count in the box: 1.0 shows counts as they are, 0.01 shows them in hundredths.
    double unit;

    // Both connections capture this, so the counter must stay at one address while either widget
    // can emit.
    void wire(CKnob* knob, CNumEdit* box)
    {
        QObject::connect(knob, &CKnob::positionChanged, box, [this, box](int position) {
            turns.follow(position);
            box->setValue(double(turns.total()) * unit);
        });
        // The typed value is divided by unit and rounded to a whole count, so with unit 0.01 a
        // typed 1.234 gives 123.
        QObject::connect(box, &CNumEdit::valueChanged, knob, [this, knob](double value) {
            turns.setTotal(std::llround(value / unit));
            knob->setPosition(turns.position());
        });
        // Done after connecting, so both widgets show whatever total was set before wire() was
        // called.
        box->setValue(double(turns.total()) * unit);
        knob->setPosition(turns.position());
    }
};

// A knob with its number box centred under it.
QWidget* KnobWithBox(CKnob* knob, QWidget* box)
{
    auto* w = new QWidget;
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    // Stretch 1 gives the knob the spare height while the box keeps its own.
    v->addWidget(knob, 1);
    v->addWidget(box, 0, Qt::AlignHCenter);
    return w;
}

// A decimal entry box in the panel's colours.
DecText* DecimalBox(int places, int minimum, int maximum)
{
    auto* box = new DecText;
    box->setBackColor(Qt::black);
    box->setForeColor(Qt::white);
    box->setAlignment(1);
    box->setDecimalPlaces(places);
    box->setMinValue(minimum);
    box->setMaxValue(maximum);
    // Fixed at its size hint so the layout neither grows nor shrinks it.
    box->setFixedWidth(box->sizeHint().width());
    return box;
}

QLabel* Caption(const QString& text)
{
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setPalette(PanelPalette());

    // The counters outlive the window whose signals they follow.
    std::vector<std::unique_ptr<TurnCounter>> counters;
    // Declared after counters, so the window and its widgets are destroyed before the counters
    // their lambdas point at.
    QWidget window;
    window.setWindowTitle(QStringLiteral("Instrument controls"));
    window.setAutoFillBackground(true);
    // The grid is given the window as parent, so the widgets added to it and to the group layouts
    // end up owned by the window.
    auto* grid = new QGridLayout(&window);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);

    // Channel: offset and scaling, counted on past the end stop.
    auto* channel = new QGroupBox(QStringLiteral("Channel 1"));
    auto* channelRow = new QHBoxLayout(channel);
    auto* offsetKnob = new CKnob(CKnob::Kind::MultiTurn, 0, 100);
    offsetKnob->setCaption(QStringLiteral("Offset"));
    auto* offsetBox = PanelBox(0, true);
    auto* scalingKnob = new CKnob(CKnob::Kind::MultiTurn, 0, 100);
    scalingKnob->setCaption(QStringLiteral("Scaling"));
    auto* scalingBox = PanelBox(3, true);
    channelRow->addWidget(KnobWithBox(offsetKnob, offsetBox));
    channelRow->addWidget(KnobWithBox(scalingKnob, scalingBox));
    // Heap storage keeps each counter at a fixed address as the vector grows, which the
    // this-captures in wire() need. The offset starts at 25 counts, shown as 25.
    counters.push_back(std::make_unique<TurnCounter>(TurnCounter{KnobTurns(0, 100, 0), 1.0}));
    counters.back()->turns.setTotal(25);
    counters.back()->wire(offsetKnob, offsetBox);
    // Scaling starts at 100 counts of 0.01, shown as 1.000.
    counters.push_back(std::make_unique<TurnCounter>(TurnCounter{KnobTurns(0, 100, 0), 0.01}));
    counters.back()->turns.setTotal(100);
    counters.back()->wire(scalingKnob, scalingBox);

    // Timebase.
    auto* timebase = new QGroupBox(QStringLiteral("Timebase"));
    auto* timebaseRow = new QHBoxLayout(timebase);
    auto* timeDiv = new CKnob(CKnob::Kind::MultiTurn, 0, 10000);
    timeDiv->setCaption(QStringLiteral("Time / Div"));
    timeDiv->setSingleStep(10);
    timeDiv->setPosition(2500);
    // Seconds per division in hundredths, as the timebase panel will hold it.
    auto* timeDivBox = DecimalBox(2, 0, 6000);
    timeDivBox->setToolTipText(QStringLiteral("Seconds / Division"));
    // Knob positions are tenths of the box's hundredths, and integer division maps both 2500 and
    // 2505 to 250, shown as 2.50.
    timeDivBox->setValue(timeDiv->position() / 10);
    QObject::connect(timeDiv, &CKnob::positionChanged, timeDivBox,
                     [timeDivBox](int v) { timeDivBox->setValue(v / 10); });
    // The way back multiplies by 10, so 250 returns the knob to 2500.
    QObject::connect(timeDivBox, &DecText::Change, timeDiv,
                     [timeDiv, timeDivBox] { timeDiv->setPosition(timeDivBox->value() * 10 % 10000); });
    // The rate knob gets no box, and its position is read nowhere in this demo.
    auto* rate = new CKnob(CKnob::Kind::Stop, 0, 12);
    rate->setCaption(QStringLiteral("Sampling Rate"));
    rate->setPosition(4);
    timebaseRow->addWidget(KnobWithBox(timeDiv, timeDivBox));
    timebaseRow->addWidget(rate);

    // Channel selection and enables.
    auto* channels = new QGroupBox(QStringLiteral("Channels"));
    auto* channelsColumn = new QVBoxLayout(channels);
    auto* buttonGrid = new QGridLayout;
    buttonGrid->setSpacing(4);
    std::vector<CStateButton*> channelButtons;
    // One colour per button in order; the loop places button i at row i / 4, column i % 4, giving
    // two rows of four.
    const QColor traceColours[8] = {{0xFF, 0xD0, 0x00}, {0x00, 0xC8, 0xFF}, {0xFF, 0x50, 0xD0},
                                    {0x40, 0xFF, 0x40}, {0xFF, 0x80, 0x20}, {0x90, 0x90, 0xFF},
                                    {0xFF, 0xFF, 0xFF}, {0xFF, 0x40, 0x40}};
    for (int i = 0; i < 8; ++i) {
        auto* b = new CStateButton(QString::number(i + 1));
        b->setColour(traceColours[i]);
        b->setMinimumWidth(34);
        buttonGrid->addWidget(b, i / 4, i % 4);
        channelButtons.push_back(b);
    }
    // The first channel starts on so that one is selected from the start.
    channelButtons[0]->setOn(true);
    // Exactly one channel is selected: a click on another moves the selection, a click on the
    // selected one leaves it down.
    for (CStateButton* b : channelButtons) {
        // The vector is captured by value, so each lambda holds its own copy of all eight
        // pointers. On any toggle of b, each button is set on only if it is b.
        QObject::connect(b, &CStateButton::toggled, b, [b, channelButtons](bool) {
            for (CStateButton* other : channelButtons)
                other->setOn(other == b);
        });
    }
    channelsColumn->addLayout(buttonGrid);
    auto* enables = new QHBoxLayout;
    auto* enabled = new CStateButton(QStringLiteral("Enabled"));
    enabled->setColour(QColor(0x1E, 0x4B, 0x00));
    enabled->setOn(true);
    auto* autoscale = new CStateButton(QStringLiteral("Autoscale Y"));
    autoscale->setColour(QColor(0x1E, 0x4B, 0x00));
    enables->addWidget(enabled);
    enables->addWidget(autoscale);
    channelsColumn->addLayout(enables);
    auto* writes = new QHBoxLayout;
    auto* enable = new CStateButton(QStringLiteral("Enable"));
    enable->setColour(QColor(0x1E, 0x4B, 0x00)); // 0x004B1E stored as 0x00BBGGRR
    enable->setOn(true);
    // Its label matches the button beside it; only the red colour and the tooltip tell them apart.
    auto* failed = new CStateButton(QStringLiteral("Enable"));
    failed->setColour(QColor(0xC0, 0x10, 0x10));
    failed->setOn(true);
    failed->setToolTip(QStringLiteral("A write that failed"));
    writes->addWidget(enable);
    writes->addWidget(failed);
    channelsColumn->addLayout(writes);
    channelsColumn->addStretch(1);

    // Triggers: start and stop modes, edge, reset and times.
    auto* triggers = new QGroupBox(QStringLiteral("Triggers"));
    auto* triggerGrid = new QGridLayout(triggers);
    auto* startMode = new CKnob;
    startMode->setCaption(QStringLiteral("Start"));
    // Three captions give positions 0 to 2, so position 1 shows "Start on:".
    startMode->setPositionCaptions(
        {QStringLiteral("Continuous"), QStringLiteral("Start on:"), QStringLiteral("Start at time:")});
    startMode->setPosition(1);
    auto* stopMode = new CKnob;
    stopMode->setCaption(QStringLiteral("Stop"));
    stopMode->setPositionCaptions(
        {QStringLiteral("Don't stop"), QStringLiteral("Stop on:"), QStringLiteral("Stop after duration:")});
    stopMode->setPosition(2);
    auto* edge = new CSwitch(QStringLiteral("Rising"), QStringLiteral("Falling"));
    auto* reset = new CSwitch(QStringLiteral("Single shot"), QStringLiteral("Auto reset"));
    reset->setOn(true);
    auto* startTime = PanelBox(0, false);
    startTime->setTimeFormat(true);
    // In time format the value is a fraction of a day: 0.5 is 12:00:00, and 90 / 86400 is 90
    // seconds, 00:01:30.
    startTime->setValue(0.5);
    auto* duration = PanelBox(0, false);
    duration->setTimeFormat(true);
    duration->setValue(90.0 / 86400.0);
    // Each mode's column: its knob, its switch, and its time beside the time's caption.
    const auto modeColumn = [](CKnob* knob, CSwitch* sw, const QString& caption, CNumEdit* time) {
        auto* column = new QVBoxLayout;
        column->addWidget(knob, 1);
        column->addWidget(sw);
        auto* row = new QHBoxLayout;
        row->addWidget(Caption(caption));
        row->addWidget(time);
        row->addStretch(1);
        column->addLayout(row);
        return column;
    };
    triggerGrid->addLayout(modeColumn(startMode, edge, QStringLiteral("Start time (hh:mm:ss)"), startTime), 0,
                           0);
    triggerGrid->addLayout(modeColumn(stopMode, reset, QStringLiteral("Duration (hh:mm:ss)"), duration), 0,
                           1);

    // Recording: the sample limit and a read-only readout.
    auto* recording = new QGroupBox(QStringLiteral("Recording"));
    auto* recordingColumn = new QGridLayout(recording);
    auto* samples = new CSlide;
    samples->setCaption(QStringLiteral("Max. samples (*10,000)"));
    samples->setRange(1, 100);
    samples->setValue(20);
    auto* samplesBox = PanelBox(0, false);
    samplesBox->setReadOnly(true);
    // The box mirrors the slide in samples, so the starting 20 shows as 200000.
    samplesBox->setValue(samples->value() * 10000.0);
    QObject::connect(samples, &CSlide::valueChanged, samplesBox,
                     [samplesBox](int v) { samplesBox->setValue(v * 10000.0); });
    // The slide spans both columns of row 0, and row 2 takes the spare height so the two rows stay
    // at the top.
    recordingColumn->addWidget(samples, 0, 0, 1, 2);
    recordingColumn->addWidget(Caption(QStringLiteral("Samples")), 1, 0);
    recordingColumn->addWidget(samplesBox, 1, 1, Qt::AlignLeft);
    recordingColumn->setRowStretch(2, 1);

    // Decimal entry boxes: the Y axis limits with spin buttons, one without, one disabled.
    auto* decimalEntry = new QGroupBox(QStringLiteral("Decimal entry"));
    auto* decimalRow = new QHBoxLayout(decimalEntry);
    decimalRow->setSpacing(8);
    // -2147483647 - 1 is the lowest int, written this way because 2147483648 on its own does not
    // fit in an int.
    auto* yMax = DecimalBox(2, -2147483647 - 1, 2147483647);
    yMax->setValue(1000);
    yMax->setSpinChangeValue(10);
    auto* yMin = DecimalBox(2, -2147483647 - 1, 2147483647);
    yMin->setValue(-1000);
    yMin->setSpinChangeValue(10);
    auto* level = DecimalBox(3, -100000, 100000);
    level->setSpin(0);
    level->setValue(12345);
    auto* greyed = DecimalBox(2, 0, 100);
    greyed->setValue(50);
    greyed->setBoxEnabled(false);
    decimalRow->addWidget(Caption(QStringLiteral("Y Axis Max:")));
    decimalRow->addWidget(yMax);
    decimalRow->addSpacing(12);
    decimalRow->addWidget(Caption(QStringLiteral("Y Axis Min:")));
    decimalRow->addWidget(yMin);
    decimalRow->addSpacing(12);
    decimalRow->addWidget(Caption(QStringLiteral("No spin:")));
    decimalRow->addWidget(level);
    decimalRow->addSpacing(12);
    decimalRow->addWidget(Caption(QStringLiteral("Disabled:")));
    decimalRow->addWidget(greyed);
    decimalRow->addStretch(1);

    grid->addWidget(channel, 0, 0);
    grid->addWidget(timebase, 0, 1);
    grid->addWidget(channels, 0, 2);
    // Triggers spans columns 0 and 1 of row 1, and the decimal row spans all three columns of row
    // 2.
    grid->addWidget(triggers, 1, 0, 1, 2);
    grid->addWidget(recording, 1, 2);
    grid->addWidget(decimalEntry, 2, 0, 1, 3);

    window.resize(960, 640);
    const QStringList args = app.arguments();
    // "--disabled": every control greyed, to look at the disabled forms.
    if (args.contains(QStringLiteral("--disabled"))) {
        // Only the group boxes are disabled; in Qt their children follow, so every control is
        // greyed.
        for (QGroupBox* group : window.findChildren<QGroupBox*>())
            group->setEnabled(false);
    }
    const qsizetype png = args.indexOf(QStringLiteral("--png"));
    // Index 0 is the program name, so png > 0 means the flag was found, and a path must follow it.
    if (png > 0 && png + 1 < args.size()) {
        // Shown, so that the focus ring of the offset knob is in the picture.
        window.show();
        window.activateWindow();
        offsetKnob->setFocus();
        // Focus arrives through the event queue, so events are processed for up to 20 rounds of at
        // most 20 ms until the knob has it.
        for (int i = 0; i < 20 && !offsetKnob->hasFocus(); ++i)
            app.processEvents(QEventLoop::AllEvents, 20);
        // Exits with 0 when the image was written and 1 otherwise, without ever entering the event
        // loop.
        const bool saved = window.grab().save(args[png + 1]);
        return saved ? 0 : 1;
    }
    window.show();
    return app.exec();
}
