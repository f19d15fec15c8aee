/*
 * Builds and runs the cursor panel: a digital group and three analog groups of read-only readout
 * boxes, two colour buttons, and a hidden measurements box holding one span label and one table
 * per channel set. The view pushes its values in through ShowReadouts and ShowMeasurements. The
 * cursor colours come from the active scope through Refresh, which the follower's callback
 * connects to that scope's chart and reload signals. Nothing here is placed by a layout: the
 * groups share one width, arrange() moves the analog groups whenever the column count changes, and
 * placeMeasurements() keeps the measurements box below the lowest group.
 */
#include "panelcursors.h"

#include "panelhost.h"
#include "summarytext.h"

#include "files/chartrecorderdoc.h"
#include "platform/colourref.h"
#include "platform/userprompt.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Gap between the panel's edge and the groups, and between the groups and the measurements box;
// the size hints add it again at the right and bottom.
constexpr int kMargin = 5;

// Blank when the channel had no samples between the cursors.
QString Figure(bool any, double value)
{
    return any ? PanelText::ReadoutText(value) : QString();
}

} // namespace

CPanelCursors::CPanelCursors(PanelHost& host, QWidget* parent) : QWidget(parent), m_host(host)
{
    const QString seconds = tr("seconds");
    m_digital = new QGroupBox(tr("Digital Cursors"), this);
    m_digital->setObjectName(QStringLiteral("digitalCursors"));
    // The grid takes the group as its parent and so becomes its layout; addReadout and
    // addColourButton fetch it back through group->layout(), so each group needs its grid before
    // they run.
    new QGridLayout(m_digital);
    addReadout(DigitalX1, m_digital, 0, tr("X1:"), QString());
    addReadout(DigitalX2, m_digital, 1, tr("X2:"), QString());
    addReadout(DigitalPeriod, m_digital, 2, tr("Period:"), seconds);

    // Indexed like m_analogGroups: 0 is cursor 1, 1 is cursor 2, 2 is the measurements group.
    const QString titles[] = {tr("Analog Cursor 1"), tr("Analog Cursor 2"), tr("Analog Cursor Measurements")};
    const char* names[] = {"analogCursor1", "analogCursor2", "analogMeasurements"};
    for (int i = 0; i < 3; ++i) {
        m_analogGroups[i] = new QGroupBox(titles[i], this);
        m_analogGroups[i]->setObjectName(QLatin1String(names[i]));
        new QGridLayout(m_analogGroups[i]);
    }
    addReadout(AnalogX1, m_analogGroups[0], 0, tr("X:"), QString());
    addReadout(AnalogY1, m_analogGroups[0], 1, tr("Y:"), QString());
    // Cursor numbers are 1-based; addColourButton stores the button at cursor - 1.
    addColourButton(1, m_analogGroups[0], 2);
    addReadout(AnalogX2, m_analogGroups[1], 0, tr("X:"), QString());
    addReadout(AnalogY2, m_analogGroups[1], 1, tr("Y:"), QString());
    addColourButton(2, m_analogGroups[1], 2);
    addReadout(AnalogPeriod, m_analogGroups[2], 0, tr("Period:"), seconds);
    addReadout(AnalogAmplitude, m_analogGroups[2], 1, tr("Amplitude:"), QString());

    // Every group as wide as the widest, so the columns line up.
    int width = 0;
    // Two passes: the first finds the widest size hint, the second gives every group that width
    // and keeps its own height. Hints 150, 170, 160 and 140 make all four 170 wide.
    for (QGroupBox* g : {m_digital, m_analogGroups[0], m_analogGroups[1], m_analogGroups[2]})
        width = std::max(width, g->sizeHint().width());
    for (QGroupBox* g : {m_digital, m_analogGroups[0], m_analogGroups[1], m_analogGroups[2]})
        g->resize(width, g->sizeHint().height());
    // The digital group anchors the top left; the analog groups are placed from its geometry.
    m_digital->move(kMargin, kMargin);
    // The template form: one column.
    const std::array<QPoint, 3> places = PanelText::CursorGroupPlaces(
        1, m_digital->geometry(),
        {m_analogGroups[0]->size(), m_analogGroups[1]->size(), m_analogGroups[2]->size()});
    // m_columns starts at 1, matching this one-column placement, so arrange() moves the groups
    // only once CursorColumns returns another count.
    for (int i = 0; i < 3; ++i)
        m_analogGroups[i]->move(places[i]);
    // Every box shows the text for zero until the view sends readouts; each slot must have been
    // filled by addReadout before this loop.
    for (int r = 0; r < ReadoutCount; ++r)
        m_readouts[r]->setText(PanelText::ReadoutText(0));

    m_measurements = new QGroupBox(tr("Between the Cursors"), this);
    m_measurements->setObjectName(QStringLiteral("cursorMeasurements"));
    auto* column = new QVBoxLayout(m_measurements);
    const QStringList headings[2] = {
        {tr("Channel"), tr("Minimum"), tr("Maximum"), tr("Peak to peak"), tr("Mean"), tr("RMS"),
         tr("Time of minimum (s)"), tr("Time of maximum (s)")},
        {tr("Channel"), tr("Rising edges"), tr("Falling edges"), tr("Time high (%)")}};
    const char* tableNames[] = {"analogMeasurementsTable", "digitalMeasurementsTable"};
    const char* spanNames[] = {"analogMeasureSpan", "digitalMeasureSpan"};
    // Set 0 is analog and 1 digital, the same index ShowMeasurements uses. Each table starts with
    // no rows and one column per heading: 8 analog, 4 digital.
    for (int set = 0; set < 2; ++set) {
        m_spans[set] = new QLabel(m_measurements);
        m_spans[set]->setObjectName(QLatin1String(spanNames[set]));
        auto* table = new QTableWidget(0, int(headings[set].size()), m_measurements);
        table->setObjectName(QLatin1String(tableNames[set]));
        table->setHorizontalHeaderLabels(headings[set]);
        table->verticalHeader()->hide();
        // The tables only display figures: no editing or focus, no scroll bars, and
        // AdjustToContents so each table grows to fit its rows.
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->setFocusPolicy(Qt::NoFocus);
        table->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
        table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_tables[set] = table;
        column->addWidget(m_spans[set]);
        column->addWidget(table);
        // Both widgets and the whole box stay hidden until ShowMeasurements reports the cursors as
        // shown.
        m_spans[set]->hide();
        table->hide();
    }
    m_measurements->hide();
    // Takes the cursor colours of whatever scope is active now.
    Refresh();
}

