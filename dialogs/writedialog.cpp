/*
 * Builds the Write Parameters tool window and carries its two operations. Each of the six rows
 * pairs its widgets in m_controls with its data in m_rows: leaving a parameter or value box, or
 * picking a parameter through the browse dialog, parses the text into the Row, and toggling Enable
 * sets its enabled flag. Check reads a fixed parameter from the node and enables Write only when
 * that read succeeds. Write reparses every row, writes each enabled row that has a parameter
 * number, and colours each written row by its result. Both open and close their own CComms, so no
 * connection outlives a button press.
 */
#include "writedialog.h"

#include "capture/channelentry.h"
#include "comms/comms.h"
#include "components/address/addressedit.h"
#include "components/controls/statebutton.h"
#include "drive/paramnumber.h"
#include "drive/protocol.h"
#include "drive/valuetext.h"
#include "paramdb/dlgselectparameter.h"
#include "platform/colourref.h"
#include "platform/userprompt.h"
#include "platform/waitcursor.h"
#include "platform/waithook.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

const char* const CWriteDialog::kHelpText = "Setup network ID for drive and test comms with Check button to "
                                            "enable parameter writes.\nYou may enter up "
                                            "to six parameter numbers and values to be downloaded to "
                                            "drive.\nEnable parameters to download then click "
                                            "\"Write\" button to send the data.\n Invalid parameters "
                                            "(read-only or non-existent) will show a red enable "
                                            "button.";
const char* const CWriteDialog::kCheckingText = "Checking...";
const char* const CWriteDialog::kCommsFailureText = "Communications failure - check connections.";
const char* const CWriteDialog::kInvalidParameterText = "Invalid parameter found or faulty drive connection.";
const char* const CWriteDialog::kWriteFailedText =
    "Failed to write one or more parameters. (Enable button will be red)\nCheck these parameters exist or "
    "are "
    "writable.\nTest communications settings with Check button, then retry.";
const char* const CWriteDialog::kNothingEnabledText = "No parameters have been enabled!";
const char* const CWriteDialog::kChannel1Question =
    "Do you wish to use same comms parameters for analog channel 1 when writing parameter values?";

namespace {

// Only these two protocols count as node-addressed in TakeOverChannel1.
constexpr std::int32_t kRtu = protocolId(Protocol::QrRtu);
constexpr std::int32_t kTcp = protocolId(Protocol::TcpIp);

// Drives of every protocol answer 10.1, so reading it proves the node is there.
constexpr std::int32_t kCheckMenu = 10;
constexpr std::int32_t kCheckParameter = 1;
constexpr std::int64_t kCheckSettleMs = 1000;
constexpr std::int64_t kWriteSettleMs = 300;

// Gives the node a moment; through the wait hook, so the windows keep painting meanwhile.
void Pause(std::int64_t ms)
{
    // The condition is never met, so only the ms time limit, or whatever else stops await, ends
    // the pause.
    WaitHook::await([] { return false; }, ms);
}

} // namespace

