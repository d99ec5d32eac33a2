// The calls database's window: the progress box while a large table's used space is summed,
// and the window's place kept in the settings.
#include <QProgressDialog>
#include <QSignalSpy>

#include "DatabaseFixture.h"
#include "DatabaseTexts.h"
#include "TIniFile.h"
#include "TfmCallsDbWindow.h"
#include "TfmPelmorantDB.h"

// Tests that summing the used space of a 1100-row Calls table reports progress at 512 and 1024
// rows, then sends -1 to end, and that the window shows a progress box meanwhile and drops it
// after. A freshly opened empty table sums to zero without any progress signal. A second test
// checks that the calls database window takes a default place, writes its geometry to the
// fmCallsdb section of the settings file when destroyed, and restores it on the next open.
TEST_F(DatabaseFixture, UsedSpaceOfALargeTableReportsProgressAndTheBoxCloses) {
    TfmPelmorantDB db(globals, settings);
    ASSERT_TRUE(db.OpenDatabase());
    // Every tenth row, 110 of 1100, goes to a backup medium. That leaves 990 rows of size 2 on the
    // main medium, so the expected sum is 1980.
    for (int i = 0; i < 1100; ++i) {
        db.Calls().ForTests().Calls.Append();
        db.Calls().ForTests().Calls.FieldByName("callID").SetAsString("id" + std::to_string(i));
        db.Calls()
            .ForTests()
            .Calls.FieldByName("mediumLabel")
            .SetAsString(i % 10 == 0 ? "Backup 1" : DatabaseTexts::kMainStorageMedium);
        db.Calls().ForTests().Calls.FieldByName("fileSize").SetAsInteger(2);
        db.Calls().ForTests().Calls.Post();
    }
    db.Calls().ForTests().Calls.SaveChanges();

    TfmCallsDbWindow window(db, globals.SettingsIni);
    QSignalSpy progress(&db.Calls(), &TCallsStore::usedSpaceProgress);
    bool boxShown = false;
    // This runs inside SumUsedSpace, so it records whether the window had a box open while a
    // non-negative position was reported.
    QObject::connect(&db.Calls(), &TCallsStore::usedSpaceProgress, &window, [&](int position, int) {
        if (position >= 0 && window.ProgressBox()) boxShown = true;
    });
    // Only the recordings on the main medium count.
    EXPECT_EQ(db.Calls().SumUsedSpace(), 990 * 2);
    ASSERT_EQ(progress.count(), 3);
    EXPECT_EQ(progress[0], (QVariantList{512, 1100}));
    EXPECT_EQ(progress[1], (QVariantList{1024, 1100}));
    // A position of -1 marks the end of the sum, and by then the window must have removed its box.
    EXPECT_EQ(progress[2], (QVariantList{-1, 1100}));
    EXPECT_TRUE(boxShown);
    EXPECT_EQ(window.ProgressBox(), nullptr);

    // A small table sums without a box.
    progress.clear();
    TfmPelmorantDB small(globals, settings);
    // Changing the data directory before OpenDatabase gives the second database its own Calls
    // table, which starts empty.
    globals.AppDataDir = dir.path() + "/other";
    QDir().mkpath(globals.AppDataDir);
    ASSERT_TRUE(small.OpenDatabase());
    EXPECT_EQ(small.Calls().SumUsedSpace(), 0);
    EXPECT_EQ(progress.count(), 0);
}

TEST_F(DatabaseFixture, CallsDbWindowKeepsItsPlace) {
    TfmPelmorantDB db(globals, settings);
    {
        TfmCallsDbWindow window(db, globals.SettingsIni);
        EXPECT_EQ(window.windowTitle(), "Calls database");
        // With nothing saved yet, the window opens at 200,120 with a size of 400x300.
        EXPECT_EQ(window.geometry(), QRect(200, 120, 400, 300));
        window.setGeometry(30, 40, 500, 350);
    }
    TIniFile ini(globals.SettingsIni.FileName());
    EXPECT_EQ(ini.ReadInteger("fmCallsdb", "Left", 0), 30);
    EXPECT_EQ(ini.ReadInteger("fmCallsdb", "Top", 0), 40);
    EXPECT_EQ(ini.ReadInteger("fmCallsdb", "Width", 0), 500);
    EXPECT_EQ(ini.ReadInteger("fmCallsdb", "Height", 0), 350);
    TfmCallsDbWindow again(db, globals.SettingsIni);
    EXPECT_EQ(again.geometry(), QRect(30, 40, 500, 350));
}
