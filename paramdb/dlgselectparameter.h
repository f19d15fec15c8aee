#pragma once

#include "dlgparameterbase.h"

class QPushButton;

// "Select Parameter": picks one drive parameter from the database tree or as typed.
class CDlgSelectParameter : public CDlgParameterBase
{
    Q_OBJECT

public:
    static constexpr int kHelpTopic = 167;

    explicit CDlgSelectParameter(QWidget* parent = nullptr);

    // Set before opening: shown in the parameter edit box.
    void setInitialParameterText(const QString& text) { m_initialText = text; }

    // After OK.
    int targetRow() const { return m_targetRow; }
    QString typedText() const { return m_typedText; }
    // The selected tree item's parameter text, or the typed text converted from a letter form.
    QString parameterText() const { return m_parameterText; }
    bool letterFlag() const { return m_letterFlag; }

    QPushButton* okButton() const { return m_ok; }

public slots:
    void accept() override;

protected:
    void finishOpening() override;
    void itemDoubleClicked(const QString& text) override;
    void descriptionChanged(const QString& description) override;

private:
    QString m_initialText;
    int m_targetRow = 0;
    QString m_typedText;
    QString m_parameterText;
    bool m_letterFlag = false;
    QPushButton* m_ok;
};
