/*
 * Checks two parts of the tool's command-line handling against fixed tables. ParseParameterText
 * turns text into a menu, a parameter and a bit, and toText formats them back. Arguments splits an
 * argument list into options and positionals, and ReadCommsOptions then checks the options and
 * fills CommsOptions. A case that fails in Arguments never reaches ReadCommsOptions.
 */
#include "tools/varnesk-tool/arguments.h"
#include "tools/varnesk-tool/paramtext.h"

#include <gtest/gtest.h>

TEST(ToolParameterText, TypedForms)
{
    struct Case
    {
        // valid is what ParseParameterText must return; menu, parameter and bit are compared only
        // when it is true, and a bit of 0 means the text gave none.
        const char* text;
        bool valid;
        int menu = 0, parameter = 0, bit = 0;
    };
    // The table sets the accepted form: the '#' is optional and leading zeros are allowed. The
    // menu runs up to 99, the parameter up to 999 and an optional bit from 1 to 32. Trailing text,
    // an empty field, a sign or an extra prefix fail.
    const Case cases[] = {
        {"#05.003", true, 5, 3, 0},
        {"05.003", true, 5, 3, 0},
        {"5.3", true, 5, 3, 0},
        {"#5.3.7", true, 5, 3, 7},
        {"#5.3.32", true, 5, 3, 32},
        {"#05.103", true, 5, 103, 0},
        {"#99.999", true, 99, 999, 0},
        {"#5.3.0", false},
        {"#5.3.33", false},
        {"#100.1", false},
        {"#5.", false},
        {"#5", false},
        {"#.5", false},
        {"#5.3x", false},
        {"5.1000", false},
        {"", false},
        {"#", false},
        {"5.3.", false},
        {"S1.02.003", false},
        {"5.-3", false},
    };
    for (const Case& c : cases) {
        ParameterText p;
        ASSERT_EQ(ParseParameterText(QString::fromLatin1(c.text), p), c.valid) << c.text;
        // After a failed parse only the return value is checked, never the fields left in p.
        if (!c.valid)
            continue;
        EXPECT_EQ(p.menu, c.menu) << c.text;
        EXPECT_EQ(p.parameter, c.parameter) << c.text;
        EXPECT_EQ(p.bit, c.bit) << c.text;
    }
    // toText pads the menu to two digits and the parameter to three, and adds the bit as two
    // digits only when it is nonzero: {10, 40, 3} gives "#10.040.03".
    EXPECT_EQ((ParameterText{5, 3, 0}.toText()), "#05.003");
    EXPECT_EQ((ParameterText{10, 40, 3}.toText()), "#10.040.03");
}

TEST(ToolArguments, OptionsPositionalsAndNodes)
{
    // "--node=3" and "--protocol rtu" show both option forms. "-12.5" is a number and stays
    // positional, and everything after "--" is positional, so "--x" is kept.
    Arguments args({"write", "--node=3", "5.3", "-12.5", "--protocol", "rtu", "--", "--x"},
                   CommsOptionNames());
    ASSERT_TRUE(args.ok()) << args.error().toStdString();
    EXPECT_EQ(args.positional(), QStringList({"write", "5.3", "-12.5", "--x"}));
    CommsOptions options;
    QString error;
    ASSERT_TRUE(ReadCommsOptions(args, options, error));
    EXPECT_EQ(options.protocol, 3);
    EXPECT_EQ(options.node, "3");

    // An unknown option, an option with no value and a one-dash word that is not a number each
    // make ok() false.
    EXPECT_FALSE(Arguments({"--bogus", "1"}, CommsOptionNames()).ok());
    EXPECT_FALSE(Arguments({"--node"}, CommsOptionNames()).ok());
    EXPECT_FALSE(Arguments({"-x"}, CommsOptionNames()).ok());

    struct NodeCase
    {
        QStringList args;
        bool ok;
        const char* node;
    };
    // The default node is "1" and TCP has its own default. The node in the third row counts as not
    // given and yields the TCP default, while another address is kept. A plain number is refused
    // under TCP, and node 1000 is refused under RTU.
    const NodeCase nodes[] = {
        {{}, true, "1"},
        {{"--protocol", "tcp"}, true, "(192.168.100.10)"},
        {{"--protocol", "tcp", "--node", "(127.0.0.1)"}, true, "(192.168.100.10)"},
        {{"--protocol", "tcp", "--node", "(127.0.0.2)"}, true, "(127.0.0.2)"},
        {{"--protocol", "tcp", "--node", "1"}, false, ""},
        {{"--protocol", "rtu", "--node", "1000"}, false, ""},
        {{"--node", "(127.0.0.1)"}, true, "1"},
        {{"--protocol", "can"}, false, ""},
        {{"--port", "70000"}, false, ""},
        {{"--retries", "11"}, false, ""},
    };
    for (const NodeCase& c : nodes) {
        Arguments a(c.args, CommsOptionNames());
        CommsOptions o;
        QString e;
        // && skips ReadCommsOptions when Arguments already failed, so both failure kinds meet the
        // same ok column.
        EXPECT_EQ(a.ok() && ReadCommsOptions(a, o, e), c.ok) << c.args.join(' ').toStdString();
        if (c.ok) {
            EXPECT_EQ(o.node, c.node) << c.args.join(' ').toStdString();
        }
    }
}
