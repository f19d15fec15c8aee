#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;

// The one-line text entry dialog: a prompt, an edit box of limited length, and an OK that
// refuses a blank value unless blank values are allowed.
class CDlgEnterSomething : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kTemplate = 205;

    explicit CDlgEnterSomething(QWidget* parent = nullptr);

    // Set before exec(); an empty title shows the application's name.
    void setTitle(const QString& title) { m_title = title; }
    void setPrompt(const QString& prompt) { m_prompt = prompt; }
    void setValue(const QString& value) { m_value = value; }
    void setEmptyAllowed(bool allowed) { m_emptyAllowed = allowed; }
    void setMaximumLength(int length) { m_maxLength = length; }

    // After OK: the text entered.
    QString value() const { return m_value; }

    int exec() override;
    void accept() override;

    QLineEdit* edit() const { return m_edit; }
    QDialogButtonBox* buttons() const { return m_buttons; }

private:
    void prepare();
    void updateOk();

    QString m_title;
    QString m_prompt;
    QString m_value;
    bool m_emptyAllowed = false;
    int m_maxLength = 100;
    QLabel* m_label;
    QLineEdit* m_edit;
    QDialogButtonBox* m_buttons;
};
