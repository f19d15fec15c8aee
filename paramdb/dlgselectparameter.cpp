/*
 * Lets the user pick one parameter from the tree or type it, and on OK keeps what the caller reads
 * afterwards: target row, typed text, parameter text and whether a letter form was given. When a
 * tree item fills the edit, descriptionChanged snapshots the edit into m_parameterText. accept
 * replaces that snapshot only when the typed text was a letter form.
 */
#include "dlgselectparameter.h"

#include "platform/userprompt.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

CDlgSelectParameter::CDlgSelectParameter(QWidget* parent)
    : CDlgParameterBase(kHelpTopic, parent), m_ok(new QPushButton(tr("&OK"), this))
{
    setWindowTitle(tr("Select Parameter"));
    // The selection feeds the database's single-parameter rule for machine-control modules.
    mutableDatabase().setCountsThirdMachineControl(true);

    // The buddy lets Alt+P focus the shared parameter edit.
    auto* info = new QGroupBox(tr("Parameter Information"), this);
    auto* infoLayout = new QGridLayout(info);
    auto* parameterLabel = new QLabel(tr("&Parameter:"), info);
    parameterLabel->setBuddy(parameterEdit());
    infoLayout->addWidget(parameterLabel, 0, 0);
    infoLayout->addWidget(parameterEdit(), 0, 1);
    infoLayout->addWidget(new QLabel(tr("Units:"), info), 1, 0);
    infoLayout->addWidget(unitsValue(), 1, 1);

    auto* version = new QHBoxLayout;
    version->addWidget(versionCaption());
    version->addWidget(versionValue(), 1);

    auto* buttons = new QDialogButtonBox(this);
    m_ok->setDefault(true);
    buttons->addButton(m_ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(new QPushButton(tr("&Cancel"), this), QDialogButtonBox::RejectRole);
    auto* help = new QPushButton(tr("&Help"), this);
    buttons->addButton(help, QDialogButtonBox::HelpRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgSelectParameter::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgSelectParameter::reject);
    connect(help, &QPushButton::clicked, this, [this] { emit helpRequested(kHelpTopic); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(driveConfigurationGroup());
    layout->addLayout(version);
    layout->addWidget(info);
    layout->addWidget(treeCaption());
    layout->addWidget(tree(), 1);
    layout->addWidget(buttons);
    resize(420, 520);
}

void CDlgSelectParameter::finishOpening()
{
    // Shows the text given through setInitialParameterText, empty when none was set.
    parameterEdit()->setText(m_initialText);
}

void CDlgSelectParameter::descriptionChanged(const QString& description)
{
    Q_UNUSED(description);
    // A tree item's own text stands until the user types or picks another.
    m_parameterText = parameterEdit()->text();
}

void CDlgSelectParameter::itemDoubleClicked(const QString& text)
{
    // Only items whose text starts with "#" close the dialog, through the same checks as OK.
    if (text.startsWith(u'#'))
        accept();
}

void CDlgSelectParameter::accept()
{
    m_targetRow = targetList()->currentIndex();
    m_typedText = parameterEdit()->text();
    // Reset on each attempt, so the flag reflects only the text accepted last.
    m_letterFlag = false;
    const ParamNumber::Converted converted = ParamNumber::ConvertLetterForm(m_typedText);
    if (converted.letter) {
        m_parameterText = converted.text;
        m_letterFlag = true;
    }
    ParamAddress address;
    // Text that fails to parse keeps the dialog open with the edit focused; the fields set above
    // still hold this attempt's values, and rememberSelection runs only after parsing succeeds.
    if (!ParamNumber::Parse(converted.text, true, address)) {
        UserPrompt::current().message(tr("Please select a parameter then click OK."),
                                      UserPrompt::Icon::Warning);
        parameterEdit()->setFocus();
        return;
    }
    rememberSelection();
    QDialog::accept();
}
