#pragma once

#include "platform/qtuserprompt.h"

// The program's prompts: the Qt ones, except that an open request with a preview gets
// the scope-file dialog that shows the selected scope's information.
class AppUserPrompt final : public QtUserPrompt
{
public:
    using QtUserPrompt::QtUserPrompt;

    FileAnswer openFile(const FileRequest& request) override;
};
