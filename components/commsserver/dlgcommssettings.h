#pragma once

#include "commsserver.h"
#include "commssettings.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QSpinBox;

// The dialog that edits one comms settings set: protocol, serial device, baud rate,
// parity, TCP port and response timeout.
class CDlgCommsSettings : public QDialog
{
    Q_OBJECT

public:
    // The flag the program passes while a recording runs: the protocol cannot change then.
    static constexpr std::int32_t kRecordingFlag = 0x4000;

    CDlgCommsSettings(const CommsSettings& settings, std::int32_t flags, QWidget* parent = nullptr);

    // The settings as edited; what the dialog does not show is kept from the input.
    CommsSettings settings() const;

    // The name shown for a protocol id; ids not spoken here say "not available".
    static QString protocolName(std::int32_t protocol);

private:
    void updateEnabled();

    CommsSettings m_input;
    bool m_protocolLocked;
    QComboBox* m_protocol;
    QLineEdit* m_device;
    QComboBox* m_baud;
    QComboBox* m_parity;
    QSpinBox* m_tcpPort;
    QSpinBox* m_timeout;
};

// The settings dialog component: shows the dialog over the named set in its profile file.
class CommsSettingsDialogObject final : public ICommsSettingsDialog
{
public:
    // 1 when OK changed the set and it was written; 0 when cancelled, unchanged, or the
    // file could not be written.
    std::int32_t ShowCommsSettings(QWidget* owner, const QString& settingsName, std::int32_t flags) override;
};
