#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

// The start-up dialog: offers the first thing to do after the program starts (a new scope
// of either kind, a preset, one of the recent files, or any file), unless the user asked
// not to see it again.
class CDlgStartup : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kTemplate = 160;
    // The side picture's area, in the dialog's own pixels.
    static constexpr int kSidebarWidth = 160;
    static constexpr int kSidebarHeight = 320;
    static constexpr int kNameColumnWidth = 240;

    enum class Action
    {
        None,
        OpenExisting,
        NewSingleChannel,
        NewMultiChannel,
        OpenPreset,
        Browse
    };

    // `recentFiles`: full paths, newest first; each row shows the entry's display name (the file name).
    // `sidebarPath`: the install folder's "sidebar.bmp"; a missing file leaves the picture area empty.
    CDlgStartup(const QStringList& recentFiles, const QString& sidebarPath, QWidget* parent = nullptr);

    // Dialog 160 hidden: returns Rejected at once with action() None, showing nothing.
    int exec() override;
    // OK: the choice of the radio buttons and the list; the hide flag when asked for.
    void accept() override;

    // After exec: what the user chose (Browse: "&Browse for file..." or OK with no row).
    Action action() const { return m_action; }
    // OpenExisting: the recent entry's full path.
    QString chosenPath() const { return m_chosenPath; }

signals:
    // Help button: kTemplate.
    void helpRequested(int topic);

private:
    void browse();
    QTreeWidgetItem* selectedRow() const;

    Action m_action = Action::None;
    QString m_chosenPath;
    QRadioButton* m_newSingle;
    QRadioButton* m_newMulti;
    QRadioButton* m_preset;
    QRadioButton* m_existing;
    QTreeWidget* m_recent;
    QCheckBox* m_dontShow;
};