CWriteDialog::CWriteDialog(QString settingsName, QWidget* parent)
    : QWidget(parent, Qt::Tool), m_settingsName(std::move(settingsName))
{
    setWindowTitle(tr("Write Parameters"));

    auto* help = new QLabel(tr(kHelpText), this);
    help->setObjectName(QStringLiteral("helpText"));
    help->setWordWrap(true);

    auto* group = new QGroupBox(tr("Drive Communications"), this);
    m_address = new CAddressEdit(group);
    m_address->setObjectName(QStringLiteral("addressControl"));
    m_address->setBackColour(0x000000);
    m_address->setForeColour(0xFFFFFF);
    m_address->setValidateInput(1);
    m_address->setKeepHistory(1);
    m_address->setReadOnlyFlag(0);
    m_check = new QPushButton(tr("Check"), group);
    m_check->setObjectName(QStringLiteral("checkButton"));
    auto* groupLayout = new QHBoxLayout(group);
    groupLayout->addWidget(m_address, 1);
    groupLayout->addWidget(m_check);

    QFont boxFont(QStringLiteral("Arial"));
    boxFont.setPointSize(10);
    auto* grid = new QGridLayout;
    // Each lambda captures its own i, so every row's handlers address that row's slots in
    // m_controls and m_rows.
    for (int i = 0; i < kRows; ++i) {
        RowControls& c = m_controls[static_cast<std::size_t>(i)];
        const QString n = QString::number(i + 1);
        c.parameter = new QLineEdit(this);
        c.parameter->setObjectName(QStringLiteral("parameterBox") + n);
        c.parameter->setFont(boxFont);
        c.value = new QLineEdit(this);
        c.value->setObjectName(QStringLiteral("valueBox") + n);
        c.value->setFont(boxFont);
        c.browse = new QPushButton(QStringLiteral("..."), this);
        c.browse->setObjectName(QStringLiteral("browseButton") + n);
        c.description = new QLabel(this);
        c.description->setObjectName(QStringLiteral("descriptionText") + n);
        c.enable = new CStateButton(tr("Enable"), this);
        c.enable->setObjectName(QStringLiteral("enableButton") + n);
        c.enable->setColour(ColourFromRef(kNormalColour));
        grid->addWidget(c.parameter, i, 0);
        grid->addWidget(c.value, i, 1);
        grid->addWidget(c.browse, i, 2);
        grid->addWidget(c.description, i, 3);
        grid->addWidget(c.enable, i, 4);
        grid->setColumnStretch(3, 1);

        connect(c.parameter, &QLineEdit::editingFinished, this, [this, i] { ReadParameter(i, true); });
        connect(c.value, &QLineEdit::editingFinished, this, [this, i] { ReadValue(i); });
        connect(c.browse, &QPushButton::clicked, this, [this, i] { Browse(i); });
        // Write rereads the button's on state itself, so this flag matters between writes.
        connect(c.enable, &CStateButton::toggled, this,
                [this, i](bool on) { m_rows[static_cast<std::size_t>(i)].enabled = on; });
    }

    m_write = new QPushButton(tr("Write"), this);
    m_write->setObjectName(QStringLiteral("writeButton"));
    // Write stays unusable until a Check succeeds.
    m_write->setEnabled(false);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("statusText"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(help);
    layout->addWidget(group);
    layout->addLayout(grid);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_status, 1);
    bottom->addWidget(m_write);
    layout->addLayout(bottom);

    connect(m_check, &QPushButton::clicked, this, &CWriteDialog::Check);
    connect(m_write, &QPushButton::clicked, this, &CWriteDialog::Write);

    // Gives the address control its protocol, and a starting address where one applies, before the
    // window first shows.
    RefreshComms();
}

CWriteDialog::~CWriteDialog()
{
    // A box losing the focus while the window is torn down must not read into it.
    for (RowControls& c : m_controls) {
        c.parameter->disconnect(this);
        c.value->disconnect(this);
    }
}

QString CWriteDialog::nodeAddress() const
{
    return m_address->text();
}

bool CWriteDialog::writeEnabled() const
{
    return m_write->isEnabled();
}

std::int32_t CWriteDialog::CurrentProtocol() const
{
    // Read anew on each call, so a changed settings profile takes effect at the next refresh or
    // takeover.
    return CComms::ProtocolOf(m_settingsName);
}

void CWriteDialog::RefreshComms()
{
    m_address->setProtocol(CurrentProtocol());
    // Under RTU an empty address starts as node "1".
    if (m_address->protocol() == kRtu && m_address->text().isEmpty())
        m_address->setText(QStringLiteral("1"));
    // Under TCP/IP a node number is no address: the control shows its placeholder for an
    // unset IP node, as the channel panels do, which channel 1's node may then replace.
    if (ChannelEntry::IsUnsetIpAddress(m_address->text(), m_address->unsetIpText(), m_address->protocol()))
        m_address->setText(m_address->unsetIpText());
}

