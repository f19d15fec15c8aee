#include "paramdb/paramdatabase.h"

#include <QStandardItemModel>

#include <benchmark/benchmark.h>

// Building the menu list and opening the largest menu of the full current-generation model:
// each is one read of the whole file, and must feel immediate when a tree item opens.
namespace {

const QString kFolder = QStringLiteral(VARNESK_PARAMDB_SOURCE_DIR);
constexpr int kFullModelRow = 5;

// The menu of the full model with the most parameters, found once.
int largestMenu()
{
    static const int menu = [] {
        QStandardItemModel tree;
        ParamDatabase db(tree);
        db.setFolder(kFolder);
        db.setModelRow(kFullModelRow);
        db.LoadMenuList();
        int best = 0, bestCount = -1;
        for (int i = 0; i < db.root()->rowCount(); ++i) {
            QStandardItem* item = db.root()->child(i);
            db.OpenItem(item);
            if (item->rowCount() > bestCount) {
                bestCount = item->rowCount();
                best = i;
            }
        }
        return best;
    }();
    return menu;
}

void BM_LoadMenuList(benchmark::State& state)
{
    QStandardItemModel tree;
    ParamDatabase db(tree);
    db.setFolder(kFolder);
    db.setModelRow(kFullModelRow);
    for (auto _ : state) {
        db.LoadMenuList();
        benchmark::DoNotOptimize(db.root()->rowCount());
    }
    state.counters["menus"] = db.root()->rowCount();
}
BENCHMARK(BM_LoadMenuList)->Unit(benchmark::kMillisecond);

void BM_ExpandLargestMenu(benchmark::State& state)
{
    QStandardItemModel tree;
    ParamDatabase db(tree);
    db.setFolder(kFolder);
    db.setModelRow(kFullModelRow);
    const int index = largestMenu();
    db.LoadMenuList();
    QStandardItem* item = db.root()->child(index);
    for (auto _ : state) {
        db.OpenItem(item);
        benchmark::DoNotOptimize(item->rowCount());
    }
    state.counters["parameters"] = item->rowCount();
    state.SetLabel(item->text().toStdString());
}
BENCHMARK(BM_ExpandLargestMenu)->Unit(benchmark::kMillisecond);

// For comparison in the same run: reading the file alone, without filling a tree.
void BM_ParseFileOnly(benchmark::State& state)
{
    const QString path =
        kFolder + u'/' + DriveDatabase::fileForModel(kFolder, DriveModels::model(kFullModelRow).stem);
    for (auto _ : state)
        benchmark::DoNotOptimize(DriveDatabase::read(path).ok());
}
BENCHMARK(BM_ParseFileOnly)->Unit(benchmark::kMillisecond);

} // namespace
