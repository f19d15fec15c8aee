#pragma once

#include <QDialog>

#include <vector>

class QListWidget;

// "Optional Dialogs": a check-list of the dialogs the user may switch off, each entry
// written to the settings the moment it changes; Cancel puts back what was there.
class CDlgOptionalDlgs : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kTemplate = 177;
    // The entries, in their order: each a dialog (by its number) shown while ticked.
    struct Entry
    {
        int dialog;
        const char* text;
    };
    static const std::vector<Entry> kEntries;

    explicit CDlgOptionalDlgs(QWidget* parent = nullptr);

    // Writes back the hide flags as they were when the dialog opened.
    void reject() override;

signals:
    // Help button: kTemplate.
    void helpRequested(int topic);

private:
    QListWidget* m_list;
    // Each entry's hide flag when the dialog opened, in kEntries' order.
    std::vector<bool> m_hiddenAtOpen;
};
