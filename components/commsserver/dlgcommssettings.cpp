/*
 * Builds and runs the dialog that edits one comms settings set. The constructor makes a protocol,
 * model and timeout row, then the serial, TCP, register and test groups, in that order: the test
 * group reads the protocol combo, and updateEnabled touches every group. Protocol changes and the
 * 32-bit box drive updateEnabled, and the register widgets drive updateExample. A test goes from
 * runTest through CommsTest, whose finished signal reaches showTestResult. settings() overlays the
 * widgets on the input set, and ShowCommsSettings loads, shows and saves a named set.
 */
#include "dlgcommssettings.h"

#include "commstest.h"
#include "components/address/addressedit.h"
#include "drive/ipnode.h"
#include "modbus/registerrule.h"
#include "serialports.h"
#include "sim/simmodeltable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <array>

namespace {

// The order here is the order of the protocol combo; a stored id not in this list is added after
// these by selectData.
constexpr std::array kProtocols{Protocol::Simulated, Protocol::QrRtu, Protocol::TcpIp,
                                Protocol::Ansi,      Protocol::QrNet, Protocol::Px41Mon};
// A stored rate outside this list, e.g. 250000, is appended as "250000" by selectData and
// selected, so it survives an unchanged OK.
constexpr std::array kBaudRates{1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
// Fills the parameter edit and is quoted as the example when parsing fails.
const QString kDefaultTestParameter = QStringLiteral("#10.001");

// True for three ids only; updateEnabled uses it to enable the drive model combo and the test
// group, so the other listed protocols get neither.
bool spoken(std::int32_t protocol)
{
    return protocol == Protocol::Simulated || protocol == Protocol::QrRtu || protocol == Protocol::TcpIp;
}

// The serial device: the ports the system has when the list opens, or any path typed in
// (a device not plugged in yet, a pseudo-terminal). The list shows descriptions; the
// edit text is always the path.
class SerialPortCombo final : public QComboBox
{
public:
    // NoInsert keeps typed paths out of the list. refresh() must run before setEditText, because
    // refresh restores whatever text was there before it cleared the list.
    explicit SerialPortCombo(const QString& device, QWidget* parent) : QComboBox(parent)
    {
        setEditable(true);
        setInsertPolicy(QComboBox::NoInsert);
        lineEdit()->setMaxLength(39);
        lineEdit()->setPlaceholderText(QStringLiteral("/dev/ttyUSB0"));
        refresh();
        setEditText(device);
        // Choosing an item would show its description; this replaces it with the path held in the
        // item's data.
        connect(this, &QComboBox::activated, this,
                [this](int index) { setEditText(itemData(index).toString()); });
    }

    // The path of the chosen or typed device.
    QString path() const
    {
        const QString text = currentText().trimmed();
        // Text that matches an item's description exactly gives that item's path; any other text,
        // such as a typed pseudo-terminal path, is returned as typed.
        const int index = findText(text, Qt::MatchExactly);
        return index >= 0 ? itemData(index).toString() : text;
    }

    void refresh()
    {
        // The typed text is saved because clear() and addItem() change the edit text. The blocker
        // stops these changes from firing the combo's signals, and setCurrentIndex(-1) keeps the
        // first port from being taken as the choice.
        const QString typed = currentText();
        const QSignalBlocker blocker(this);
        clear();
        for (const SerialPortChoice& choice : SerialPortChoices())
            addItem(choice.text, choice.path);
        setCurrentIndex(-1);
        setEditText(typed);
    }

    // Rescans each time the list opens, so a device plugged in while the dialog is open appears.
    void showPopup() override
    {
        refresh();
        QComboBox::showPopup();
    }
};

QComboBox* comboOf(QWidget* parent, const QString& name)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    return combo;
}

// Selects the item holding `value`, adding it (as `text`) when the list lacks it.
void selectData(QComboBox* combo, const QVariant& value, const QString& text)
{
    // findData runs again after the add because the new item's index is not known until then.
    if (combo->findData(value) < 0)
        combo->addItem(text, value);
    combo->setCurrentIndex(combo->findData(value));
}

QSpinBox* spinOf(QWidget* parent, const QString& name, int lowest, int highest, int value)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(name);
    // The range is set before the value because QSpinBox clamps setValue to its current range; a
    // stored value outside the range is clamped to it.
    spin->setRange(lowest, highest);
    spin->setValue(value);
    return spin;
}

