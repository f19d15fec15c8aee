#include "dlgcommssettings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <array>

namespace {

constexpr std::array kProtocols{Protocol::Simulated, Protocol::QrRtu, Protocol::TcpIp,
                                Protocol::Ansi,      Protocol::QrNet, Protocol::Px41Mon};
constexpr std::array kBaudRates{1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

} // namespace

QString CDlgCommsSettings::protocolName(std::int32_t protocol)
{
    switch (protocol) {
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
        return tr("Protocol %1 (not available)").arg(protocol);
    }
}

CDlgCommsSettings::CDlgCommsSettings(const CommsSettings& settings, std::int32_t flags, QWidget* parent)
    : QDialog(parent), m_input(settings), m_protocolLocked((flags & kRecordingFlag) != 0)
{
    setWindowTitle(tr("Comms Settings"));

    m_protocol = new QComboBox(this);
    m_protocol->setObjectName(QStringLiteral("protocolCombo"));
    for (std::int32_t id : kProtocols)
        m_protocol->addItem(protocolName(id), id);
    if (m_protocol->findData(settings.protocol) < 0)
        m_protocol->addItem(protocolName(settings.protocol), settings.protocol);
    m_protocol->setCurrentIndex(m_protocol->findData(settings.protocol));
    m_protocol->setEnabled(!m_protocolLocked);

    m_device = new QLineEdit(settings.device, this);
    m_device->setObjectName(QStringLiteral("deviceEdit"));
    m_device->setMaxLength(39);
    m_device->setPlaceholderText(QStringLiteral("/dev/ttyUSB0"));

    m_baud = new QComboBox(this);
    m_baud->setObjectName(QStringLiteral("baudCombo"));
    for (int rate : kBaudRates)
        m_baud->addItem(QString::number(rate), rate);
    if (m_baud->findData(settings.baud) < 0)
        m_baud->addItem(QString::number(settings.baud), settings.baud);
    m_baud->setCurrentIndex(m_baud->findData(settings.baud));

    m_parity = new QComboBox(this);
    m_parity->setObjectName(QStringLiteral("parityCombo"));
    m_parity->addItem(tr("None"), 0);
    m_parity->addItem(tr("Odd"), 1);
    m_parity->addItem(tr("Even"), 2);
    m_parity->setCurrentIndex(std::max(0, m_parity->findData(settings.parity)));

    m_tcpPort = new QSpinBox(this);
    m_tcpPort->setObjectName(QStringLiteral("tcpPortSpin"));
    m_tcpPort->setRange(1, 65535);
    m_tcpPort->setValue(settings.tcpPort);

    m_timeout = new QSpinBox(this);
    m_timeout->setObjectName(QStringLiteral("timeoutSpin"));
    m_timeout->setRange(10, 60000);
    m_timeout->setSingleStep(50);
    m_timeout->setSuffix(tr(" ms"));
    m_timeout->setValue(settings.timeoutMs);

    auto* form = new QFormLayout;
    form->addRow(tr("Protocol:"), m_protocol);
    form->addRow(tr("Serial device:"), m_device);
    form->addRow(tr("Baud rate:"), m_baud);
    form->addRow(tr("Parity:"), m_parity);
    form->addRow(tr("TCP port:"), m_tcpPort);
    form->addRow(tr("Response timeout:"), m_timeout);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(m_protocol, &QComboBox::currentIndexChanged, this, &CDlgCommsSettings::updateEnabled);
    updateEnabled();
}

void CDlgCommsSettings::updateEnabled()
{
    // Only the fields of the chosen link matter; the others keep their values.
    const std::int32_t protocol = m_protocol->currentData().toInt();
    const bool serial = protocol == Protocol::QrRtu;
    m_device->setEnabled(serial);
    m_baud->setEnabled(serial);
    m_parity->setEnabled(serial);
    m_tcpPort->setEnabled(protocol == Protocol::TcpIp);
    m_timeout->setEnabled(serial || protocol == Protocol::TcpIp);
}

CommsSettings CDlgCommsSettings::settings() const
{
    CommsSettings s = m_input;
    if (!m_protocolLocked)
        s.protocol = m_protocol->currentData().toInt();
    s.device = m_device->text().trimmed();
    s.baud = m_baud->currentData().toInt();
    s.parity = m_parity->currentData().toInt();
    s.tcpPort = m_tcpPort->value();
    s.timeoutMs = m_timeout->value();
    return s;
}

std::int32_t CommsSettingsDialogObject::ShowCommsSettings(QWidget* owner, const QString& settingsName,
                                                          std::int32_t flags)
{
    CommsSettings current;
    CommsSettings::load(settingsName, current); // a set not written yet starts from the defaults
    CDlgCommsSettings dialog(current, flags, owner);
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    const CommsSettings edited = dialog.settings();
    if (edited == current)
        return 0;
    return edited.save(settingsName) ? 1 : 0;
}
