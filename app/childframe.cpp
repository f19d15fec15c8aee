#include "childframe.h"

#include "capture/chartrecorderview.h"
#include "comms/comms.h"
#include "dialogs/dlgsaving.h"
#include "files/chartrecorderdoc.h"
#include "paramdb/selectionmemory.h"
#include "platform/clock.h"
#include "platform/tempfile.h"

#include <QCloseEvent>
#include <QFile>

CChildFrame::CChildFrame(const QString& title, const QString& settingsName, QWidget* parent)
    : QMdiSubWindow(parent), m_title(title)
{
    setAttribute(Qt::WA_DeleteOnClose);
    m_view = new CChartRecorderView(std::make_unique<CComms>(), Clock::system(), this);
    m_view->engine().setSettingsName(settingsName);
    // Nodes are checked before a start only for the drive model whose option module needs
    // its protocol parameter set to match (row 2 of the model table), as last chosen.
    m_view->engine().setNodeCheck([](const QString& node) {
        const SelectionMemory& chosen = SelectionMemory::instance();
        return !(chosen.set && chosen.targetRow == 2) || RecordingEngine::RunNodeCheck(node);
    });
    m_view->setBaseTitle(title);
    setWidget(m_view);
    setWindowTitle(m_view->windowTitle().isEmpty() ? title : m_view->windowTitle());
    connect(m_view, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);

    // Each scope keeps its own addresses, so two scopes never overwrite each other's.
    m_addressesFile = CreateKeptTempFile();
    m_doc = new CChartRecorderDoc(m_view->engine(), m_addressesFile, this);
    m_doc->setSettingsProfile(settingsName);
    connect(m_doc, &CChartRecorderDoc::scopeReloaded, this, &CChildFrame::onScopeReloaded);
    connect(m_doc, &CChartRecorderDoc::settingsFileKept, m_view, &CChartRecorderView::setSettingsFilePath);
    connect(m_doc, &CChartRecorderDoc::progressShown, this, &CChildFrame::onProgressShown);
    connect(m_doc, &CChartRecorderDoc::progressHidden, this, &CChildFrame::onProgressHidden);
}

CChildFrame::~CChildFrame()
{
    if (!m_announced) {
        m_announced = true;
        emit viewClosing(this);
    }
    if (!m_addressesFile.isEmpty())
        QFile::remove(m_addressesFile);
}

void CChildFrame::setTitle(const QString& title)
{
    m_title = title;
    m_view->setBaseTitle(title);
}

void CChildFrame::onScopeReloaded()
{
    // A scope file brings its saved offsets and scaling; a ".dat" import has none.
    const QString settings = m_doc->settingsFile();
    m_view->setSettingsFilePath(settings);
    m_view->ShowLoadedScope(!settings.isEmpty());
}

void CChildFrame::onProgressShown(const QString& text)
{
    // A load within the two seconds a saving box stays takes that box over.
    if (!m_savingBox)
        m_savingBox = new CDlgSaving(this);
    m_savingBox->ShowText(text);
}

void CChildFrame::onProgressHidden()
{
    delete m_savingBox.data();
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    if (!m_doc->SaveModified()) {
        event->ignore();
        return;
    }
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
