#pragma once

#include "addressbook.h"

#include "drive/ipnode.h"

#include <QLineEdit>

#include <cstdint>

// The node address control: an edit box for a drive's node address under a comms
// protocol ("1", or "(a.b.c.d)" or "(a.b.c.d:port)" under TCP/IP), with an option slot field and the
// load/save of its entry in the addresses file.
class CAddressEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QString address READ address WRITE setAddress)
    Q_PROPERTY(int Protocol READ protocol WRITE setProtocol)
    Q_PROPERTY(uint backColour READ backColour WRITE setBackColour)
    Q_PROPERTY(uint foreColour READ foreColour WRITE setForeColour)
    Q_PROPERTY(QString UnsetIpText READ unsetIpText WRITE setUnsetIpText)
    Q_PROPERTY(QString Slot READ slot WRITE setSlot)
    Q_PROPERTY(int ReadOnly READ readOnlyFlag WRITE setReadOnlyFlag)
    Q_PROPERTY(int ValidateInput READ validateInput WRITE setValidateInput)
    Q_PROPERTY(int KeepHistory READ keepHistory WRITE setKeepHistory)

public:
    // Stands for an IP address not chosen yet; a private-range example in parentheses.
    static constexpr const char* kDefaultUnsetIpText = kDefaultIpNodeAddress;

    explicit CAddressEdit(QWidget* parent = nullptr);

    QString address() const { return text(); }
    void setAddress(const QString& address) { setText(address); }

    std::int32_t protocol() const { return m_protocol; }
    // Typing is checked against the rules of the new protocol; the text stays as it is.
    void setProtocol(std::int32_t protocol);

    // Stock colours, 0x00BBGGRR.
    std::uint32_t backColour() const { return m_backColour; }
    void setBackColour(std::uint32_t colour);
    std::uint32_t foreColour() const { return m_foreColour; }
    void setForeColour(std::uint32_t colour);

    // The text that stands for an unset IP address (member 4).
    QString unsetIpText() const { return m_unsetIpText; }
    void setUnsetIpText(const QString& text) { m_unsetIpText = text; }
    bool isUnsetIp() const { return text() == m_unsetIpText; }

    // The option slot as text (member 11); slotNumber() reads it as a number, 0 when empty.
    QString slot() const { return m_slot; }
    void setSlot(const QString& slot) { m_slot = slot; }
    int slotNumber() const { return m_slot.trimmed().toInt(); }

    // Member 7: 1 = the user cannot edit the address.
    int readOnlyFlag() const { return isReadOnly() ? 1 : 0; }
    void setReadOnlyFlag(int flag) { setReadOnly(flag != 0); }
    // Member 9: 1 = what the user types is checked against the protocol's address form.
    int validateInput() const { return m_validate ? 1 : 0; }
    void setValidateInput(int flag);
    // Member 14: 1 = saving also records the address as the last one used under its protocol.
    int keepHistory() const { return m_keepHistory ? 1 : 0; }
    void setKeepHistory(int flag) { m_keepHistory = flag != 0; }

    // The last address saved under `protocol`, as loaded from or saved to the file.
    QString historyAddress(std::int32_t protocol) const;

    // Loads text, protocol and history stored under `key` ("CH1"); true when found.
    Q_INVOKABLE bool LoadAddress(const QString& file, const QString& key);
    // Stores text and protocol under `key`; false when the file cannot be written.
    Q_INVOKABLE bool SaveAddress(const QString& file, const QString& key);

private:
    void applyColours();

    std::int32_t m_protocol = 0;
    std::uint32_t m_backColour = 0xFFFFFF;
    std::uint32_t m_foreColour = 0;
    QString m_unsetIpText = QString::fromLatin1(kDefaultUnsetIpText);
    QString m_slot;
    bool m_validate = false;
    bool m_keepHistory = true;
    std::map<std::int32_t, QString> m_history;
};
