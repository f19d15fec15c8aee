#pragma once

#include "capture/channelid.h"

#include <QWidget>

class PanelHost;
enum class RunState : std::int32_t;

// The "Analog Channels" panel: edits one of the active scope's analog channels at a time
// (parameter, node address, enable, colour, offset and scaling) through the scope model.
// CPanelDigiChannels is the same panel over the four digital channels, with the
// differences of that set as data.
class CPanelChannels : public QWidget
{
    Q_OBJECT

public:
    CPanelChannels(PanelHost& host, ChannelId::Set set, QWidget* parent = nullptr);
    ~CPanelChannels() override;

    ChannelId::Set channelSet() const { return m_set; }

    // Fills the controls from the active scope's selected channel.
    void Refresh();
    // The active scope's run state changed: an enabled channel's source is locked while recording.
    void OnRunState(RunState state);
    // The summary panel's check box: switches channel `index` of this set on or off as the
    // Enabled button would, selecting it first; whether the channel now has that state.
    bool SetEnabled(int index, bool on);
    // Selects channel `index` of this set as its button would.
    void SelectChannel(int index);
    int selectedIndex() const;

private:
    PanelHost& m_host;
    ChannelId::Set m_set;
};

class CPanelDigiChannels final : public CPanelChannels
{
    Q_OBJECT

public:
    explicit CPanelDigiChannels(PanelHost& host, QWidget* parent = nullptr)
        : CPanelChannels(host, ChannelId::Set::Digital, parent)
    {
    }
};
