/*
 * Builds the node address edit box. A validator checks each keystroke against the rules of the
 * edit's current protocol, and colour setters keep the palette in step. Loading and saving go
 * through AddressBook and keep a copy of the per-protocol history.
 */
#include "addressedit.h"

#include "platform/colourref.h"

#include <QPalette>
#include <QValidator>

namespace {

// Lets the user type only what can become an address under the edit's protocol.
class NodeAddressValidator : public QValidator
{
public:
    explicit NodeAddressValidator(CAddressEdit* edit) : QValidator(edit), m_edit(edit) {}

    State validate(QString& input, int&) const override
    {
        // The protocol is read on every call, so a setProtocol takes effect with the next
        // keystroke.
        switch (NodeAddressRules::Check(input, m_edit->protocol())) {
        case NodeAddressRules::Validity::Acceptable:
            return Acceptable;
        case NodeAddressRules::Validity::Intermediate:
            return Intermediate;
        case NodeAddressRules::Validity::Invalid:
            break;
        }
        return Invalid;
    }

    void fixup(QString& input) const override { input = NodeAddressRules::Fixup(input, m_edit->protocol()); }

private:
    CAddressEdit* m_edit;
};

} // namespace

CAddressEdit::CAddressEdit(QWidget* parent) : QLineEdit(parent)
{
    setText(QStringLiteral("1"));
    applyColours();
}

void CAddressEdit::setProtocol(std::int32_t protocol)
{
    m_protocol = protocol;
}

void CAddressEdit::setBackColour(std::uint32_t colour)
{
    // Only the low 24 bits are kept, dropping anything above the 0x00BBGGRR colour.
    m_backColour = colour & 0xFFFFFF;
    applyColours();
}

void CAddressEdit::setForeColour(std::uint32_t colour)
{
    m_foreColour = colour & 0xFFFFFF;
    applyColours();
}

void CAddressEdit::applyColours()
{
    QPalette p = palette();
    // Base is the edit's background role and Text its typed text.
    p.setColor(QPalette::Base, ColourFromRef(m_backColour));
    p.setColor(QPalette::Text, ColourFromRef(m_foreColour));
    setPalette(p);
}

void CAddressEdit::setValidateInput(int flag)
{
    m_validate = flag != 0;
    // The validator is created once and then kept until validation is turned off.
    if (m_validate && !validator())
        setValidator(new NodeAddressValidator(this));
    else if (!m_validate && validator())
        setValidator(nullptr);
}

QString CAddressEdit::historyAddress(std::int32_t protocol) const
{
    const auto it = m_history.find(protocol);
    return it == m_history.end() ? QString() : it->second;
}

bool CAddressEdit::LoadAddress(const QString& file, const QString& key)
{
    AddressEntry entry;
    // Seeding the protocol keeps the current one when the file stores an address without a
    // protocol.
    entry.protocol = m_protocol;
    if (!AddressBook::LoadAddress(file, key, entry))
        return false;
    m_protocol = entry.protocol;
    m_history = entry.history;
    setText(entry.address);
    return true;
}

bool CAddressEdit::SaveAddress(const QString& file, const QString& key)
{
    // The history under `key` is the file's own; what was loaded for another key must not
    // overwrite it.
    AddressEntry entry;
    entry.address = text();
    entry.protocol = m_protocol;
    if (!AddressBook::SaveAddress(file, key, entry, m_keepHistory))
        return false;
    // Reading back picks up the merged history the file now holds; if the read fails, the old
    // history stays.
    if (AddressBook::LoadAddress(file, key, entry))
        m_history = entry.history;
    return true;
}
