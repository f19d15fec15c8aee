/*
 * Collects up to eight analog and four digital scope channel picks as text lines, and on OK parses
 * each line back into a CChannel record for the scope's assignChannel callback. Select takes the
 * parameter edit, which the base dialog fills from the tree. It checks the format, the limit for
 * each kind and duplicates, then appends "Kind CHnn parameter Node:address description". The two
 * counters number lines per kind and are reset only by Clear Selection. finishOpening runs after
 * the base loads the menu list; it sets up the address, ticks Overwrite and shows the scope's
 * information text.
 */
#include "dlgselectmultiple.h"

#include "capture/channel.h"
#include "components/address/addressedit.h"
#include "drive/paramnumber.h"
#include "platform/userprompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

CDlgSelectMultiple::CDlgSelectMultiple(QWidget* parent)
    : CDlgParameterBase(kHelpTopic, parent), m_address(new CAddressEdit(this)),
      m_settingsButton(new QPushButton(tr("Settings..."), this)),
      m_digital(new QCheckBox(tr("Digital channel"), this)), m_select(new QPushButton(tr("Select"), this)),
      m_list(new QListWidget(this)), m_clear(new QPushButton(tr("Clear Selection"), this)),
      m_overwrite(new QCheckBox(tr("Overwrite existing channels"), this)),
      m_information(new QPlainTextEdit(this)), m_descriptionValue(new QLabel(this))
{
    setWindowTitle(tr("Select Multiple Scope Parameters"));
    // The list scrolls sideways as far as its longest line; Qt measures that itself.
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    // Two columns of equal stretch: the left holds the shared base controls plus the address and
    // select rows, the right the selected list and the scope information.
    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(driveConfigurationGroup());
    auto* version = new QHBoxLayout;
    version->addWidget(versionCaption());
    version->addWidget(versionValue(), 1);
    left->addLayout(version);
    left->addWidget(treeCaption());
    left->addWidget(tree(), 1);
    auto* parameterRow = new QHBoxLayout;
    parameterRow->addWidget(parameterEdit());
    parameterRow->addWidget(unitsValue());
    left->addLayout(parameterRow);
    left->addWidget(m_descriptionValue);
    auto* addressRow = new QHBoxLayout;
    addressRow->addWidget(m_address, 1);
    addressRow->addWidget(m_settingsButton);
    left->addLayout(addressRow);
    auto* selectRow = new QHBoxLayout;
    selectRow->addWidget(m_digital);
    selectRow->addWidget(m_select);
    left->addLayout(selectRow);
    auto* firstHint = new QLabel(
        tr("Select a parameter from the tree, add IP or node address and click the Digital channel checkbox "
           "if "
           "parameter to be added to a digital channel, then click Select button. Repeat for a maximum of 8 "
           "analog and 4 digital channels."),
        this);
    firstHint->setWordWrap(true);
    left->addWidget(firstHint);

    auto* right = new QVBoxLayout;
    auto* selected = new QGroupBox(tr("Selected Parameters"), this);
    auto* selectedLayout = new QVBoxLayout(selected);
    selectedLayout->addWidget(m_list);
    selectedLayout->addWidget(m_clear);
    selectedLayout->addWidget(m_overwrite);
    auto* secondHint =
        new QLabel(tr("Check Overwrite channels to clear all current scope parameters before adding "
                      "selection, otherwise parameters will be added until all available channels "
                      "are filled."),
                   this);
    secondHint->setWordWrap(true);
    selectedLayout->addWidget(secondHint);
    right->addWidget(selected, 1);
    auto* information = new QGroupBox(tr("Scope &Information"), this);
    auto* informationLayout = new QVBoxLayout(information);
    informationLayout->addWidget(m_information);
    right->addWidget(information);

    top->addLayout(left, 1);
    top->addLayout(right, 1);

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = new QPushButton(tr("&OK"), this);
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(new QPushButton(tr("&Cancel"), this), QDialogButtonBox::RejectRole);
    auto* help = new QPushButton(tr("&Help"), this);
    buttons->addButton(help, QDialogButtonBox::HelpRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgSelectMultiple::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgSelectMultiple::reject);
    connect(help, &QPushButton::clicked, this, [this] { emit helpRequested(kHelpTopic); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(buttons);

    connect(m_select, &QPushButton::clicked, this, &CDlgSelectMultiple::select);
    connect(m_clear, &QPushButton::clicked, this, &CDlgSelectMultiple::clearSelection);
    // Edits made by setUpAddress are ignored through m_settingUpAddress. An emptied box keeps the
    // last non-empty address, so a line added while the box is blank still carries a node.
    connect(m_address, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_settingUpAddress || text.isEmpty())
            return;
        m_nodeAddress = text;
        m_nodeNumber = m_address->slotNumber();
    });
    // Without a settings handler the protocol stays as it was, but the address box is still set up
    // again.
    connect(m_settingsButton, &QPushButton::clicked, this, [this] {
        if (m_settings)
            setProtocolId(m_settings());
        setUpAddress();
    });
    resize(760, 560);
}

