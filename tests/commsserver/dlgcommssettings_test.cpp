#include "components/commsserver/dlgcommssettings.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

QString profile()
{
    return QDir::tempPath() + QStringLiteral("/comms-profile.ini");
}

// Runs `edit` on the modal dialog once it shows, then accepts or rejects it.
std::int32_t showAndEdit(std::int32_t flags, const std::function<void(QDialog&)>& edit, bool accept = true)
{
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen = true;
        edit(*dialog);
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });
    CommsSettingsDialogObject object;
    const std::int32_t result = object.ShowCommsSettings(nullptr, profile(), flags);
    EXPECT_TRUE(seen);
    return result;
}

void choose(QComboBox* combo, int data)
{
    ASSERT_NE(combo, nullptr);
    const int index = combo->findData(data);
    ASSERT_GE(index, 0) << data;
    combo->setCurrentIndex(index);
}

} // namespace

TEST(CommsSettingsDialog, OkWritesTheEditedSetAndReportsAChange)
{
    const std::int32_t result = showAndEdit(0, [](QDialog& d) {
        auto* protocol = d.findChild<QComboBox*>(QStringLiteral("protocolCombo"));
        EXPECT_TRUE(protocol->isEnabled());
        EXPECT_EQ(protocol->currentData().toInt(), Protocol::Simulated); // no file yet: defaults
        choose(protocol, Protocol::QrRtu);
        EXPECT_TRUE(d.findChild<QLineEdit*>(QStringLiteral("deviceEdit"))->isEnabled());
        d.findChild<QLineEdit*>(QStringLiteral("deviceEdit"))->setText(QStringLiteral("/dev/ttyS3"));
        choose(d.findChild<QComboBox*>(QStringLiteral("baudCombo")), 38400);
        choose(d.findChild<QComboBox*>(QStringLiteral("parityCombo")), 1);
        d.findChild<QSpinBox*>(QStringLiteral("tcpPortSpin"))->setValue(1502);
        d.findChild<QSpinBox*>(QStringLiteral("timeoutSpin"))->setValue(900);
    });
    EXPECT_EQ(result, 1);
    CommsSettings saved;
    ASSERT_TRUE(CommsSettings::load(profile(), saved));
    EXPECT_EQ(saved.protocol, Protocol::QrRtu);
    EXPECT_EQ(saved.device, QStringLiteral("/dev/ttyS3"));
    EXPECT_EQ(saved.baud, 38400);
    EXPECT_EQ(saved.parity, 1);
    EXPECT_EQ(saved.tcpPort, 1502);
    EXPECT_EQ(saved.timeoutMs, 900);

    // OK without a change, and Cancel after one, leave the set alone and report 0.
    EXPECT_EQ(showAndEdit(0, [](QDialog&) {}), 0);
    EXPECT_EQ(showAndEdit(
                  0, [](QDialog& d) { d.findChild<QSpinBox*>(QStringLiteral("timeoutSpin"))->setValue(50); },
                  false),
              0);
    ASSERT_TRUE(CommsSettings::load(profile(), saved));
    EXPECT_EQ(saved.timeoutMs, 900);
}

TEST(CommsSettingsDialog, RecordingFlagGreysTheProtocol)
{
    CommsSettings start;
    start.protocol = Protocol::TcpIp;
    ASSERT_TRUE(start.save(profile()));
    const std::int32_t result = showAndEdit(0x4000, [](QDialog& d) {
        auto* protocol = d.findChild<QComboBox*>(QStringLiteral("protocolCombo"));
        EXPECT_FALSE(protocol->isEnabled());
        EXPECT_EQ(protocol->currentData().toInt(), Protocol::TcpIp);
        d.findChild<QSpinBox*>(QStringLiteral("tcpPortSpin"))->setValue(5020);
    });
    EXPECT_EQ(result, 1);
    CommsSettings saved;
    ASSERT_TRUE(CommsSettings::load(profile(), saved));
    EXPECT_EQ(saved.protocol, Protocol::TcpIp);
    EXPECT_EQ(saved.tcpPort, 5020);
}

TEST(CommsSettingsDialog, ProtocolsNotSpokenSaySo)
{
    CommsSettings odd;
    odd.protocol = 42;
    CDlgCommsSettings dialog(odd, 0);
    auto* protocol = dialog.findChild<QComboBox*>(QStringLiteral("protocolCombo"));
    for (int id : {1, 2, 5, 42})
        EXPECT_TRUE(protocol->itemText(protocol->findData(id)).contains(QStringLiteral("not available")))
            << id;
    for (int id : {3, 4, 8})
        EXPECT_FALSE(protocol->itemText(protocol->findData(id)).contains(QStringLiteral("not available")))
            << id;
    EXPECT_EQ(dialog.settings(), odd); // an id of someone else's survives OK unchanged
}
