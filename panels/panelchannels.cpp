#include "panelchannels.h"

#include "panelhost.h"

CPanelChannels::CPanelChannels(PanelHost& host, ChannelId::Set set, QWidget* parent)
    : QWidget(parent), m_host(host), m_set(set)
{
}

CPanelChannels::~CPanelChannels() = default;

void CPanelChannels::Refresh() {}

void CPanelChannels::OnRunState(RunState) {}

bool CPanelChannels::SetEnabled(int, bool)
{
    return false;
}

void CPanelChannels::SelectChannel(int) {}

int CPanelChannels::selectedIndex() const
{
    return 0;
}
