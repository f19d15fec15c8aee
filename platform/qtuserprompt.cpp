/*
 * Shows the program's prompts as Qt message boxes and file, colour and font dialogs. Message-box
 * prompts go through ask, which builds a QMessageBox titled with the application's display name,
 * names its buttons and may add a check box; the callers turn the returned standard button into
 * their own answer type. File prompts go through runFileDialog, which uses fileDialogStart and
 * applyFileRequest for the starting path and set-up before adding any requested check boxes.
 */
#include "qtuserprompt.h"

#include "colourref.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>

namespace {

// Error and Stop both map to Critical; None, or any value outside the switch, gives no icon.
QMessageBox::Icon toQt(UserPrompt::Icon icon)
{
    switch (icon) {
    case UserPrompt::Icon::Information:
        return QMessageBox::Information;
    case UserPrompt::Icon::Warning:
        return QMessageBox::Warning;
    case UserPrompt::Icon::Error:
    case UserPrompt::Icon::Stop:
        return QMessageBox::Critical;
    case UserPrompt::Icon::Question:
        return QMessageBox::Question;
    case UserPrompt::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// The box's buttons by name ("yesButton", "cancelButton"), for whoever finds them by name
// (the widget map of the tests that drive the program on a display).
void NameButtons(QMessageBox& box)
{
    static const std::pair<QMessageBox::StandardButton, const char*> kNames[] = {
        {QMessageBox::Ok, "okButton"},
        {QMessageBox::Cancel, "cancelButton"},
        {QMessageBox::Yes, "yesButton"},
        {QMessageBox::No, "noButton"}};
    for (const auto& [button, name] : kNames)
        if (QAbstractButton* b = box.button(button))
            b->setObjectName(QLatin1String(name));
}

// `check`: a box shown under the text; its state comes back through `checked`.
int ask(QWidget* parent, const QString& text, UserPrompt::Icon icon, QMessageBox::StandardButtons buttons,
        const QString& check = {}, bool* checked = nullptr)
{
    // setCheckBox hands the check box to the message box, which owns it from then on. It starts
    // ticked only when checked is given and already true.
    QMessageBox box(toQt(icon), QApplication::applicationDisplayName(), text, buttons, parent);
    NameButtons(box);
    if (!check.isEmpty()) {
        auto* checkBox = new QCheckBox(check);
        checkBox->setObjectName(QStringLiteral("doNotAskAgain"));
        checkBox->setChecked(checked && *checked);
        box.setCheckBox(checkBox);
    }
    // exec returns the StandardButton pressed; the check box state is copied back whichever button
    // was chosen, cancel included.
    const int answer = box.exec();
    if (checked && box.checkBox())
        *checked = box.checkBox()->isChecked();
    return answer;
}

UserPrompt::FileAnswer runFileDialog(QWidget* parent, const UserPrompt::FileRequest& request, bool save)
{
    QFileDialog dialog(parent, request.title, QtUserPrompt::fileDialogStart(request));
    QtUserPrompt::applyFileRequest(dialog, request, save);
    std::vector<QCheckBox*> boxes;
    for (const UserPrompt::FileRequest::CheckBox& wanted : request.checkBoxes) {
        auto* box = new QCheckBox(wanted.text, &dialog);
        box->setChecked(wanted.checked);
        // Each box becomes a full-width row under the dialog's grid; when the layout is not a
        // QGridLayout the box is still created and reported but not laid out.
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
            grid->addWidget(box, grid->rowCount(), 0, 1, -1);
        boxes.push_back(box);
    }
    // A cancelled dialog or an empty selection gives a default FileAnswer; otherwise the first
    // selected file, with the boxes' states in the order of request.checkBoxes.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    UserPrompt::FileAnswer answer{dialog.selectedFiles().constFirst(), {}};
    for (const QCheckBox* box : boxes)
        answer.checked.push_back(box->isChecked());
    return answer;
}

} // namespace

QString QtUserPrompt::fileDialogStart(const FileRequest& request)
{
    // "…/presets/*.sco" starts in the presets folder.
    QString folder = request.folder;
    if (folder.contains(QLatin1Char('*')))
        folder = QFileInfo(folder).path();
    if (!request.fileName.isEmpty())
        return folder.isEmpty() ? request.fileName
                                : folder + QLatin1Char('/') + QFileInfo(request.fileName).fileName();
    return folder;
}

void QtUserPrompt::applyFileRequest(QFileDialog& dialog, const FileRequest& request, bool save)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog); // extra widgets need Qt's own dialog
    dialog.setNameFilters(UserPrompt::filterToNameFilters(request.filter));
    // A save dialog accepts any name; mustExist only matters when opening.
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile
                            : (request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
}

void QtUserPrompt::message(const QString& text, Icon icon)
{
    ask(m_parent, text, icon, QMessageBox::Ok);
}

bool QtUserPrompt::question(const QString& text, Icon icon)
{
    return ask(m_parent, text, icon, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool QtUserPrompt::okCancel(const QString& text, Icon icon)
{
    return ask(m_parent, text, icon, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

UserPrompt::Choice QtUserPrompt::yesNoCancel(const QString& text, Icon icon)
{
    // Any result other than Yes or No counts as Cancel.
    switch (ask(m_parent, text, icon, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        return Choice::Yes;
    case QMessageBox::No:
        return Choice::No;
    default:
        return Choice::Cancel;
    }
}

bool QtUserPrompt::questionWithHide(const QString& text, bool& doNotAskAgain, Icon icon)
{
    // The check box text is fixed here, and its state goes straight back into doNotAskAgain.
    return ask(m_parent, text, icon, QMessageBox::Yes | QMessageBox::No, QStringLiteral("Do not ask again"),
               &doNotAskAgain) == QMessageBox::Yes;
}

UserPrompt::FileAnswer QtUserPrompt::openFile(const FileRequest& request)
{
    return runFileDialog(m_parent, request, false);
}

UserPrompt::FileAnswer QtUserPrompt::saveFile(const FileRequest& request)
{
    return runFileDialog(m_parent, request, true);
}

std::optional<std::uint32_t> QtUserPrompt::chooseColour(std::uint32_t initial)
{
    QColorDialog dialog(ColourFromRef(initial), m_parent);
    // The colour's "#rrggbb" box by name, for whoever finds the dialog's parts by name (the
    // widget map of the tests that drive the program on a display).
    for (QLineEdit* edit : dialog.findChildren<QLineEdit*>())
        if (!qobject_cast<QAbstractSpinBox*>(edit->parentWidget()))
            edit->setObjectName(QStringLiteral("colourHtml"));
    // A rejected dialog or an invalid colour gives nothing; otherwise the chosen colour is
    // converted back by ColourRef.
    if (dialog.exec() != QDialog::Accepted || !dialog.selectedColor().isValid())
        return std::nullopt;
    return ColourRef(dialog.selectedColor());
}

std::optional<UserPrompt::FontChoice> QtUserPrompt::chooseFont(const FontChoice& initial)
{
    QFont start(initial.name, initial.pointSize);
    // Weight is reduced to two steps both ways: 700 or more starts bold, anything less normal, and
    // the answer reports 700 or 400, so an initial 600 comes back as 400.
    start.setWeight(initial.weight >= 700 ? QFont::Bold : QFont::Normal);
    start.setItalic(initial.italic);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, start, m_parent);
    // ok is false when the user cancels, and then nothing is returned rather than the starting
    // font.
    if (!ok)
        return std::nullopt;
    return FontChoice{chosen.family(), chosen.pointSize(), chosen.bold() ? 700 : 400, chosen.italic()};
}
