/*
 * Carries out the two ways a scope begins by hand. NewScope runs the new-scope dialog and replaces
 * the active scope with a new one, and RunStartupDialog turns the start-up dialog's choice into
 * the matching application or frame command. Both work through the application and main frame held
 * from construction. In NewScope, the active scope is asked about unsaved samples, and it is
 * closed only after a new empty scope exists and has taken the dialog's settings.
 */
#include "scopestarts.h"

#include "childframe.h"
#include "framepanes.h"
#include "mainframe.h"
#include "newchart.h"
#include "qrlabapp.h"

#include "dialogs/dlgstartup.h"
#include "files/chartrecorderdoc.h"
#include "platform/settingsstore.h"

#include <QDir>
#include <QPointer>

CScopeStarts::CScopeStarts(CQRLabApp& app, CMainFrame& frame) : QObject(&frame), m_app(app), m_frame(frame) {}

bool CScopeStarts::NewScope()
{
    // A QPointer, because the dialog's event loop runs before the later checks: if the active
    // scope's window is destroyed meanwhile, the pointer reads null and those checks skip it.
    QPointer<CChildFrame> active = m_frame.activeScope();
    // A recording is asked about before the dialog, once: an answer of No stands when the
    // dialog closes with OK.
    bool agreed = false;
    if (active && active->document()->AnyChannelHoldsSamples()) {
        if (!active->document()->SaveModified())
            return false;
        agreed = true;
    }
    CNewChart dialog([this] { return m_frame.protocol(); }, [this] { m_frame.OnCommsSettings(); }, &m_frame);
    dialog.setShowAlways(true);
    connect(&dialog, &CNewChart::helpRequested, &m_app, &CQRLabApp::ShowHelpTopic);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // A scope without samples is asked only after OK, so cancelling the dialog never prompts;
    // `agreed` keeps a scope already asked from being asked twice.
    if (active && !agreed && !active->document()->SaveModified())
        return false;
    // When no empty scope can be made, the old scope stays open as it was.
    CChildFrame* scope = m_app.NewEmptyScope();
    if (!scope)
        return false;
    dialog.ApplyToView(*scope->document());
    if (active) {
        // Its changes were already answered for above (saved or declined), so they are dropped
        // before its window closes.
        active->document()->DiscardChanges();
        active->close();
    }
    m_frame.RefreshAllPanels();
    m_frame.panes().ApplyUserLayout();
    m_frame.UpdateCommandUI();
    return true;
}

void CScopeStarts::RunStartupDialog()
{
    CDlgStartup dialog(SettingsStore::instance().recentFiles(),
                       QDir(m_app.installFolder()).filePath(QStringLiteral("sidebar.bmp")), &m_frame);
    connect(&dialog, &CDlgStartup::helpRequested, &m_app, &CQRLabApp::ShowHelpTopic);
    dialog.exec();
    switch (dialog.action()) {
    case CDlgStartup::Action::OpenExisting:
        if (!dialog.chosenPath().isEmpty())
            m_app.OpenScopeFile(dialog.chosenPath());
        break;
    case CDlgStartup::Action::NewSingleChannel:
        // The result is not used here: a cancelled New leaves the program as it was.
        NewScope();
        break;
    case CDlgStartup::Action::NewMultiChannel:
        m_frame.OnSelectMultiple();
        break;
    case CDlgStartup::Action::OpenPreset:
        m_frame.OnOpen(true);
        break;
    case CDlgStartup::Action::Browse:
        // The Open command comes once the start-up dialog is gone.
        QMetaObject::invokeMethod(
            &m_frame, [frame = &m_frame] { frame->OnOpen(false); }, Qt::QueuedConnection);
        break;
    case CDlgStartup::Action::None:
        break;
    }
}
