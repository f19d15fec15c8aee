#pragma once

#include "dlgparameterbase.h"

#include <functional>

class CAddressEdit;
class CChannel;
class QCheckBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// "Select Multiple Scope Parameters": collects up to 8 analog and 4 digital channel
// assignments with their node addresses and writes them into the active scope on OK.
class CDlgSelectMultiple : public CDlgParameterBase
{
    Q_OBJECT

public:
    static constexpr int kHelpTopic = 217;
    static constexpr int kMaxAnalog = 8;
    static constexpr int kMaxDigital = 4;

    // What the dialog needs of the active scope.
    struct Scope
    {
        // AssignChannel(record, index, overwrite) of the scope view.
        std::function<void(const CChannel& record, int index, bool overwrite)> assignChannel;
        QString userInformation;
        // Takes a changed information text and marks the scope modified.
        std::function<void(const QString& text)> setUserInformation;
    };

    explicit CDlgSelectMultiple(QWidget* parent = nullptr);
    ~CDlgSelectMultiple() override;

    void setScope(Scope scope) { m_scope = std::move(scope); }
    // "Settings...": shows the comms settings and returns the protocol id then in force.
    void setSettingsHandler(std::function<int()> handler) { m_settings = std::move(handler); }

    QString nodeAddress() const { return m_nodeAddress; }
    int nodeNumber() const { return m_nodeNumber; }
    int analogCount() const { return m_analogCount; }
    int digitalCount() const { return m_digitalCount; }

    CAddressEdit* addressEdit() const { return m_address; }
    QCheckBox* digitalCheck() const { return m_digital; }
    QCheckBox* overwriteCheck() const { return m_overwrite; }
    QPushButton* selectButton() const { return m_select; }
    QPushButton* clearButton() const { return m_clear; }
    QPushButton* settingsButton() const { return m_settingsButton; }
    QListWidget* selectedList() const { return m_list; }
    QPlainTextEdit* informationEdit() const { return m_information; }
    QLabel* descriptionValue() const { return m_descriptionValue; }

public slots:
    void accept() override;
    // The "Select" button.
    void select();
    // The "Clear Selection" button.
    void clearSelection();

protected:
    void finishOpening() override;
    void itemDoubleClicked(const QString& text) override;
    void descriptionChanged(const QString& description) override;

private:
    void setUpAddress();
    int lineCount() const;

    Scope m_scope;
    std::function<int()> m_settings;
    QString m_nodeAddress = QStringLiteral("1");
    int m_nodeNumber = 0;
    int m_analogCount = 0;
    int m_digitalCount = 0;
    int m_targetRow = 0;
    bool m_settingUpAddress = false;
    CAddressEdit* m_address;
    QPushButton* m_settingsButton;
    QCheckBox* m_digital;
    QPushButton* m_select;
    QListWidget* m_list;
    QPushButton* m_clear;
    QCheckBox* m_overwrite;
    QPlainTextEdit* m_information;
    QLabel* m_descriptionValue;
};
