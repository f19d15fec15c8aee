/*
 * Runs a one-line prompt dialog. prepare() copies the settings into the widgets at construction
 * and again on each exec(), so setters called in between take effect. The OK button is enabled
 * only while the text is not empty or a blank value is allowed. accept() checks this once more
 * before storing the text in m_value.
 */
#include "dlgentersomething.h"

#include "platform/userprompt.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CDlgEnterSomething::CDlgEnterSomething(QWidget* parent)
    : QDialog(parent), m_label(new QLabel(this)), m_edit(new QLineEdit(this)),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_edit);
    layout->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &CDlgEnterSomething::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &CDlgEnterSomething::reject);
    connect(m_edit, &QLineEdit::textChanged, this, &CDlgEnterSomething::updateOk);
    prepare();
}

void CDlgEnterSomething::prepare()
{
    setWindowTitle(m_title.isEmpty() ? QApplication::applicationName() : m_title);
    m_label->setText(m_prompt);
    m_edit->setMaxLength(m_maxLength);
    m_edit->setText(m_value);
    updateOk();
}

int CDlgEnterSomething::exec()
{
    prepare();
    return QDialog::exec();
}

void CDlgEnterSomething::updateOk()
{
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(m_emptyAllowed || !m_edit->text().isEmpty());
}

void CDlgEnterSomething::accept()
{
    // accept() is public and can be reached without the OK button, so the blank rule is checked
    // here as well.
    if (m_edit->text().isEmpty() && !m_emptyAllowed) {
        UserPrompt::current().message(QStringLiteral("The field cannot be blank."),
                                      UserPrompt::Icon::Warning);
        return;
    }
    m_value = m_edit->text();
    QDialog::accept();
}
