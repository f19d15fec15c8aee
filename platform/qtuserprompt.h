#pragma once

#include "userprompt.h"

class QWidget;

// The user prompts as Qt message boxes and dialogs, for the GUI.
class QtUserPrompt final : public UserPrompt
{
public:
    // Dialogs are parented to `parent` (the main window) when it is set.
    explicit QtUserPrompt(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }

    void message(const QString& text, Icon icon) override;
    bool question(const QString& text, Icon icon) override;
    bool okCancel(const QString& text, Icon icon) override;
    FileAnswer openFile(const FileRequest& request) override;
    FileAnswer saveFile(const FileRequest& request) override;
    std::optional<std::uint32_t> chooseColour(std::uint32_t initial) override;
    std::optional<FontChoice> chooseFont(const FontChoice& initial) override;

private:
    QWidget* m_parent;
};