// A spin box over the range of the settings key that holds `member`.
QSpinBox* spinOf(QWidget* parent, const QString& name, const CommsSettings& settings,
                 std::int32_t CommsSettings::*member)
{
    // The limits come from the key that holds this member, so the spin box and the stored range
    // agree.
    const CommsSettingKey& key = commsSettingKey(member);
    return spinOf(parent, name, key.lowest, key.highest, settings.*member);
}

} // namespace

QString CDlgCommsSettings::protocolName(std::int32_t protocol)
{
    switch (static_cast<Protocol>(protocol)) {
    case Protocol::Simulated:
        return tr("Simulated drives");
    case Protocol::QrRtu:
        return tr("QR-RTU (Modbus RTU, serial)");
    case Protocol::TcpIp:
        return tr("QR-TCP/IP (Modbus TCP, Ethernet)");
    case Protocol::Ansi:
        return tr("ANSI (not available)");
    case Protocol::QrNet:
        return tr("QR-Net (not available)");
    case Protocol::Px41Mon:
        return tr("PX41 Monitor (not available)");
    default:
        // Ids outside the enum fall here, e.g. 9 gives "Protocol 9 (not available)".
        return tr("Protocol %1 (not available)").arg(protocol);
    }
}

// m_protocolLocked is true when the recording bit is set in flags; the test object is parented to
// the dialog and dies with it.
CDlgCommsSettings::CDlgCommsSettings(const CommsSettings& settings, std::int32_t flags, QWidget* parent)
    : QDialog(parent), m_input(settings), m_protocolLocked((flags & kRecordingFlag) != 0),
      m_test(new CommsTest(this))
{
    setWindowTitle(tr("Comms Settings"));

    m_protocol = comboOf(this, QStringLiteral("protocolCombo"));
    for (const Protocol protocol : kProtocols)
        m_protocol->addItem(protocolName(protocolId(protocol)), protocolId(protocol));
    // An unknown stored id gets its own item and is selected, instead of the first protocol
    // silently taking its place.
    selectData(m_protocol, settings.protocol, protocolName(settings.protocol));
    // While locked the combo only shows the protocol; settings() ignores it and keeps the input's
    // protocol.
    m_protocol->setEnabled(!m_protocolLocked);

    // The model's database gives each parameter's decimal places; Modbus carries none.
    m_model = comboOf(this, QStringLiteral("modelCombo"));
    // The default entry carries an empty string, so choosing it stores an empty drive model.
    m_model->addItem(tr("Default (%1)").arg(DefaultSimModel()), QString());
    // The shown text drops the last four characters of the file name; the stored data is the stem.
    for (const DatabaseModel& model : DatabaseModels(ModelDatabaseFolder()))
        m_model->addItem(model.fileName.chopped(4), model.stem);
    // A model is found without regard to case, as its database file is; the set keeps its spelling.
    const int modelIndex = m_model->findData(settings.driveModel, Qt::UserRole, Qt::MatchFixedString);
    if (modelIndex >= 0) {
        // The item's data becomes the stored spelling, so an untouched model compares equal in
        // ShowCommsSettings and nothing is written.
        m_model->setItemData(modelIndex, settings.driveModel);
        m_model->setCurrentIndex(modelIndex);
    } else {
        // A model with no database still appears and is selected, so it is kept rather than
        // replaced.
        selectData(m_model, settings.driveModel, tr("%1 (no database found)").arg(settings.driveModel));
    }

    // The range 10–60000 is fixed here, not taken from a settings key.
    m_timeout = spinOf(this, QStringLiteral("timeoutSpin"), 10, 60000, settings.timeoutMs);
    m_timeout->setSingleStep(50);
    m_timeout->setSuffix(tr(" ms"));

    auto* link = new QFormLayout;
    link->addRow(tr("Protocol:"), m_protocol);
    link->addRow(tr("Drive model:"), m_model);
    link->addRow(tr("Response timeout:"), m_timeout);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    // The make* functions assign the member pointers that updateEnabled and settings() use, so
    // they run before either one.
    left->addWidget(makeSerialGroup(settings));
    left->addWidget(makeTcpGroup(settings));
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(makeRegisterGroup(settings));
    right->addStretch();
    columns->addLayout(left);
    columns->addLayout(right);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(link);
    layout->addLayout(columns);
    // Runs after m_protocol exists, because makeTestGroup reads its current protocol.
    layout->addWidget(makeTestGroup());
    layout->addWidget(buttons);

    // These signals are connected only after every group exists, and the two calls below set the
    // first state by hand, since nothing fired during setup.
    connect(m_protocol, &QComboBox::currentIndexChanged, this, &CDlgCommsSettings::updateEnabled);
    connect(m_test, &CommsTest::finished, this, &CDlgCommsSettings::showTestResult);
    updateEnabled();
    updateExample();
}

