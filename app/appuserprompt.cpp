/*
 * Returns the first file chosen in the scope-file dialog with the request's initial checks, or an
 * empty answer on cancel.
 */
#include "appuserprompt.h"

#include "dialogs/dlgscopefile.h"

UserPrompt::FileAnswer AppUserPrompt::openFile(const FileRequest& request)
{
    if (!request.preview)
        return QtUserPrompt::openFile(request);
    CDlgScopeFile dialog(request, dialogParent());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return {dialog.selectedFiles().constFirst(), initialChecks(request)};
}
