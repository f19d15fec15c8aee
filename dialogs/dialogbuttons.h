#pragma once

#include <QDialogButtonBox>

#include <functional>

class QDialog;

// The scope dialogs' OK, Cancel and Help buttons ("okButton", "cancelButton", "helpButton"):
// OK and Cancel end `dialog` through its accept() and reject(), Help runs `help`.
QDialogButtonBox* OkCancelHelpButtons(QDialog& dialog, const std::function<void()>& help,
                                      Qt::Orientation orientation = Qt::Horizontal);
