/*
 * Builds the OK, Cancel and Help buttons in a button box owned by the dialog. OK is the default
 * button, so Enter accepts.
 */
#include "dialogbuttons.h"

#include <QDialog>
#include <QPushButton>

QDialogButtonBox* OkCancelHelpButtons(QDialog& dialog, const std::function<void()>& help,
                                      Qt::Orientation orientation)
{
    auto* buttons = new QDialogButtonBox(orientation, &dialog);
    // Each button gets an explicit role so the box emits accepted and rejected for OK and Cancel.
    // The object names let findChild locate the buttons.
    const auto add = [&](const QString& text, const char* name, QDialogButtonBox::ButtonRole role) {
        auto* button = new QPushButton(text, &dialog);
        button->setObjectName(QLatin1String(name));
        buttons->addButton(button, role);
        return button;
    };
    add(QDialog::tr("OK"), "okButton", QDialogButtonBox::AcceptRole)->setDefault(true);
    add(QDialog::tr("Cancel"), "cancelButton", QDialogButtonBox::RejectRole);
    QPushButton* helpButton = add(QDialog::tr("&Help"), "helpButton", QDialogButtonBox::HelpRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Help has no box-level signal, so its own clicked signal runs the callback. The dialog is the
    // context object, so the connection ends when the dialog is destroyed.
    QObject::connect(helpButton, &QPushButton::clicked, &dialog, help);
    return buttons;
}
