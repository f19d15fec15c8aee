#pragma once

#include "userprompt.h"

class QFileDialog;
class QWidget;

// The user prompts as Qt message boxes and dialogs, for the GUI.
class QtUserPrompt : public UserPrompt
{
public:
    // Dialogs are parented to `parent` (the main window) when it is set.
    explicit QtUserPrompt(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }
    QWidget* dialogParent() const { return m_parent; }

    // Where a file dialog for `request` starts: its folder (a "folder/*.ext" start loses
    // the pattern), with the proposed name when there is one.
    static QString fileDialogStart(const FileRequest& request);
    // Turns Qt's own file dialog into the one `request` describes: filters, open or save,
    // whether the file must exist, default suffix. Every file dialog of the program is
    // set up here, so they all behave alike.
    static void applyFileRequest(QFileDialog& dialog, const FileRequest& request, bool save);

    void message(const QString& text, Icon icon) override;
    bool question(const QString& text, Icon icon) override;
    bool okCancel(const QString& text, Icon icon) override;
    Choice yesNoCancel(const QString& text, Icon icon) override;
    bool questionWithHide(const QString& text, bool& doNotAskAgain, Icon icon) override;
    FileAnswer openFile(const FileRequest& request) override;
    FileAnswer saveFile(const FileRequest& request) override;
    std::optional<std::uint32_t> chooseColour(std::uint32_t initial) override;
    std::optional<FontChoice> chooseFont(const FontChoice& initial) override;

private:
    QWidget* m_parent;
};
