#include "paramdb/drivemodels.h"
#include "paramdb/paramdatabase.h"

#include <QDir>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <set>

// The database files we ship, read from the source tree so the test does not depend on
// how the data folder is assembled.
namespace {

QStringList childTexts(const QStandardItem* item)
{
    QStringList texts;
    for (int i = 0; i < item->rowCount(); ++i)
        texts << item->child(i)->text();
    return texts;
}

class Shipped : public ::testing::Test
{
protected:
    void open(int row, const QString& filter)
    {
        db.setFolder(QStringLiteral(VARNESK_PARAMDB_SOURCE_DIR));
        db.setModelRow(row);
        db.setFilter(filter);
        db.LoadMenuList();
    }

    QStandardItemModel tree;
    ParamDatabase db{tree};
};

// Every row with a shipped file: every listed menu opens to something, and every module a
// slot-setup menu offers is in the file (its id must equal the list's text).
class ShippedRow : public Shipped, public ::testing::WithParamInterface<int>
{
};

TEST_P(ShippedRow, EveryMenuAndOfferedModuleOpens)
{
    const int row = GetParam();
    {
        // The last mode: the first one is read by the other tests.
        {
            open(row, DriveModels::model(row).modes.back().filter);
            ASSERT_FALSE(db.version().isEmpty()) << row;
            QStandardItem* root = db.root();
            ASSERT_GT(root->rowCount(), 3) << row;
            for (int i = 0; i < root->rowCount(); ++i) {
                QStandardItem* menu = root->child(i);
                const QString label = menu->text();
                EXPECT_FALSE(label.startsWith(QLatin1String("menu AA "))) << row;
                const int menuNumber = ParamNumber::MenuNumberOfItem(label);
                // The full model's plain menus are all opened by the size test below.
                if (row == 5 && !DriveModels::SlotSetup(row, menuNumber))
                    continue;
                db.OpenItem(menu);
                if (menu->rowCount() == 0)
                    continue; // an empty set-up menu of a slot the model does not list
                EXPECT_NE(menu->child(0)->text(), QStringLiteral("Child"))
                    << row << " " << label.toStdString();
                if (!DriveModels::SlotSetup(row, menuNumber))
                    continue;
                for (int k = 0; k < menu->rowCount(); ++k) {
                    QStandardItem* module = menu->child(k);
                    db.OpenItem(module);
                    EXPECT_GT(module->rowCount(), 0) << row << " " << module->text().toStdString();
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, ShippedRow, ::testing::Values(0, 5, 18, 19, 22, 23, 26, 30, 31, 33));

TEST_F(Shipped, FullModelHasRealisticSizeAndModeDependentMenus)
{
    open(5, QStringLiteral("Open-Loop"));
    QStandardItem* root = db.root();
    EXPECT_GE(root->rowCount(), 20);
    int parameters = 0;
    for (int i = 0; i < root->rowCount(); ++i) {
        db.OpenItem(root->child(i));
        if (!root->child(i)->text().startsWith(QLatin1String("menu 15")))
            parameters += root->child(i)->rowCount();
    }
    EXPECT_GT(parameters, 2000);
    EXPECT_EQ(root->child(3)->text(),
              QStringLiteral("menu 03 - Frequency Slaving, Speed Feedback and Speed Control"));
    EXPECT_EQ(root->child(15)->text(), QStringLiteral("menu 15 - Slot 15 setup"));
    db.OpenItem(root->child(5));
    EXPECT_EQ(root->child(5)->child(0)->text(), QStringLiteral("#05.001 - Output Frequency"));
    EXPECT_EQ(db.Select(root->child(5)->child(0)->text()).units, QStringLiteral("Hz"));
    EXPECT_EQ(db.Select(QStringLiteral("#05.007 - Stator Resistance")).units, QStringLiteral("Ohms"));

    open(5, QStringLiteral("RFC-A"));
    root = db.root();
    EXPECT_EQ(root->child(3)->text(), QStringLiteral("menu 03 - Speed Feedback and Speed Control"));
    db.OpenItem(root->child(5));
    EXPECT_EQ(root->child(5)->child(0)->text(), QStringLiteral("#05.001 - Output Speed"));
    EXPECT_EQ(db.Select(root->child(5)->child(0)->text()).units, QStringLiteral("rpm"));
}

TEST_F(Shipped, LetterModelListsTwoLetterMenusLast)
{
    open(22, QStringLiteral("Open-Loop"));
    const QStringList labels = childTexts(db.root());
    ASSERT_GE(labels.size(), 3);
    EXPECT_EQ(labels.mid(labels.size() - 2),
              (QStringList{"menu AB - Application", "menu AC - Application Extension"}));
    EXPECT_TRUE(labels.contains(QStringLiteral("menu P - Slot 15 setup")));
    EXPECT_FALSE(labels.contains(QStringLiteral("menu AA - Factory")));
}

} // namespace