void CPanelCursors::ShowMeasurements(const CursorMeasurements& m)
{
    // Only the reported set's label and table change; the other set keeps what it showed last.
    const int set = m.digital ? 1 : 0;
    QTableWidget* table = m_tables[set];
    const double span = m.spanSeconds();
    // The span in seconds and its reciprocal; a span of zero or less shows a dash instead of
    // dividing. A span of 0.02 s gives 50 Hz.
    m_spans[set]->setText(tr("%1: \u0394t = %2 s, 1/\u0394t = %3 Hz")
                              .arg(m.digital ? tr("Digital") : tr("Analog"), PanelText::ReadoutText(span),
                                   span > 0 ? PanelText::ReadoutText(1.0 / span) : QStringLiteral("\u2014")));
    // Grows or shrinks to the row count; cells of rows kept are reused below, and only missing
    // ones are created.
    table->setRowCount(int(m.rows.size()));
    for (int r = 0; r < int(m.rows.size()); ++r) {
        const CursorMeasurements::Row& row = m.rows[std::size_t(r)];
        QStringList cells{row.label};
        if (m.digital) {
            const DigitalMeasurement& d = row.digital;
            const bool any = d.count > 0;
            // Rising and falling edge counts, then time high as a percentage to one decimal: a
            // highShare of 0.375 shows 37.5.
            cells << (any ? QString::number(d.rising) : QString())
                  << (any ? QString::number(d.falling) : QString())
                  << (any ? QString::number(d.highShare * 100, 'f', 1) : QString());
        } else {
            const AnalogMeasurement& a = row.analog;
            const bool any = a.count > 0;
            // Times arrive in milliseconds and are divided by 1000 to match the headings' seconds:
            // 1250 ms shows 1.25.
            cells << Figure(any, a.minimum) << Figure(any, a.maximum) << Figure(any, a.peakToPeak)
                  << Figure(any, a.mean) << Figure(any, a.rms) << Figure(any, a.minimumTimeMs / 1000)
                  << Figure(any, a.maximumTimeMs / 1000);
        }
        for (int c = 0; c < cells.size(); ++c) {
            QTableWidgetItem* item = table->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                // Alignment is set only when the cell is created: the channel name left, figures
                // right.
                item->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter
                                              : Qt::AlignRight | Qt::AlignVCenter);
                table->setItem(r, c, item);
            }
            item->setText(cells[c]);
        }
    }
    // The span line follows m.shown alone while the table also needs rows, so shown cursors with
    // no channels give a span line without a table.
    const bool shown = m.shown && !m.rows.empty();
    m_spans[set]->setVisible(m.shown);
    table->setVisible(shown);
    if (shown)
        table->resizeColumnsToContents();
    // isVisibleTo is used because the box itself may still be hidden, which would make isVisible
    // false for its children.
    m_measurements->setVisible(m_spans[0]->isVisibleTo(m_measurements) ||
                               m_spans[1]->isVisibleTo(m_measurements));
    // The box may have changed size, so it is placed and measured again.
    placeMeasurements();
}

