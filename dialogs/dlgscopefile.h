#pragma once

#include "platform/userprompt.h"

#include <QFileDialog>

class QLabel;
class QPlainTextEdit;

// The file dialog that opens scope files and presets: Qt's own file dialog with a panel
// beside the file list that previews the selected scope's information text.
class CDlgScopeFile : public QFileDialog
{
    Q_OBJECT

public:
    static constexpr int kTemplate = 206;

    // `request` gives title, filter, starting folder or "folder/*.ext", and whether the
    // file must exist; its `preview` reads the text for a selected name.
    explicit CDlgScopeFile(const UserPrompt::FileRequest& request, QWidget* parent = nullptr);

    QLabel* infoLabel() const { return m_label; }
    QPlainTextEdit* infoBox() const { return m_box; }

private:
    void onCurrentChanged(const QString& path);

    std::function<std::optional<QString>(const QString&)> m_preview;
    QLabel* m_label;
    QPlainTextEdit* m_box;
};
