#include "panelcursors.h"

#include "panelhost.h"
#include "summarytext.h"

#include "files/chartrecorderdoc.h"
#include "platform/colourref.h"
#include "platform/userprompt.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>

namespace {

constexpr int kMargin = 5;

} // namespace

CPanelCursors::CPanelCursors(PanelHost& host, QWidget* parent) : QWidget(parent), m_host(host)
{
    const QString seconds = tr("seconds");
    m_digital = new QGroupBox(tr("Digital Cursors"), this);
    m_digital->setObjectName(QStringLiteral("digitalCursors"));
    new QGridLayout(m_digital);
    addReadout(DigitalX1, m_digital, 0, tr("X1:"), QString());
    addReadout(DigitalX2, m_digital, 1, tr("X2:"), QString());
    addReadout(DigitalPeriod, m_digital, 2, tr("Period:"), seconds);

    const QString titles[] = {tr("Analog Cursor 1"), tr("Analog Cursor 2"), tr("Analog Cursor Measurements")};
    const char* names[] = {"analogCursor1", "analogCursor2", "analogMeasurements"};
    for (int i = 0; i < 3; ++i) {
        m_analogGroups[i] = new QGroupBox(titles[i], this);
        m_analogGroups[i]->setObjectName(QLatin1String(names[i]));
        new QGridLayout(m_analogGroups[i]);
    }
    addReadout(AnalogX1, m_analogGroups[0], 0, tr("X:"), QString());
    addReadout(AnalogY1, m_analogGroups[0], 1, tr("Y:"), QString());
    addColourButton(1, m_analogGroups[0], 2);
    addReadout(AnalogX2, m_analogGroups[1], 0, tr("X:"), QString());
    addReadout(AnalogY2, m_analogGroups[1], 1, tr("Y:"), QString());
    addColourButton(2, m_analogGroups[1], 2);
    addReadout(AnalogPeriod, m_analogGroups[2], 0, tr("Period:"), seconds);
    addReadout(AnalogAmplitude, m_analogGroups[2], 1, tr("Amplitude:"), QString());

    // Every group as wide as the widest, so the columns line up.
    int width = 0;
    for (QGroupBox* g : {m_digital, m_analogGroups[0], m_analogGroups[1], m_analogGroups[2]})
        width = std::max(width, g->sizeHint().width());
    for (QGroupBox* g : {m_digital, m_analogGroups[0], m_analogGroups[1], m_analogGroups[2]})
        g->resize(width, g->sizeHint().height());
    m_digital->move(kMargin, kMargin);
    // The template form: one column.
    const std::array<QPoint, 3> places = PanelText::CursorGroupPlaces(
        1, m_digital->geometry(),
        {m_analogGroups[0]->size(), m_analogGroups[1]->size(), m_analogGroups[2]->size()});
    for (int i = 0; i < 3; ++i)
        m_analogGroups[i]->move(places[i]);
    for (int r = 0; r < ReadoutCount; ++r)
        m_readouts[r]->setText(PanelText::ReadoutText(0));
    Refresh();
}

QLineEdit* CPanelCursors::addReadout(Readout which, QGroupBox* group, int row, const QString& caption,
                                     const QString& unit)
{
    auto* grid = static_cast<QGridLayout*>(group->layout());
    grid->addWidget(new QLabel(caption, group), row, 0);
    auto* box = new QLineEdit(group);
    box->setObjectName(QStringLiteral("readout%1").arg(int(which)));
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setFixedWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("-000000.000")) + 10);
    grid->addWidget(box, row, 1);
    if (!unit.isEmpty())
        grid->addWidget(new QLabel(unit, group), row, 2);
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
    connect(button, &QPushButton::clicked, this, [this, cursor] { chooseColour(cursor); });
    grid->addWidget(button, row, 1, Qt::AlignLeft);
    m_colourButtons[cursor - 1] = button;
    return button;
}

CChartRecorderDoc* CPanelCursors::document()
{
    return m_follower.follow(m_host.activeDocument());
}

void CPanelCursors::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        Refresh();
}

void CPanelCursors::Refresh()
{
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
    const std::optional<std::uint32_t> chosen =
        UserPrompt::current().chooseColour(cursor == 1 ? chart.cursor1Colour : chart.cursor2Colour);
    if (!chosen)
        return;
    // The scope's announcement shows the new colour.
    doc->setCursorColour(cursor, *chosen);
}

void CPanelCursors::showColour(int cursor, std::uint32_t colour)
{
    QPushButton* button = m_colourButtons[cursor - 1];
    const QSize size(button->fontMetrics().height() * 3, button->fontMetrics().height() - 2);
    QPixmap swatch(size);
    swatch.fill(ColourFromRef(colour));
    QPainter(&swatch).drawRect(QRect(QPoint(0, 0), size - QSize(1, 1)));
    button->setIcon(swatch);
    button->setIconSize(size);
    button->setProperty("colour", colour);
}

void CPanelCursors::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void CPanelCursors::arrange()
{
    const int columns = PanelText::CursorColumns(width(), m_digital->width());
    if (columns == m_columns)
        return;
    m_columns = columns;
    const std::array<QPoint, 3> places = PanelText::CursorGroupPlaces(
        columns, m_digital->geometry(),
        {m_analogGroups[0]->size(), m_analogGroups[1]->size(), m_analogGroups[2]->size()});
    for (int i = 0; i < 3; ++i)
        m_analogGroups[i]->move(places[i]);
    updateGeometry();
}

QSize CPanelCursors::sizeHint() const
{
    QRect all = m_digital->geometry();
    for (QGroupBox* g : m_analogGroups)
        all |= g->geometry();
    return {all.right() + 1 + kMargin, all.bottom() + 1 + kMargin};
}

QSize CPanelCursors::minimumSizeHint() const
{
    return {m_digital->width() + 2 * kMargin, m_digital->height() + 2 * kMargin};
}