void CPanelCursors::placeMeasurements()
{
    // The union of all four groups, so the box lands below the lowest one whatever the column
    // arrangement.
    QRect above = m_digital->geometry();
    for (QGroupBox* g : m_analogGroups)
        above |= g->geometry();
    m_measurements->adjustSize();
    // QRect::bottom() is the last row inside the rectangle, hence the + 1.
    m_measurements->move(kMargin, above.bottom() + 1 + kMargin);
    // Tells the enclosing layout that sizeHint and minimumSizeHint have changed.
    updateGeometry();
}

QLineEdit* CPanelCursors::addReadout(Readout which, QGroupBox* group, int row, const QString& caption,
                                     const QString& unit)
{
    auto* grid = static_cast<QGridLayout*>(group->layout());
    grid->addWidget(new QLabel(caption, group), row, 0);
    auto* box = new QLineEdit(group);
    // The name carries the enum value: AnalogX1 gives "readout3".
    box->setObjectName(QStringLiteral("readout%1").arg(int(which)));
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Wide enough for "-000000.000" plus 10 pixels, so every readout box has the same width
    // whatever it shows.
    box->setFixedWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("-000000.000")) + 10);
    grid->addWidget(box, row, 1);
    // A third column only when a unit is given.
    if (!unit.isEmpty())
        grid->addWidget(new QLabel(unit, group), row, 2);
    // ShowReadouts and the constructor's loop find the box by this index.
    m_readouts[which] = box;
    return box;
}

QPushButton* CPanelCursors::addColourButton(int cursor, QGroupBox* group, int row)
{
    auto* grid = static_cast<QGridLayout*>(group->layout());
    grid->addWidget(new QLabel(tr("Colour:"), group), row, 0);
    auto* button = new QPushButton(group);
    button->setObjectName(QStringLiteral("cursor%1Colour").arg(cursor));
    button->setToolTip(tr("Choose the colour of cursor %1").arg(cursor));
    // The captured cursor number lets both buttons share chooseColour.
    connect(button, &QPushButton::clicked, this, [this, cursor] { chooseColour(cursor); });
    grid->addWidget(button, row, 1, Qt::AlignLeft);
    m_colourButtons[cursor - 1] = button;
    return button;
}

CChartRecorderDoc* CPanelCursors::document()
{
    // Hands the host's current active scope to the follower on every call and returns what the
    // follower gives back.
    return m_follower.follow(m_host.activeDocument());
}

void CPanelCursors::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only shows the application makes, not window-system ones such as restoring a minimised
    // window, refill the colours.
    if (!event->spontaneous())
        Refresh();
}