CDlgSelectMultiple::~CDlgSelectMultiple() = default;

// With TCP/IP the node address is whatever the box already holds, trimmed; every other protocol
// resets the box to node 1. m_nodeNumber is left unchanged here.
void CDlgSelectMultiple::setUpAddress()
{
    m_settingUpAddress = true;
    m_address->setProtocol(protocolId());
    if (protocolId() == Protocol::TcpIp) {
        m_nodeAddress = m_address->text().trimmed();
    } else {
        // Node-number protocols start at drive 1.
        m_nodeAddress = QStringLiteral("1");
        m_address->setText(m_nodeAddress);
    }
    m_settingUpAddress = false;
}

void CDlgSelectMultiple::finishOpening()
{
    setUpAddress();
    // Overwrite starts ticked, so by default OK passes overwrite as true to assignChannel for
    // every line.
    m_overwrite->setChecked(true);
    m_information->setPlainText(m_scope.userInformation);
}

void CDlgSelectMultiple::descriptionChanged(const QString& description)
{
    m_descriptionValue->setText(description);
}

int CDlgSelectMultiple::lineCount() const
{
    return m_list->count();
}

void CDlgSelectMultiple::itemDoubleClicked(const QString& text)
{
    // With all twelve lines taken a double click does nothing; otherwise the text is selected only
    // when it reads as a parameter in the label style of the current target row.
    if (lineCount() >= kMaxAnalog + kMaxDigital)
        return;
    if (ParamNumber::ReadLabel(ParamNumber::StyleForRow(targetList()->currentIndex()), text).isParameter)
        select();
}

void CDlgSelectMultiple::select()
{
    // Recorded before any check, so even a refused selection updates the row that accept stores in
    // every record.
    m_targetRow = targetList()->currentIndex();
    const QString typed = parameterEdit()->text();
    if (typed.isEmpty())
        return;
    ParamAddress address;
    // The letter-form conversion only validates; the line keeps the text exactly as typed, and
    // accept converts it on its own terms.
    if (!ParamNumber::Parse(ParamNumber::ConvertLetterForm(typed).text, true, address)) {
        UserPrompt::current().message(tr(ParamNumber::kInvalidFormatText), UserPrompt::Icon::Warning);
        parameterEdit()->setFocus();
        return;
    }
    const bool digital = m_digital->isChecked();
    // Limits apply per kind: a ninth analog pick is refused even while digital channels are free.
    if ((digital && m_digitalCount >= kMaxDigital) || (!digital && m_analogCount >= kMaxAnalog)) {
        UserPrompt::current().message(tr("Cannot accept this parameter as maximum ") +
                                          (digital ? tr("digital") : tr("analog")) +
                                          tr(" channels have been specified."),
                                      UserPrompt::Icon::None);
        return;
    }
    // The parameter text starts five characters after "CH" (CH, two digits, a space) and ends at
    // "Node". In "Analog CH03 #5.01 Node:1 Speed" "CH" is at 7, so the text runs from 12 and trims
    // to "#5.01". A line without "CH" gives start 4 and is skipped. Only the first match prompts;
    // OK adds the duplicate, Cancel refocuses the edit.
    for (int i = 0; i < m_list->count(); ++i) {
        const QString line = m_list->item(i)->text();
        const qsizetype start = line.indexOf(QLatin1String("CH")) + 5;
        const qsizetype end = line.indexOf(QLatin1String("Node"), start);
        if (start < 5 || end < 0)
            continue;
        if (line.mid(start, end - start).trimmed() == typed.trimmed()) {
            if (!UserPrompt::current().okCancel(
                    tr("Duplicate parameter found. Click OK to add it to your list."),
                    UserPrompt::Icon::Warning)) {
                parameterEdit()->setFocus();
                return;
            }
            break;
        }
    }
    // The number is the new count of that kind, zero-padded to two digits, so the third analog
    // pick reads "CH03".
    const int number = digital ? ++m_digitalCount : ++m_analogCount;
    const QString line = QStringLiteral("%1 CH%2 %3 Node:%4 %5")
                             .arg(digital ? QStringLiteral("Digi") : QStringLiteral("Analog"))
                             .arg(number, 2, 10, QLatin1Char('0'))
                             .arg(typed, m_nodeAddress, description());
    m_list->addItem(line);
    // Select stays disabled until Clear Selection re-enables it.
    if (lineCount() >= kMaxAnalog + kMaxDigital)
        m_select->setEnabled(false);
}