CDlgCommsSettings::~CDlgCommsSettings() = default;

QGroupBox* CDlgCommsSettings::makeSerialGroup(const CommsSettings& settings)
{
    m_serialGroup = new QGroupBox(tr("Serial line (Modbus RTU)"), this);
    m_serialGroup->setObjectName(QStringLiteral("serialGroup"));

    // settings() casts m_device back to this type to read the path, so this is the only kind of
    // widget that may be stored there.
    m_device = new SerialPortCombo(settings.device, m_serialGroup);
    m_device->setObjectName(QStringLiteral("deviceCombo"));
    m_device->setMinimumContentsLength(28);

    m_baud = comboOf(m_serialGroup, QStringLiteral("baudCombo"));
    for (int rate : kBaudRates)
        m_baud->addItem(QString::number(rate), rate);
    selectData(m_baud, settings.baud, QString::number(settings.baud));

    m_parity = comboOf(m_serialGroup, QStringLiteral("parityCombo"));
    m_parity->addItem(tr("None"), 0);
    m_parity->addItem(tr("Odd"), 1);
    m_parity->addItem(tr("Even"), 2);
    // A stored parity not in the list falls back to index 0 (None): findData gives -1, and
    // std::max raises it to 0. Stop bits below do the same, falling back to 1.
    m_parity->setCurrentIndex(std::max(0, m_parity->findData(settings.parity)));

    m_stopBits = comboOf(m_serialGroup, QStringLiteral("stopBitsCombo"));
    m_stopBits->addItem(QStringLiteral("1"), 1);
    m_stopBits->addItem(QStringLiteral("2"), 2);
    m_stopBits->setCurrentIndex(std::max(0, m_stopBits->findData(settings.stopBits)));

    auto* form = new QFormLayout(m_serialGroup);
    form->addRow(tr("Device:"), m_device);
    form->addRow(tr("Baud rate:"), m_baud);
    form->addRow(tr("Parity:"), m_parity);
    form->addRow(tr("Stop bits:"), m_stopBits);
    return m_serialGroup;
}

QGroupBox* CDlgCommsSettings::makeTcpGroup(const CommsSettings& settings)
{
    m_tcpGroup = new QGroupBox(tr("Ethernet (Modbus TCP)"), this);
    m_tcpGroup->setObjectName(QStringLiteral("tcpGroup"));
    m_tcpPort = spinOf(m_tcpGroup, QStringLiteral("tcpPortSpin"), settings, &CommsSettings::tcpPort);
    m_tcpPort->setToolTip(
        tr("Used for node addresses without a port of their own; (a.b.c.d:port) names one."));
    m_unitId = spinOf(m_tcpGroup, QStringLiteral("unitIdSpin"), settings, &CommsSettings::tcpUnitId);
    m_unitId->setToolTip(tr("The IP address picks the drive; change this only where the drive or a gateway "
                            "needs a unit id other than 1."));
    auto* form = new QFormLayout(m_tcpGroup);
    form->addRow(tr("TCP port:"), m_tcpPort);
    form->addRow(tr("Unit id:"), m_unitId);
    return m_tcpGroup;
}

