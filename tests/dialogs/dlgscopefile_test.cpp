/*
 * Checks the open-scope file dialog, whose preview box shows the User Data info of the file chosen
 * in its list. writeScope builds a minimal scope file, userData produces that section's INI text
 * through IniText, and the fixture points the dialog's request at a fresh temporary folder. select
 * makes a path current in whichever file view is on show and reports whether the dialog signalled
 * that path. The tests retry select with waitFor, because the file system model fills its folder
 * in the background.
 */
#include "dialogs/dlgscopefile.h"
#include "files/chartrecorderdoc.h"
#include "platform/initext.h"

#include "qtprinters.h"
#include "waitfor.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A scope file as far as the preview reads it; `userData` is the "User Data" section
// text, or empty for a scope without one.
void writeScope(const QString& path, const QByteArray& userData)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Only the System section and whatever userData adds go inside the Settings CDATA; the
    // Addresses section stays empty.
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Scope>\n  <Settings>\n<![CDATA[\n"
               "[System]\r\nDecimalSeparator=.\r\n" +
               userData + "]]>\n  </Settings>\n  <Addresses>\n<![CDATA[\n]]>\n  </Addresses>\n</Scope>");
}

QByteArray userData(const QByteArray& info)
{
    IniText ini;
    // The length is written next to the Info value, counted in bytes of `info`.
    ini.writeInt(QStringLiteral("User Data"), QStringLiteral("Info Length"), info.size());
    ini.writeStruct(QStringLiteral("User Data"), QStringLiteral("Info"), info);
    return ini.text();
}

class ScopeFileDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Reset for each test with only the folder set, so the dialog opens in the temporary
        // folder.
        request = CChartRecorderDoc::OpenScopeRequest();
        request.folder = dir.path();
    }

    // The file list on show: the list and detail views share one place.
    static QAbstractItemView* fileList(const CDlgScopeFile& dialog)
    {
        // Both view names are tried, and the first one on show is returned.
        for (const char* name : {"listView", "treeView"})
            if (auto* view = dialog.findChild<QAbstractItemView*>(QLatin1String(name));
                view && view->isVisible())
                return view;
        return nullptr;
    }

    // Makes `path` the current entry of the file list, as a click on it does.
    static bool select(CDlgScopeFile& dialog, const QString& path)
    {
        QAbstractItemView* list = fileList(dialog);
        // Null when no view is showing yet or its model is not a file system model; the caller
        // then retries.
        auto* model = list ? qobject_cast<QFileSystemModel*>(list->model()) : nullptr;
        if (!model)
            return false;
        QSignalSpy changed(&dialog, &QFileDialog::currentChanged);
        list->setCurrentIndex(model->index(path));
        // True only when the last currentChanged carried this exact path, so a change to another
        // entry does not count.
        return !changed.isEmpty() && changed.last().at(0).toString() == path;
    }

    QTemporaryDir dir;
    UserPrompt::FileRequest request;
};

} // namespace

TEST_F(ScopeFileDialogTest, PreviewFollowsTheSelectedFile)
{
    const QString withInfo = dir.filePath("motor.sco");
    // CRLF and a UTF-8 micro sign in the info: the preview is expected to show LF and the decoded
    // character.
    writeScope(withInfo, userData("Rig 4\r\nfan drive, \xc2\xb5s trace"));
    const QString noUserData = dir.filePath("bare.sco");
    writeScope(noUserData, {});
    const QString longInfo = dir.filePath("long.sco");
    // Ten thousand bytes ending in 'z', so a preview cut short of the end would lose the last
    // letter.
    const QByteArray full = QByteArray(9999, 'a') + 'z';
    writeScope(longInfo, userData(full));
    const QString dat = dir.filePath("old.dat");
    writeScope(dat, userData("not a scope"));
    const QString folder = dir.filePath("x.sco");
    ASSERT_TRUE(QDir(dir.path()).mkdir("x.sco"));
    writeScope(folder + "/inner.sco", userData("inside"));

    CDlgScopeFile dialog(request);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Open Scope"));
    EXPECT_EQ(dialog.infoLabel()->text(), QStringLiteral("Scope Information:"));
    QPlainTextEdit* box = dialog.infoBox();
    EXPECT_TRUE(box->isReadOnly());
    EXPECT_TRUE(box->isVisible());

    struct Step
    {
        QString path;
        QString expected; // the box afterwards
    };
    const QString info = QString::fromUtf8("Rig 4\nfan drive, \xc2\xb5s trace");
    // Order matters: the .dat and folder steps come straight after the file with info, and the box
    // must still show that info.
    const Step steps[] = {
        {withInfo, info},        {dat, info}, // not a scope file: as it was
        {folder, info},                       // a folder, whatever its name: as it was
        {noUserData, QString()}, {longInfo, QString::fromLatin1(full)},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.path.toStdString());
        // The model may not list the entry yet, so selecting is retried until the dialog reports
        // the path.
        ASSERT_TRUE(testsupport::waitFor([&] { return select(dialog, s.path); }));
        EXPECT_EQ(box->toPlainText(), s.expected);
    }
}

TEST_F(ScopeFileDialogTest, InformationBoxKeepsItsWidthAndFollowsTheListHeight)
{
    CDlgScopeFile dialog(request);
    dialog.resize(800, 500);
    dialog.show();
    QPlainTextEdit* box = dialog.infoBox();
    // Taken once at the first size; every later size must leave the width unchanged.
    const int width = box->width();
    ASSERT_TRUE(testsupport::waitFor([&] { return fileList(dialog) != nullptr; }));
    for (const QSize size : {QSize(800, 500), QSize(1000, 700), QSize(700, 420)}) {
        SCOPED_TRACE(size.height());
        dialog.resize(size);
        QAbstractItemView* list = fileList(dialog);
        ASSERT_TRUE(testsupport::waitFor([&] {
            // The resize and the layout settle through events, so the size and both heights are
            // polled together.
            return dialog.size() == size && box->height() == list->height();
        })) << box->height()
            << " vs " << list->height();
        EXPECT_EQ(box->width(), width);
    }
}