void CWriteDialog::TakeOverChannel1(const QString& channel1Node, bool ask)
{
    const std::int32_t p = CurrentProtocol();
    // For any other protocol the fallback is empty, no question is asked, and channel 1's node
    // replaces the address unconditionally.
    const bool addressed = p == kRtu || p == kTcp;
    const QString fallback = addressed ? defaultNodeAddress(static_cast<Protocol>(p)) : QString();
    // A node the user typed here under a node-addressed protocol is theirs to keep.
    if (addressed && m_address->text() != fallback)
        return;
    // A channel 1 with no IP node of its own has nothing to offer: no question.
    const bool channelUnset = ChannelEntry::IsUnsetIpAddress(channel1Node, m_address->unsetIpText(), p);
    // The question comes only with ask, under RTU or TCP/IP, when channel 1 has a node of its own
    // that differs from the default; declining leaves the address unchanged.
    if (ask && addressed && !channelUnset && channel1Node != fallback &&
        !UserPrompt::current().question(tr(kChannel1Question), UserPrompt::Icon::Question))
        return;
    m_address->setProtocol(p);
    // Under TCP/IP a channel 1 node of "1" sets the protocol but leaves the address text as it is.
    if (!(p == kTcp && channel1Node == QStringLiteral("1")))
        m_address->setText(channel1Node);
}

void CWriteDialog::MarkRow(int index, bool good)
{
    CStateButton* button = m_controls[static_cast<std::size_t>(index)].enable;
    // Colour, on state and the row's flag change together, so they agree after each check or
    // write.
    button->setColour(ColourFromRef(good ? kNormalColour : kFailedColour));
    button->setOn(good);
    m_rows[static_cast<std::size_t>(index)].enabled = good;
}

void CWriteDialog::ShowValue(int index)
{
    const Row& r = m_rows[static_cast<std::size_t>(index)];
    // The box always shows the stored value, which is what Write will send.
    m_controls[static_cast<std::size_t>(index)].value->setText(FormatScaled(r.value, r.decimals));
}

void CWriteDialog::ReadParameter(int index, bool left)
{
    QLineEdit* box = m_controls[static_cast<std::size_t>(index)].parameter;
    Row& r = m_rows[static_cast<std::size_t>(index)];
    const ChannelEntry::Typed typed = ChannelEntry::InterpretTyped(box->text());
    // Only the parameter number is cleared; the Enable button keeps its state, and Write skips the
    // row because its parameter is 0.
    if (typed.outcome == ChannelEntry::Typed::Outcome::Empty) {
        // A box emptied by the user names no parameter any more.
        r.menu = 0;
        r.parameter = 0;
        return;
    }
    if (typed.outcome == ChannelEntry::Typed::Outcome::Invalid) {
        box->clear();
        r.menu = 0;
        r.parameter = 0;
        // A bad entry clears the box and turns the row red and off before the warning.
        MarkRow(index, false);
        UserPrompt::current().message(tr(ParamNumber::kInvalidFormatText), UserPrompt::Icon::Warning);
        return;
    }
    r.menu = typed.address.menu;
    r.parameter = typed.address.parameter;
    // Only a parameter the user has just entered lights its row; Write's own reading must
    // neither relight a row the user switched off nor overwrite a value not yet left.
    if (!left)
        return;
    ShowValue(index);
    MarkRow(index, true);
    // The button shows on in its normal colour, but the row counts as enabled only once Check has
    // made Write usable.
    r.enabled = m_write->isEnabled();
}

void CWriteDialog::ReadValue(int index)
{
    QLineEdit* box = m_controls[static_cast<std::size_t>(index)].value;
    const QString text = box->text().trimmed();
    // An empty value box leaves the row's stored value untouched.
    if (text.isEmpty())
        return;
    Row& r = m_rows[static_cast<std::size_t>(index)];
    // Not a number: the row keeps its value, and the box shows it again.
    if (const std::optional<TypedValue> typed = ReadTypedValue(text)) {
        r.value = typed->value;
        r.decimals = typed->decimals;
    }
    ShowValue(index);
}

