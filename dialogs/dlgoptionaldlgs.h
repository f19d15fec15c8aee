#pragma once

#include <QDialog>

class QListWidget;

// "Optional Dialogs": a check-list of the dialogs the user may switch off, each entry
// written to the settings the moment it changes; Cancel puts back what was there.
class CDlgOptionalDlgs : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kTemplate = 177;

    explicit CDlgOptionalDlgs(QWidget* parent = nullptr);

    // Writes back the hide flags as they were when the dialog opened.
    void reject() override;

signals:
    // Help button: kTemplate.
    void helpRequested(int topic);

private:
    QListWidget* m_list;
    bool m_startupHiddenAtOpen;
};
