/*
 * Drives the address edit control through its file, its properties and its typing. SaveAddress and
 * LoadAddress go through the same address book file, and the control keeps the history it saved or
 * loaded. Members are set by property name as at creation, and with validation on, keystrokes are
 * filtered by the current protocol's rules.
 */
#include "components/address/addressedit.h"

#include "tests/support/isolatedfolders.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

QString AddressesFile()
{
    return testsupport::isolatedRoot() + QStringLiteral("/addresses.ini");
}

} // namespace

TEST(AddressEdit, SavesAndLoadsItsEntryThroughTheFile)
{
    CAddressEdit edit;
    edit.setProtocol(protocolId(Protocol::TcpIp));
    edit.setAddress("(127.0.0.7)");
    ASSERT_TRUE(edit.SaveAddress(AddressesFile(), "CH2"));
    // After the save the control's own history holds the TCP address under protocol 4, as written
    // to the file's LastTCP key.
    EXPECT_EQ(edit.historyAddress(4), "(127.0.0.7)");

    CAddressEdit other;
    other.setProtocol(protocolId(Protocol::Simulated));
    // Nothing is stored under CH1, so the load fails and the control keeps address "1" and
    // protocol 8.
    EXPECT_FALSE(other.LoadAddress(AddressesFile(), "CH1"));
    EXPECT_EQ(other.address(), "1");
    EXPECT_EQ(other.protocol(), 8);
    // Reachable by name, as the panels reach the control's methods.
    bool found = false;
    // invokeMethod finds LoadAddress by name, so the method must stay invokable through the
    // meta-object system. Its return value arrives through Q_RETURN_ARG.
    ASSERT_TRUE(QMetaObject::invokeMethod(&other, "LoadAddress", Q_RETURN_ARG(bool, found),
                                          Q_ARG(QString, AddressesFile()), Q_ARG(QString, "CH2")));
    ASSERT_TRUE(found);
    EXPECT_EQ(other.address(), "(127.0.0.7)");
    EXPECT_EQ(other.protocol(), 4);
    EXPECT_EQ(other.property("Protocol").toInt(), 4);

    // Saving under another key does not carry this key's history over.
    other.setProtocol(protocolId(Protocol::QrRtu));
    other.setAddress("5");
    ASSERT_TRUE(other.SaveAddress(AddressesFile(), "CH3"));
    // CH3 held nothing, so after saving "5" under protocol 3 the history is CH3's own: only
    // protocol 3, and the TCP entry loaded from CH2 is gone.
    EXPECT_EQ(other.historyAddress(4), QString());
    EXPECT_EQ(other.historyAddress(3), "5");

    // Member 14 off: the history is left alone.
    other.setKeepHistory(0);
    other.setAddress("6");
    // With history keeping off, saving "6" still writes the address, but the history keeps "5" for
    // protocol 3.
    ASSERT_TRUE(other.SaveAddress(AddressesFile(), "CH3"));
    EXPECT_EQ(other.historyAddress(3), "5");
}

TEST(AddressEdit, MembersSetAtCreation)
{
    CAddressEdit edit;
    edit.setBackColour(0);
    edit.setForeColour(0xFFFFFF);
    // Members set by property name, as a form sets them when it creates the control. ReadOnly 0
    // leaves it editable, Slot "3" gives slot number 3, and an empty slot later gives 0.
    edit.setProperty("ReadOnly", 0);
    edit.setProperty("ValidateInput", 1);
    edit.setProperty("KeepHistory", 1);
    edit.setProperty("Slot", "3");
    edit.setEnabled(false);
    EXPECT_EQ(edit.palette().color(QPalette::Base), QColor(0, 0, 0));
    EXPECT_EQ(edit.palette().color(QPalette::Text), QColor(255, 255, 255));
    // Colours are 0x00BBGGRR, so 0x00336699 splits into red 0x99, green 0x66 and blue 0x33.
    edit.setBackColour(0x00336699); // 0x00BBGGRR
    EXPECT_EQ(edit.palette().color(QPalette::Base), QColor(0x99, 0x66, 0x33));
    EXPECT_FALSE(edit.isReadOnly());
    EXPECT_EQ(edit.slotNumber(), 3);
    edit.setSlot("");
    EXPECT_EQ(edit.slotNumber(), 0);
    EXPECT_FALSE(edit.isEnabled());
    // The default address is not the unset IP text; setting that text makes isUnsetIp true.
    EXPECT_TRUE(edit.isUnsetIp() == false);
    edit.setAddress(edit.unsetIpText());
    EXPECT_TRUE(edit.isUnsetIp());
    EXPECT_TRUE(edit.unsetIpText().startsWith("(192.168."));
}

TEST(AddressEdit, TypingFollowsTheProtocolsForm)
{
    CAddressEdit edit;
    edit.setValidateInput(1);
    edit.setProtocol(protocolId(Protocol::TcpIp));
    edit.clear();
    QTest::keyClicks(&edit, "(127.0.0.x9)");
    EXPECT_EQ(edit.text(), "(127.0.0.9)");
    EXPECT_TRUE(edit.hasAcceptableInput());

    edit.setProtocol(protocolId(Protocol::QrRtu));
    edit.clear();
    // Traced through the rules: '2' is kept, 'a' is refused, '4' gives "24", and '9' is refused
    // because 249 is above 247.
    QTest::keyClicks(&edit, "2a49");
    EXPECT_EQ(edit.text(), "24");
    EXPECT_TRUE(edit.hasAcceptableInput());

    // Without validation anything goes, as for a control that leaves it to its caller.
    edit.setValidateInput(0);
    edit.clear();
    QTest::keyClicks(&edit, "abc");
    EXPECT_EQ(edit.text(), "abc");
}