QGroupBox* CDlgCommsSettings::makeRegisterGroup(const CommsSettings& settings)
{
    m_registerGroup = new QGroupBox(tr("Registers (Modbus)"), this);
    m_registerGroup->setObjectName(QStringLiteral("registerGroup"));
    // The limits of ±65535 are fixed here.
    m_offset = spinOf(m_registerGroup, QStringLiteral("offsetSpin"), -65535, 65535, settings.registerOffset);
    m_offset->setToolTip(tr("Holding register = menu \u00d7 100 + parameter + offset"));
    m_example = new QLabel(m_registerGroup);
    m_example->setObjectName(QStringLiteral("registerExample"));
    m_access32 = new QCheckBox(tr("32-bit access (two registers per parameter)"), m_registerGroup);
    m_access32->setObjectName(QStringLiteral("access32Check"));
    m_access32->setChecked(settings.access32);
    m_wordOrder = comboOf(m_registerGroup, QStringLiteral("wordOrderCombo"));
    // The item data is the stored lowWordFirst flag, so index 0 means false and index 1 means
    // true.
    m_wordOrder->addItem(tr("High word first"), false);
    m_wordOrder->addItem(tr("Low word first"), true);
    m_wordOrder->setCurrentIndex(settings.lowWordFirst ? 1 : 0);

    auto* form = new QFormLayout(m_registerGroup);
    form->addRow(tr("Register offset:"), m_offset);
    form->addRow(m_example);
    form->addRow(m_access32);
    form->addRow(tr("Word order:"), m_wordOrder);

    connect(m_offset, &QSpinBox::valueChanged, this, &CDlgCommsSettings::updateExample);
    // Word order matters only for 32-bit access, so toggling it updates both the example and
    // whether the word order combo is enabled.
    connect(m_access32, &QCheckBox::toggled, this, [this] {
        updateExample();
        updateEnabled();
    });
    connect(m_wordOrder, &QComboBox::currentIndexChanged, this, &CDlgCommsSettings::updateExample);
    return m_registerGroup;
}

QGroupBox* CDlgCommsSettings::makeTestGroup()
{
    m_testGroup = new QGroupBox(tr("Test these settings"), this);
    m_testGroup->setObjectName(QStringLiteral("testGroup"));
    m_testNode = new CAddressEdit(m_testGroup);
    m_testNode->setObjectName(QStringLiteral("testNodeEdit"));
    // The node edit starts with the dialog's protocol, so the first updateEnabled sees no change
    // and leaves the node text alone.
    m_testNode->setProtocol(m_protocol->currentData().toInt());
    m_testNode->setValidateInput(1);
    // The second form drops the last character of the default address and appends ":1502)",
    // showing an address that names its own port.
    m_testNode->setPlaceholderText(
        QStringLiteral("%1 or %2")
            .arg(QString::fromLatin1(kDefaultIpNodeAddress),
                 QString::fromLatin1(kDefaultIpNodeAddress).chopped(1) + QStringLiteral(":1502)")));
    m_testParameter = new QLineEdit(kDefaultTestParameter, m_testGroup);
    m_testParameter->setMaximumWidth(
        m_testParameter->fontMetrics().horizontalAdvance(QStringLiteral("#99.999")) * 2);
    m_testParameter->setObjectName(QStringLiteral("testParameterEdit"));
    m_testButton = new QPushButton(tr("Test"), m_testGroup);
    m_testButton->setObjectName(QStringLiteral("testButton"));
    // Keeps the button from becoming the default when focused, so Enter still accepts the dialog.
    m_testButton->setAutoDefault(false);
    m_testResult = new QLabel(m_testGroup);
    m_testResult->setObjectName(QStringLiteral("testResult"));
    m_testResult->setWordWrap(true);
    m_testResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Room for the longest answer (a serial device's permission), so the dialog never jumps.
    m_testResult->setMinimumHeight(m_testResult->fontMetrics().lineSpacing() * 2);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("Node:"), m_testGroup));
    row->addWidget(m_testNode, 1);
    row->addWidget(new QLabel(tr("Parameter:"), m_testGroup));
    row->addWidget(m_testParameter);
    row->addWidget(m_testButton);
    auto* column = new QVBoxLayout(m_testGroup);
    column->addLayout(row);
    column->addWidget(m_testResult);
    connect(m_testButton, &QPushButton::clicked, this, &CDlgCommsSettings::runTest);
    return m_testGroup;
}

// QrRtu enables serial, registers, timeout, model and test; TcpIp enables TCP in place of serial;
// Simulated enables only model and test; every other protocol enables none. Word order follows the
// 32-bit box alone.
void CDlgCommsSettings::updateEnabled()
{
    const std::int32_t protocol = m_protocol->currentData().toInt();
    const bool serial = protocol == Protocol::QrRtu;
    const bool tcp = protocol == Protocol::TcpIp;
    m_serialGroup->setEnabled(serial);
    m_tcpGroup->setEnabled(tcp);
    m_registerGroup->setEnabled(serial || tcp);
    m_wordOrder->setEnabled(m_access32->isChecked());
    m_timeout->setEnabled(serial || tcp);
    m_model->setEnabled(spoken(protocol));
    m_testGroup->setEnabled(spoken(protocol));

    // The test node follows the protocol's address form; an address of another form goes,
    // and so does the answer of a test under the other protocol.
    if (m_testNode->protocol() != protocol) {
        m_testResult->clear();
        m_testNode->setProtocol(protocol);
        // For example, going from TcpIp to QrRtu with an IP address typed turns the node into "1".
        // Going to TcpIp with an address the TCP form rejects clears it, and the field stays
        // empty.
        if (!m_testNode->text().isEmpty() && !m_testNode->hasAcceptableInput())
            m_testNode->setText(tcp ? QString() : QStringLiteral("1"));
        if (m_testNode->text().isEmpty() && !tcp)
            m_testNode->setText(QStringLiteral("1"));
    }
}