void CWriteDialog::Browse(int index)
{
    RowControls& c = m_controls[static_cast<std::size_t>(index)];
    CDlgSelectParameter dialog(this);
    dialog.setInitialParameterText(c.parameter->text());
    dialog.setProtocolId(m_address->protocol());
    dialog.initialise(); // shows the wait cursor while it reads the database
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString picked = dialog.letterFlag() ? dialog.parameterText() : dialog.typedText();
    const ChannelEntry::Chosen chosen = ChannelEntry::InterpretChosen(picked);
    // A slot number above zero goes to the address control; the chosen text becomes the parameter
    // box's text.
    if (chosen.slot > 0)
        m_address->setSlot(QString::number(chosen.slot));
    c.parameter->setText(chosen.text);
    c.description->setText(dialog.description());
    // Parsed as if the user had typed and left the box, so the row lights.
    ReadParameter(index, true);
}

void CWriteDialog::Check()
{
    // The status is cleared on success and replaced by the failure text otherwise.
    m_status->setText(tr(kCheckingText));
    CComms comms;
    comms.setSettingsName(m_settingsName);
    if (comms.OpenForRequests()) {
        comms.SetRetries(2);
        ObjectRecord record;
        record.objectType = 1;
        record.menu = kCheckMenu;
        record.parameter = kCheckParameter;
        // Zero from ReadWithRetry counts as success. Any other result, or a failed open, ends with
        // the failure text and Write disabled.
        if (comms.ReadWithRetry(nodeAddress(), record) == 0) {
            Pause(kCheckSettleMs);
            m_status->clear();
            m_write->setEnabled(true);
            // Buttons left red by earlier failed writes return to the normal colour; their on
            // state is kept.
            for (RowControls& c : m_controls)
                c.enable->setColour(ColourFromRef(kNormalColour));
            comms.Close();
            return;
        }
        comms.Close();
    }
    m_status->setText(tr(kCommsFailureText));
    m_write->setEnabled(false);
}

void CWriteDialog::Write()
{
    for (int i = 0; i < kRows; ++i) {
        // With left false the parameter is reparsed without relighting the row. Then the value box
        // is parsed, and the row's flag is taken from its button.
        ReadParameter(i, false);
        ReadValue(i);
        // What the Enable button shows is what is written.
        m_rows[static_cast<std::size_t>(i)].enabled = m_controls[static_cast<std::size_t>(i)].enable->isOn();
    }

    CComms comms;
    comms.setSettingsName(m_settingsName);
    // A failed open writes nothing and gives only the status text, with no warning box.
    if (!comms.OpenForRequests()) {
        m_status->setText(tr(kInvalidParameterText));
        return;
    }
    comms.SetRetries(2);
    Pause(kWriteSettleMs);
    int written = 0;
    bool failed = false;
    {
        // The braces end the wait cursor's life before any message box below.
        const WaitCursor busy;
        const QString node = nodeAddress();
        for (int i = 0; i < kRows; ++i) {
            Row& r = m_rows[static_cast<std::size_t>(i)];
            // Disabled rows and rows without a parameter number, from an empty or invalid box, are
            // neither written nor counted.
            if (!r.enabled || r.parameter <= 0)
                continue;
            ++written;
            r.result = comms.WriteWithRetry(node, r.menu, r.parameter, r.value, r.decimals) == 0;
            // A failed row turns red and off, so the next Write skips it until the user switches
            // it on again.
            MarkRow(i, r.result);
            failed = failed || !r.result;
        }
        comms.Close();
    }
    // With any failure, the warning replaces the nothing-written check, even when other rows
    // succeeded.
    if (failed) {
        m_status->setText(tr(kInvalidParameterText));
        UserPrompt::current().message(tr(kWriteFailedText), UserPrompt::Icon::Warning);
        return;
    }
    m_status->clear();
    // For example, with all six rows switched off nothing is written and this warning shows.
    if (written == 0)
        UserPrompt::current().message(tr(kNothingEnabledText), UserPrompt::Icon::Warning);
}