void CDlgSelectMultiple::clearSelection()
{
    // With the counters back at zero, new lines number from CH01 again.
    m_list->clear();
    m_analogCount = 0;
    m_digitalCount = 0;
    m_select->setEnabled(true);
}

void CDlgSelectMultiple::accept()
{
    CChannel record;
    int nextAnalog = 0;
    // Analog lines take indexes from 0 and digital lines from 8, in list order, whatever CH number
    // the text shows.
    int nextDigital = 8;
    const bool overwrite = m_overwrite->isChecked();
    for (int i = 0; i < m_list->count(); ++i) {
        // Split on single spaces: part 2 is the parameter, part 3 the node, parts from 4 on the
        // rejoined description. A line with fewer than four parts, or whose parameter fails to
        // parse, ends the loop and later lines are not assigned.
        const QStringList parts = m_list->item(i)->text().split(u' ');
        if (parts.size() < 4)
            break;
        const bool digital = parts[0] == QLatin1String("Digi");
        QString text = parts[2];
        const QString node = parts[3].startsWith(QLatin1String("Node:")) ? parts[3].mid(5) : parts[3];
        const QString description = parts.mid(4).join(u' ');

        // A slot text goes in as its slot number and "#" form, as the channel panels take it.
        int slot = 0;
        QString hashForm;
        bool letter = false;
        if (ParamNumber::SplitSlot(text, slot, hashForm)) {
            text = hashForm;
        } else {
            // Without a slot, the list-token conversion gives the text to parse and whether it was
            // a letter form, kept as alphaMenu.
            const ParamNumber::Converted converted = ParamNumber::ConvertListToken(text);
            text = converted.text;
            letter = converted.letter;
        }
        ParamAddress address;
        if (!ParamNumber::Parse(text, true, address))
            break;
        record.objectType = 1;
        record.menu = address.menu;
        record.parameter = address.parameter;
        record.bitNumber = address.bit;
        record.slot = slot;
        record.arrayIndex = 0;
        record.paramDesc = description;
        record.alphaMenu = letter;
        record.nodeAddr = node;
        // Enabled unless both menu and parameter parse as zero.
        record.enabled = address.menu != 0 || address.parameter != 0;
        record.driveModelRow = m_targetRow;
        const int index = digital ? nextDigital++ : nextAnalog++;
        // Without an assignChannel callback the lines are parsed but go nowhere.
        if (m_scope.assignChannel)
            m_scope.assignChannel(record, index, overwrite);
    }
    // Handed back only when changed from the text shown at opening and a setter exists.
    const QString information = m_information->toPlainText();
    if (information != m_scope.userInformation && m_scope.setUserInformation)
        m_scope.setUserInformation(information);
    // Target row and mode are remembered only on OK.
    rememberSelection();
    QDialog::accept();
}
