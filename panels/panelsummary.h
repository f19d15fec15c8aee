#pragma once

#include "documentfollower.h"

#include <QWidget>

#include <cstdint>
#include <vector>

#include "capture/channelid.h"

class PanelHost;
class QListWidget;
class QListWidgetItem;

// The "Channel Summary" panel: one line per analog and digital channel of the active scope,
// with its colour dot and a check box that switches it on or off through the scope model;
// a double click selects that channel and shows its panel.
class CPanelSummary : public QWidget
{
    Q_OBJECT

public:
    explicit CPanelSummary(PanelHost& host, QWidget* parent = nullptr);

    // Rewrites every line from the active scope.
    void Refresh();
    // Follows `doc`, the scope that became active (null: none).
    void Bind(CChartRecorderDoc* doc) { m_follower.follow(doc); }
    // Which channel panes are hidden: a hidden pane's list gives its room to the other.
    void SetHidden(bool analogHidden, bool digitalHidden);

    QListWidget* analogList() const { return m_lists[0].widget; }
    QListWidget* digitalList() const { return m_lists[1].widget; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct List
    {
        QListWidget* widget = nullptr;
        ChannelId::Set set = ChannelId::Set::Analog;
        std::vector<std::uint32_t> colours; // the colours the dots were last drawn in
    };
    void fill(List& list);
    void onItemChanged(List& list, QListWidgetItem* item);
    void onDoubleClicked(List& list, QListWidgetItem* item);
    void layOutLists();

    // The active scope, whose channel announcements the panel follows.
    CChartRecorderDoc* document();

    PanelHost& m_host;
    DocumentFollower m_follower{
        *this, [this](CChartRecorderDoc& doc) {
            connect(&doc, &CChartRecorderDoc::channelSettingsChanged, this, &CPanelSummary::Refresh);
            connect(&doc, &CChartRecorderDoc::scopeReloaded, this, &CPanelSummary::Refresh);
        }};
    List m_lists[2]; // analog, digital
    bool m_filling = false;
    bool m_analogHidden = false;
    bool m_digitalHidden = false;
};
