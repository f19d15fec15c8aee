#include "components/commsserver/sim/simmodeltable.h"
#include "paramdb/paramdatabase.h"
#include "platform/clock.h"

#include <QDir>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const QString kFolder = QStringLiteral(VARNESK_PARAMDB_SOURCE_DIR);

QString fileOfRow(int row)
{
    QStandardItemModel tree;
    ParamDatabase db(tree);
    db.setFolder(kFolder);
    db.setModelRow(row);
    db.LoadMenuList();
    return QDir(kFolder).filePath(db.fileName());
}

// What the browser offers for a model can be read from the simulated drives, and the
// values stay within the range the file gives.
TEST(SimModelTable, EveryOfferedDriveMenuParameterAnswers)
{
    ManualClock clock;
    SimDrives drives(clock);
    drives.setParameterTable(SimTableFromDatabase(fileOfRow(5)));

    QStandardItemModel tree;
    ParamDatabase db(tree);
    db.setFolder(kFolder);
    db.setModelRow(5);
    db.setFilter(QStringLiteral("RFC-A"));
    db.LoadMenuList();
    int checked = 0;
    for (int i = 0; i < db.root()->rowCount(); ++i) {
        QStandardItem* menu = db.root()->child(i);
        const int number = ParamNumber::MenuNumberOfItem(menu->text());
        if (DriveModels::SlotSetup(5, number) || (number != 1 && number != 5 && number != 18))
            continue;
        db.OpenItem(menu);
        for (int k = 0; k < menu->rowCount(); ++k) {
            ParamAddress address;
            const auto reading = ParamNumber::ReadLabel(LabelStyle::Current, menu->child(k)->text());
            ASSERT_TRUE(ParamNumber::Parse(reading.parameterText, true, address));
            for (double t : {0.0, 1234.0, 7777.0}) {
                clock.setMs(t);
                SimDrives::Value value;
                ASSERT_EQ(drives.read(1, address.menu, address.parameter, value), 0)
                    << reading.parameterText.toStdString();
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 250);

    // Output frequency (#05.001) moves within -550..550 Hz with two decimals.
    for (double t = 0; t < 8000; t += 250) {
        clock.setMs(t);
        SimDrives::Value value;
        ASSERT_EQ(drives.read(2, 5, 1, value), 0);
        EXPECT_EQ(value.decimals, 2);
        EXPECT_LE(std::abs(value.raw), 55000);
    }
    // The built-in rows keep their behaviour; unknown parameters still give -151.
    SimDrives::Value value;
    clock.setMs(0);
    ASSERT_EQ(drives.read(1, 11, 29, value), 0);
    EXPECT_EQ(value.raw, 10203);
    EXPECT_EQ(drives.read(1, 99, 999, value), -151);
    EXPECT_EQ(drives.read(1, 15, 1, value), -151); // option-module menus are not simulated
}

TEST(SimModelTable, UnreadableFileGivesTheBuiltInTable)
{
    EXPECT_EQ(SimTableFromDatabase(QStringLiteral("/nonexistent/x.xml")).size(),
              SimDrives::builtInTable().size());
    EXPECT_EQ(SimTableForModel(kFolder, QStringLiteral("No_Such_Model")).size(),
              SimDrives::builtInTable().size());
    // The model is found by its stem, as the dialogs find it.
    EXPECT_EQ(SimTableForModel(kFolder, QStringLiteral("halvern_d4")).size(),
              SimTableFromDatabase(fileOfRow(5)).size());
}

} // namespace
