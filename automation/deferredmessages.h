#pragma once

#include "platform/userprompt.h"

#include <utility>
#include <vector>

// While it lives, messages the program would show are held back and shown once control is
// back in the event loop: a call from another program gets its answer before any box waits
// for the user. Questions and file dialogs still go to the prompt in use, since their
// answer is needed at once.
class DeferredMessages final : public UserPrompt
{
public:
    DeferredMessages();
    ~DeferredMessages() override;
    DeferredMessages(const DeferredMessages&) = delete;
    DeferredMessages& operator=(const DeferredMessages&) = delete;

    void message(const QString& text, Icon icon) override;
    bool question(const QString& text, Icon icon) override { return m_previous->question(text, icon); }
    bool okCancel(const QString& text, Icon icon) override { return m_previous->okCancel(text, icon); }
    Choice yesNoCancel(const QString& text, Icon icon) override
    {
        return m_previous->yesNoCancel(text, icon);
    }
    bool questionWithHide(const QString& text, bool& doNotAskAgain, Icon icon) override
    {
        return m_previous->questionWithHide(text, doNotAskAgain, icon);
    }
    FileAnswer openFile(const FileRequest& request) override { return m_previous->openFile(request); }
    FileAnswer saveFile(const FileRequest& request) override { return m_previous->saveFile(request); }
    std::optional<std::uint32_t> chooseColour(std::uint32_t initial) override
    {
        return m_previous->chooseColour(initial);
    }
    std::optional<FontChoice> chooseFont(const FontChoice& initial) override
    {
        return m_previous->chooseFont(initial);
    }

private:
    UserPrompt* m_previous; // answers in the meantime
    UserPrompt* m_restore;  // installed again afterwards (null: none was)
    std::vector<std::pair<QString, Icon>> m_held;
};
