#pragma once

#include "paramdatabase.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QModelIndex;
class QStandardItemModel;
class QTreeView;

// Where the main frame hears every parameter dialog, whichever panel or window opened it.
class ParameterDialogNews : public QObject
{
    Q_OBJECT

public:
    static ParameterDialogNews& instance();

signals:
    // Relayed from the dialog whose target model just changed.
    void writeWindowOffered(bool offered);
};

// What both parameter selection dialogs share: the drive configuration (Target, Mode),
// the database version, the database tree and how a selected tree item fills the
// parameter fields. The dialogs arrange these controls in their own layouts.
class CDlgParameterBase : public QDialog
{
    Q_OBJECT

public:
    ~CDlgParameterBase() override;

    // The database folder; the installed English database unless set before opening.
    void setDatabaseFolder(const QString& folder);
    // The comms protocol in force (machine-control modules show slot menus only on 4).
    void setProtocolId(int id);
    int protocolId() const { return m_protocolId; }

    // Runs the opening steps once; showing the dialog does it too.
    void initialise();

    QComboBox* targetList() const { return m_target; }
    QComboBox* modeList() const { return m_mode; }
    QLabel* versionValue() const { return m_version; }
    QLineEdit* parameterEdit() const { return m_parameter; }
    QLabel* unitsValue() const { return m_unitsValue; }
    QTreeView* tree() const { return m_tree; }
    QStandardItemModel* treeModel() const { return m_model; }
    const ParamDatabase& database() const { return *m_database; }
    int helpTopic() const { return m_helpTopic; }

    // The description and units of the tree item selected last.
    QString description() const { return m_description; }
    QString units() const { return m_units; }

signals:
    // False while the chosen model is one the parameter write window does not serve.
    void writeWindowOffered(bool offered);
    // The help topic of this dialog, when its Help button is pressed.
    void helpRequested(int topic);

protected:
    CDlgParameterBase(int helpTopic, QWidget* parent);

    ParamDatabase& mutableDatabase() { return *m_database; }
    QGroupBox* driveConfigurationGroup() const { return m_driveGroup; }
    QLabel* treeCaption() const { return m_treeCaption; }
    QLabel* versionCaption() const { return m_versionCaption; }

    void showEvent(QShowEvent* event) override;
    // Remembers target row and mode entry for the next selection dialog.
    void rememberSelection() const;
    // The dialog-specific part of opening, after the menu list is loaded.
    virtual void finishOpening() {}
    // A double click on a tree item with this text.
    virtual void itemDoubleClicked(const QString& text) = 0;
    // A tree item was selected and filled the fields (description shown by the dialog).
    virtual void descriptionChanged(const QString& description) { Q_UNUSED(description); }

    void loadMenuList();

private:
    void fillModes(int row);
    void onTargetChanged(int row);
    void onModeChanged(int entry);
    void onExpanded(const QModelIndex& index);
    void onCurrentChanged(const QModelIndex& index);
    void onTextEdited();

    int m_helpTopic;
    int m_protocolId = 0;
    bool m_initialised = false;
    QStandardItemModel* m_model;
    std::unique_ptr<ParamDatabase> m_database;
    QGroupBox* m_driveGroup;
    QComboBox* m_target;
    QComboBox* m_mode;
    QLabel* m_versionCaption;
    QLabel* m_version;
    QLineEdit* m_parameter;
    QLabel* m_unitsValue;
    QLabel* m_treeCaption;
    QTreeView* m_tree;
    QString m_description;
    QString m_units;
};
