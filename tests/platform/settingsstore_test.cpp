/*
 * Checks the settings store inside the isolated configuration folder the test main sets up. Typed
 * reads fall back to their defaults, and values one store writes and syncs are seen by a second
 * store. Hidden-dialog flags round-trip through their own group, and the recent-file list stays
 * bounded, newest first and free of duplicates.
 */
#include "platform/settingsstore.h"

#include <QDir>

#include "qtprinters.h"

#include <gtest/gtest.h>

TEST(SettingsStore, KeepsTypedValuesWithDefaultsInTheIsolatedConfigFolder)
{
    SettingsStore store;
    // The file must lie under the XDG_CONFIG_HOME that isolateFolders() pointed at a temporary
    // folder, so no test reads or writes the user's real configuration.
    EXPECT_TRUE(store.fileName().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
    EXPECT_TRUE(store.fileName().endsWith("Dornwick/Varnesk.conf"));

    EXPECT_EQ(store.readInt("Settings", "OpenMaximized", 1), 1);
    EXPECT_EQ(store.readString("Settings", "Missing", "dflt"), "dflt");
    store.writeInt("Settings", "Theme", 2);
    // The value holds a slash and an equals sign; the read through the second store expects it
    // back unchanged.
    store.writeString("Settings", "Name", "a/b=c");
    // sync() writes to disk before the second store is made, so that store reads the values from
    // the file.
    store.sync();

    SettingsStore other;
    EXPECT_EQ(other.readInt("Settings", "Theme", 0), 2);
    EXPECT_EQ(other.readString("Settings", "Name"), "a/b=c");
    EXPECT_TRUE(other.contains("Settings", "Theme"));
    other.remove("Settings", "Theme");
    EXPECT_EQ(other.readInt("Settings", "Theme", 0), 0);
}

TEST(SettingsStore, HiddenDialogFlags)
{
    SettingsStore store;
    EXPECT_FALSE(store.isDialogHidden(160));
    store.setDialogHidden(160, true);
    EXPECT_TRUE(store.isDialogHidden(160));
    // The flag is stored as the integer 1 under the key Dlg_ plus the id in group HideDialogs, so
    // the plain int accessor can read it.
    EXPECT_EQ(store.readInt("HideDialogs", "Dlg_160", 0), 1);
    store.setDialogHidden(160, false);
    EXPECT_FALSE(store.isDialogHidden(160));
}

TEST(SettingsStore, RecentFilesKeepNineNewestFirstWithoutDuplicates)
{
    SettingsStore store;
    // Eleven adds keep only the nine newest, /s/11 down to /s/3. Adding /s/5 again moves it to the
    // front instead of adding a second entry, so /s/3 stays last.
    for (int i = 1; i <= 11; ++i)
        store.addRecentFile(QStringLiteral("/s/%1.sco").arg(i));
    store.addRecentFile("/s/5.sco");
    const QStringList files = store.recentFiles();
    ASSERT_EQ(files.size(), 9);
    EXPECT_EQ(files.first(), "/s/5.sco");
    EXPECT_EQ(files[1], "/s/11.sco");
    EXPECT_EQ(files.last(), "/s/3.sco");
    EXPECT_EQ(files.count("/s/5.sco"), 1);
    store.removeRecentFile("/s/11.sco");
    EXPECT_EQ(store.recentFiles().size(), 8);
}
