#include "childframe.h"

#include "capture/chartrecorderview.h"
#include "comms/comms.h"
#include "platform/clock.h"

#include <QCloseEvent>

CChildFrame::CChildFrame(const QString& title, const QString& settingsName, QWidget* parent)
    : QMdiSubWindow(parent), m_title(title)
{
    setAttribute(Qt::WA_DeleteOnClose);
    m_view = new CChartRecorderView(std::make_unique<CComms>(), Clock::system(), this);
    m_view->engine().setSettingsName(settingsName);
    m_view->setBaseTitle(title);
    setWidget(m_view);
    setWindowTitle(m_view->windowTitle().isEmpty() ? title : m_view->windowTitle());
    connect(m_view, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);
}

CChildFrame::~CChildFrame()
{
    if (!m_announced) {
        m_announced = true;
        emit viewClosing(this);
    }
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    QMdiSubWindow::closeEvent(event);
    if (event->isAccepted() && !m_announced) {
        m_announced = true;
        emit viewClosing(this);
    }
}

void CChildFrame::SetStarterChannels(CChartRecorderView& view)
{
    struct Starter
    {
        int index12;
        int menu;
        int parameter;
        int bit;
    };
    // Output frequency, motor current, speed reference; two bits of the status word.
    static constexpr Starter kStarters[] = {
        {0, 5, 1, 0}, {1, 4, 2, 0}, {2, 5, 3, 0}, {8, 10, 40, 1}, {9, 10, 40, 2}};
    for (const Starter& s : kStarters) {
        CChannel& c = view.engine().channel(s.index12);
        c.objectType = 1;
        c.menu = s.menu;
        c.parameter = s.parameter;
        c.bitNumber = s.bit;
        c.nodeAddr = QStringLiteral("1");
        c.enabled = true;
    }
    view.SetUpGraphs();
}