void CPanelCursors::Refresh()
{
    // With no scope the buttons keep the swatches they last showed.
    if (const CChartRecorderDoc* doc = document()) {
        showColour(1, doc->chartData().cursor1Colour);
        showColour(2, doc->chartData().cursor2Colour);
    }
}

void CPanelCursors::ShowReadouts(bool digital, const CursorReadouts& r)
{
    const auto show = [this](Readout which, double value) {
        m_readouts[which]->setText(PanelText::ReadoutText(value));
    };
    // A digital set has no Y or amplitude; returning early leaves the analog boxes untouched, and
    // an analog call leaves the digital ones.
    if (digital) {
        show(DigitalX1, r.x1);
        show(DigitalX2, r.x2);
        show(DigitalPeriod, r.period);
        return;
    }
    show(AnalogX1, r.x1);
    show(AnalogY1, r.y1);
    show(AnalogX2, r.x2);
    show(AnalogY2, r.y2);
    show(AnalogPeriod, r.period);
    show(AnalogAmplitude, r.amplitude);
}

void CPanelCursors::chooseColour(int cursor)
{
    CChartRecorderDoc* doc = document();
    if (!doc)
        return;
    const ChartData& chart = doc->chartData();
    // The dialog opens on the cursor's current colour; any cursor other than 1 reads cursor 2's.
    const std::optional<std::uint32_t> chosen =
        UserPrompt::current().chooseColour(cursor == 1 ? chart.cursor1Colour : chart.cursor2Colour);
    // A cancelled dialog gives no value and changes nothing.
    if (!chosen)
        return;
    // The scope's announcement shows the new colour.
    doc->setCursorColour(cursor, *chosen);
}

void CPanelCursors::showColour(int cursor, std::uint32_t colour)
{
    QPushButton* button = m_colourButtons[cursor - 1];
    // Three line-heights wide and 2 pixels shorter than a line.
    const QSize size(button->fontMetrics().height() * 3, button->fontMetrics().height() - 2);
    QPixmap swatch(size);
    swatch.fill(ColourFromRef(colour));
    // The temporary painter outlines the swatch one pixel inside its size, since a 1-pixel
    // rectangle covers one pixel past its width and height; it ends with the statement, before the
    // icon is set.
    QPainter(&swatch).drawRect(QRect(QPoint(0, 0), size - QSize(1, 1)));
    button->setIcon(swatch);
    button->setIconSize(size);
    // Keeps the raw colour readable from the button itself.
    button->setProperty("colour", colour);
}

void CPanelCursors::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Runs on every resize; arrange() returns at once unless the column count changes.
    arrange();
}

void CPanelCursors::arrange()
{
    const int columns = PanelText::CursorColumns(width(), m_digital->width());
    // A resize that keeps the same column count moves nothing.
    if (columns == m_columns)
        return;
    m_columns = columns;
    const std::array<QPoint, 3> places = PanelText::CursorGroupPlaces(
        columns, m_digital->geometry(),
        {m_analogGroups[0]->size(), m_analogGroups[1]->size(), m_analogGroups[2]->size()});
    for (int i = 0; i < 3; ++i)
        m_analogGroups[i]->move(places[i]);
    placeMeasurements();
}

QSize CPanelCursors::sizeHint() const
{
    // The left and top margin are already in the geometry, since the digital group sits at
    // kMargin; only the right and bottom need it added.
    QRect all = m_digital->geometry();
    for (QGroupBox* g : m_analogGroups)
        all |= g->geometry();
    if (m_measurements->isVisibleTo(this))
        all |= m_measurements->geometry();
    return {all.right() + 1 + kMargin, all.bottom() + 1 + kMargin};
}

QSize CPanelCursors::minimumSizeHint() const
{
    // The digital group with a margin on each side, so the panel can shrink to one group's width.
    QSize least(m_digital->width() + 2 * kMargin, m_digital->height() + 2 * kMargin);
    // The measurements are read whole: a pane narrower than their table scrolls to them.
    if (m_measurements->isVisibleTo(this))
        least = least.expandedTo({m_measurements->geometry().right() + 1 + kMargin,
                                  m_measurements->geometry().bottom() + 1 + kMargin});
    return least;
}
