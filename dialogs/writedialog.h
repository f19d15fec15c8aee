#pragma once

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>

class CAddressEdit;
class CStateButton;
class QLabel;
class QLineEdit;
class QPushButton;

// "Write Parameters": sends up to six parameter values to one drive node. It opens its own
// short-lived comms users, so it works whether or not a scope is recording.
class CWriteDialog : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kRows = 6;
    // Enable button colours, 0x00BBGGRR.
    static constexpr std::uint32_t kNormalColour = 0x004B1E;
    static constexpr std::uint32_t kFailedColour = 0x0000FF;

    static const char* const kHelpText;
    static const char* const kCheckingText;
    static const char* const kCommsFailureText;
    static const char* const kInvalidParameterText;
    static const char* const kWriteFailedText;
    static const char* const kNothingEnabledText;
    static const char* const kChannel1Question;

    // One row as it is written: the value without its point, and its decimal places.
    struct Row
    {
        bool enabled = false;
        bool result = false; // the last write of the row succeeded
        std::int32_t menu = 0;
        std::int32_t parameter = 0;
        std::int32_t value = 0;
        std::int32_t decimals = 0;
    };

    // `settingsName`: the comms settings profile every comms user it opens works with.
    explicit CWriteDialog(QString settingsName, QWidget* parent = nullptr);
    ~CWriteDialog() override;

    // Protocol and address read anew (after the comms settings change, or a scope was loaded).
    void RefreshComms();
    // Takes analog channel 1's node address of the active scope; with `ask`, a node that
    // differs from the protocol's default is taken only if the user agrees.
    void TakeOverChannel1(const QString& channel1Node, bool ask);
    void Check();
    void Write();

    const Row& row(int index) const { return m_rows.at(static_cast<std::size_t>(index)); }
    // The node every check and write goes to: the address control's text.
    QString nodeAddress() const;
    bool writeEnabled() const;
    CAddressEdit* addressControl() const { return m_address; }

private:
    struct RowControls
    {
        QLineEdit* parameter = nullptr;
        QLineEdit* value = nullptr;
        QPushButton* browse = nullptr;
        QLabel* description = nullptr;
        CStateButton* enable = nullptr;
    };

    // `left`: the user left the box (or chose a parameter), rather than Write reading it.
    void ReadParameter(int index, bool left);
    void ReadValue(int index);
    void Browse(int index);
    void ShowValue(int index);
    // The Enable button lit normal and on, or red and off; the row follows it.
    void MarkRow(int index, bool good);
    std::int32_t CurrentProtocol() const;

    QString m_settingsName;
    std::array<Row, kRows> m_rows{};
    std::array<RowControls, kRows> m_controls{};
    CAddressEdit* m_address = nullptr;
    QPushButton* m_check = nullptr;
    QPushButton* m_write = nullptr;
    QLabel* m_status = nullptr;
};
