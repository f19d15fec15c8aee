#pragma once

#include "commsserver.h"
#include "commssettings.h"

#include <QDialog>

class CAddressEdit;
class CommsTest;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The dialog that edits one comms settings set: the protocol and the drive model of the
// link, the serial line, the Ethernet destination, the Modbus register rule and the
// response timeout, with a "Test" that reads one parameter with the settings as they
// stand, before they are applied. Fields that do not apply to the chosen protocol are
// disabled; they keep their values.
class CDlgCommsSettings : public QDialog
{
    Q_OBJECT

public:
    // The flag the program passes while a recording runs: the protocol cannot change then.
    static constexpr std::int32_t kRecordingFlag = 0x4000;

    CDlgCommsSettings(const CommsSettings& settings, std::int32_t flags, QWidget* parent = nullptr);
    ~CDlgCommsSettings() override;

    // The settings as edited; what the dialog does not show is kept from the input.
    CommsSettings settings() const;

    // The name shown for a protocol id; ids not spoken here say "not available".
    static QString protocolName(std::int32_t protocol);

private:
    QGroupBox* makeSerialGroup(const CommsSettings& settings);
    QGroupBox* makeTcpGroup(const CommsSettings& settings);
    QGroupBox* makeRegisterGroup(const CommsSettings& settings);
    QGroupBox* makeTestGroup();
    void updateEnabled();
    void updateExample();
    void runTest();
    void showTestResult(bool ok, const QString& text);

    CommsSettings m_input;
    bool m_protocolLocked;
    QComboBox* m_protocol;
    QComboBox* m_model;
    QGroupBox* m_serialGroup;
    QComboBox* m_device;
    QComboBox* m_baud;
    QComboBox* m_parity;
    QComboBox* m_stopBits;
    QGroupBox* m_tcpGroup;
    QSpinBox* m_tcpPort;
    QSpinBox* m_unitId;
    QGroupBox* m_registerGroup;
    QSpinBox* m_offset;
    QLabel* m_example;
    QCheckBox* m_access32;
    QComboBox* m_wordOrder;
    QSpinBox* m_timeout;
    QGroupBox* m_testGroup;
    CAddressEdit* m_testNode;
    QLineEdit* m_testParameter;
    QPushButton* m_testButton;
    QLabel* m_testResult;
    CommsTest* m_test;
};

// The settings dialog component: shows the dialog over the named set in its profile file.
class CommsSettingsDialogObject final : public ICommsSettingsDialog
{
public:
    // 1 when OK changed the set and it was written; 0 when cancelled, unchanged, or the
    // file could not be written.
    std::int32_t ShowCommsSettings(QWidget* owner, const QString& settingsName, std::int32_t flags) override;
};
