/*
 * Shows the active scope's analog and digital channels as two checkable lists, one row per channel
 * with a coloured dot, a summary line and an enable box. Refresh rewrites every row from the model
 * with m_filling set, so the itemChanged signals it raises are not taken as the user's edits. A
 * tick the user makes goes to the model's setChannelEnabled, and a double click opens the matching
 * channel pane and selects that channel. The lists are placed by hand from
 * PanelText::SummaryLayout on each resize and each SetHidden call.
 */
#include "panelsummary.h"

#include "panelhost.h"
#include "summarytext.h"

#include "files/chartrecorderdoc.h"
#include "platform/colourref.h"
#include "platform/userprompt.h"

#include <QListWidget>
#include <QPainter>
#include <QStyle>

namespace {

// A channel's dot: a filled circle in its colour with a black outline, on the list's background.
QIcon Dot(std::uint32_t colour, const QColor& background, int size)
{
    // Filled with the list's background so the corners outside the circle match the row.
    QPixmap pixmap(size, size);
    pixmap.fill(background);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(ColourFromRef(colour));
    // The half-pixel inset centres the 1-pixel antialiased outline on whole pixels; the circle is
    // size - 5 across.
    p.drawEllipse(QRectF(2.5, 2.5, size - 5, size - 5));
    return QIcon(pixmap);
}

} // namespace

CPanelSummary::CPanelSummary(PanelHost& host, QWidget* parent) : QWidget(parent), m_host(host)
{
    // Index 0 is analog and 1 digital; layOutLists relies on this order.
    m_lists[0].set = ChannelId::Set::Analog;
    m_lists[1].set = ChannelId::Set::Digital;
    const char* names[] = {"analogList", "digitalList"};
    const int counts[] = {kAnalogChannelCount, kDigitalChannelCount};
    for (int i = 0; i < 2; ++i) {
        List& list = m_lists[i];
        list.widget = new QListWidget(this);
        list.widget->setObjectName(QLatin1String(names[i]));
        // The lists sit on the button face, as the panel's controls do.
        QPalette palette = list.widget->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Button));
        palette.setColor(QPalette::Text, palette.color(QPalette::ButtonText));
        list.widget->setPalette(palette);
        // One cached colour per row, starting at 0; fill also checks for a missing icon, so the
        // first dot is drawn even for a colour of 0.
        list.colours.assign(counts[i], 0);
        for (int row = 0; row < counts[i]; ++row) {
            auto* item = new QListWidgetItem(list.widget);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        // The lambdas capture a reference into the member array m_lists, which lives as long as
        // the panel.
        connect(list.widget, &QListWidget::itemChanged, this,
                [this, &list](QListWidgetItem* item) { onItemChanged(list, item); });
        connect(list.widget, &QListWidget::itemDoubleClicked, this,
                [this, &list](QListWidgetItem* item) { onDoubleClicked(list, item); });
    }
    Refresh();
}

CChartRecorderDoc* CPanelSummary::document()
{
    return m_follower.follow(m_host.activeDocument());
}

void CPanelSummary::Refresh()
{
    // Set across both lists, so no check change made by fill reaches onItemChanged as an edit.
    m_filling = true;
    for (List& list : m_lists)
        fill(list);
    m_filling = false;
}

void CPanelSummary::fill(List& list)
{
    const CChartRecorderDoc* doc = document();
    const QColor background = list.widget->palette().color(QPalette::Base);
    const int iconSize = list.widget->style()->pixelMetric(QStyle::PM_SmallIconSize);
    for (int row = 0; row < list.widget->count(); ++row) {
        QListWidgetItem* item = list.widget->item(row);
        // With no scope the rows stay but are blanked and unchecked; their dots are kept.
        if (!doc) {
            item->setText(QString());
            item->setCheckState(Qt::Unchecked);
            continue;
        }
        const ChannelId id = ChannelId::inSet(list.set, row);
        const CChannel& channel = doc->channel(id);
        item->setText(PanelText::SummaryLine(id, channel));
        item->setCheckState(channel.enabled ? Qt::Checked : Qt::Unchecked);
        // Dots are drawn anew only for colours that changed.
        if (item->icon().isNull() || list.colours[row] != channel.colour) {
            list.colours[row] = channel.colour;
            item->setIcon(Dot(channel.colour, background, iconSize));
        }
    }
}

void CPanelSummary::onItemChanged(List& list, QListWidgetItem* item)
{
    CChartRecorderDoc* doc = document();
    if (m_filling || !doc)
        return;
    const ChannelId id = ChannelId::inSet(list.set, list.widget->row(item));
    const bool wanted = item->checkState() == Qt::Checked;
    // No command when the box already matches the model.
    if (wanted == doc->channel(id).enabled)
        return;
    // The model decides; a refusal (no parameter yet) is shown and puts the box back.
    const CChartRecorderDoc::EditResult result = doc->setChannelEnabled(id, wanted);
    if (!result.applied()) {
        // The box is put back with m_filling set, so the itemChanged this raises returns early
        // instead of calling the model again.
        m_filling = true;
        item->setCheckState(doc->channel(id).enabled ? Qt::Checked : Qt::Unchecked);
        m_filling = false;
        UserPrompt::current().message(result.refusal, UserPrompt::Icon::Information);
    }
}

void CPanelSummary::onDoubleClicked(List& list, QListWidgetItem* item)
{
    CChartRecorderDoc* doc = document();
    if (!doc)
        return;
    // The pane is shown first, then the channel is selected in the model.
    m_host.showChannelPane(list.set == ChannelId::Set::Digital);
    doc->selectChannel(ChannelId::inSet(list.set, list.widget->row(item)));
}

void CPanelSummary::SetHidden(bool analogHidden, bool digitalHidden)
{
    m_analogHidden = analogHidden;
    m_digitalHidden = digitalHidden;
    layOutLists();
}

void CPanelSummary::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOutLists();
}

void CPanelSummary::layOutLists()
{
    // A hidden list gets an empty rectangle from SummaryLayout and is hidden as well.
    const PanelText::SummaryRects rects = PanelText::SummaryLayout(size(), m_analogHidden, m_digitalHidden);
    m_lists[0].widget->setGeometry(rects.analog);
    m_lists[1].widget->setGeometry(rects.digital);
    m_lists[0].widget->setVisible(!rects.analog.isEmpty());
    m_lists[1].widget->setVisible(!rects.digital.isEmpty());
}

QSize CPanelSummary::sizeHint() const
{
    // A fixed preferred size that does not depend on the lists' contents.
    return {260, 30};
}