// The label shows the rule built from the three register widgets as they stand.
void CDlgCommsSettings::updateExample()
{
    const ModbusRegisterRule rule{m_offset->value(), m_access32->isChecked(),
                                  m_wordOrder->currentData().toBool()};
    m_example->setText(rule.example());
}

// The checks run in order: the parameter text, then a serial device, then the locked serial line.
// Each failure reports through showTestResult and leaves the Test button enabled.
void CDlgCommsSettings::runTest()
{
    int menu = 0;
    int parameter = 0;
    if (!CommsTest::parseParameter(m_testParameter->text(), menu, parameter)) {
        showTestResult(false,
                       tr("Write the parameter as #menu.parameter, e.g. %1.").arg(kDefaultTestParameter));
        return;
    }
    // The test uses the unsaved edits, not the stored set.
    const CommsSettings edited = settings();
    if (edited.protocol == Protocol::QrRtu && edited.device.isEmpty()) {
        showTestResult(false, tr("Choose the serial device first."));
        return;
    }
    // A serial line carries one request at a time: a test beside the recording's traffic
    // would spoil both.
    if (edited.protocol == Protocol::QrRtu && m_protocolLocked) {
        showTestResult(
            false, tr("The serial line is in use by the recording: test it when the recording has stopped."));
        return;
    }
    // The button stays disabled until CommsTest's finished signal reaches showTestResult, so only
    // one test runs at a time.
    m_testButton->setEnabled(false);
    // Clears the colour left by the last result.
    m_testResult->setStyleSheet(QString());
    m_testResult->setText(tr("Reading %1 from node %2\u2026")
                              .arg(CommsTest::parameterLabel(menu, parameter), m_testNode->text().trimmed()));
    m_test->start(edited, m_testNode->text().trimmed(), menu, parameter);
}

// Reached both from CommsTest::finished and from runTest's early failures; either way it
// re-enables the button. Green marks success, red marks failure.
void CDlgCommsSettings::showTestResult(bool ok, const QString& text)
{
    m_testButton->setEnabled(true);
    m_testResult->setStyleSheet(ok ? QStringLiteral("color: #1b6e20;") : QStringLiteral("color: #b00020;"));
    m_testResult->setText(text);
}

CommsSettings CDlgCommsSettings::settings() const
{
    // Starting from the input keeps every field the dialog does not show.
    CommsSettings s = m_input;
    if (!m_protocolLocked)
        s.protocol = m_protocol->currentData().toInt();
    s.driveModel = m_model->currentData().toString();
    // This cast holds because makeSerialGroup always creates m_device as a SerialPortCombo.
    s.device = static_cast<const SerialPortCombo*>(m_device)->path();
    s.baud = m_baud->currentData().toInt();
    s.parity = m_parity->currentData().toInt();
    s.stopBits = m_stopBits->currentData().toInt();
    s.tcpPort = m_tcpPort->value();
    s.tcpUnitId = m_unitId->value();
    s.registerOffset = m_offset->value();
    s.access32 = m_access32->isChecked();
    s.lowWordFirst = m_wordOrder->currentData().toBool();
    s.timeoutMs = m_timeout->value();
    return s;
}

// Returns 1 only when OK was pressed, the settings differ from those loaded, and the save
// succeeds; every other path returns 0.
std::int32_t CommsSettingsDialogObject::ShowCommsSettings(QWidget* owner, const QString& settingsName,
                                                          std::int32_t flags)
{
    CommsSettings current;
    CommsSettings::load(settingsName, current); // a set not written yet starts from the defaults
    CDlgCommsSettings dialog(current, flags, owner);
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    const CommsSettings edited = dialog.settings();
    // An unchanged set is not written. This relies on settings() giving back the loaded values, as
    // with the model spelling restored in the constructor.
    if (edited == current)
        return 0;
    return edited.save(settingsName) ? 1 : 0;
}
