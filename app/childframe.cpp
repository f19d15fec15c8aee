#include "childframe.h"

#include "comms/comms.h"
#include "dialogs/dlgsaving.h"
#include "files/chartrecorderdoc.h"
#include "paramdb/selectionmemory.h"
#include "platform/clock.h"
#include "view/chartrecorderview.h"

#include <QCloseEvent>

CChildFrame::CChildFrame(const QString& title, const QString& settingsName, QWidget* parent)
    : QMdiSubWindow(parent), m_title(title)
{
    setAttribute(Qt::WA_DeleteOnClose);
    m_doc = new CChartRecorderDoc(std::make_unique<CComms>(), Clock::system(), this);
    m_doc->setSettingsProfile(settingsName);
    // Nodes are checked before a start only for the drive model whose option module needs
    // its protocol parameter set to match (row 2 of the model table), as last chosen.
    m_doc->configureRecording(settingsName, [](const QString& node) {
        const SelectionMemory& chosen = SelectionMemory::instance();
        return !(chosen.set && chosen.targetRow == 2) || RecordingEngine::RunNodeCheck(node);
    });
    m_view = new CChartRecorderView(*m_doc, this);
    m_view->setBaseTitle(title);
    setWidget(m_view);
    setWindowTitle(m_view->windowTitle().isEmpty() ? title : m_view->windowTitle());
    connect(m_view, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);
    connect(m_doc, &CChartRecorderDoc::scopeReloaded, this, &CChildFrame::onScopeReloaded);
    connect(m_doc, &CChartRecorderDoc::progressShown, this, &CChildFrame::onProgressShown);
    connect(m_doc, &CChartRecorderDoc::progressHidden, this, &CChildFrame::onProgressHidden);
}

CChildFrame::~CChildFrame()
{
    if (!m_announced) {
        m_announced = true;
        emit viewClosing(this);
    }
    // The view observes the model, so it goes first.
    delete m_view;
    delete m_doc;
}

void CChildFrame::setTitle(const QString& title)
{
    m_title = title;
    m_view->setBaseTitle(title);
}

void CChildFrame::onScopeReloaded()
{
    // A scope file brings its saved offsets and scaling; a ".dat" import has none.
    m_view->ShowLoadedScope(!m_doc->settingsFile().isEmpty());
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
