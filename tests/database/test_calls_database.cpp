// The calls database: creating the tables, filing calls, used space, deletions and copies.
#include <QFileInfo>
#include <QSignalSpy>
#include <functional>

#include "DatabaseFixture.h"
#include "TChannelTable.h"
#include "TFiledCallLog.h"
#include "TVolgaTable.h"
#include "TfmPelmorantDB.h"

namespace {

// OpenDb uses EXPECT rather than ASSERT because gtest's fatal assertions need a function returning
// void. A failed open is reported and the test goes on.
class CallsDatabaseTest : public DatabaseFixture {
protected:
    std::unique_ptr<TfmPelmorantDB> OpenDb() {
        auto db = std::make_unique<TfmPelmorantDB>(globals, settings);
        EXPECT_TRUE(db->OpenDatabase());
        return db;
    }
    // Makes a 60-second call on the test clock's day. TDateTime counts days, so 10:00:05 is
    // 36005/86400 of a day after midnight. The call is filed as 10:00:05 to 10:01:05 with a
    // duration of 00:01:00, and InOut 1 is filed as Outbound.
    Tchannel Call(int number, const QString& file) {
        Tchannel c;
        c.Number = number;
        TDateTime day = ToDateTime(QDateTime(clock.now.date(), QTime(0, 0)));
        c.StartTime = day + (10 * 3600 + 5) / 86400.0;
        c.StopTime = day + (10 * 3600 + 65) / 86400.0;
        c.InOut = 1;
        c.Dtmf = "9012345";
        c.CallerId = "555123";
        c.CallerName = "Ann Smith";
        c.FileName = file;
        return c;
    }
    std::string Field(TVolgaTable& t, const char* name) { return t.FieldByName(name).AsString(); }
};

}  // namespace

// A first open writes all four table files and a tree holding only Main. Opening again reads
// Main's id back rather than making a new Main.
TEST_F(CallsDatabaseTest, FirstStartCreatesTablesAndMainFolder) {
    auto db = OpenDb();
    for (const char* f : {"Calls.d", "Channels.d", "Alarms.d", "Tree.d"})
        EXPECT_TRUE(QFileInfo::exists(globals.AppDataDir + "/" + f)) << f;
    ASSERT_EQ(db->Tree.Count(), 1);
    EXPECT_EQ(db->Tree.NodeAt(0)->text(), "Main");
    EXPECT_EQ(db->MainFolderId.size(), 8);
    EXPECT_EQ(db->Calls().ForTests().Calls.FieldCount(), 26 + 2);  // two calculated fields
    EXPECT_EQ(db->tblChannels.Cursor()->FieldCount(), 10 + 28 + 16);
    QString mainId = db->MainFolderId;
    db.reset();
    auto again = OpenDb();
    EXPECT_EQ(again->MainFolderId, mainId);
    EXPECT_EQ(again->Tree.Count(), 1);
}

// Trimming the prefix 9 turns the dtmf 9012345 into 012345. The 1536-byte file is 1.5 KB, rounded
// to 2 and added to the used space. The caller name goes to Memo, and empty string fields such as
// st2 hold one blank.
TEST_F(CallsDatabaseTest, AddCallFieldByField) {
    settings.cbxPostByDate = false;
    settings.cbxTrimDigits = true;
    settings.edtTrimDigits = "9";
    WriteRecording("1_20261209_100005.wav", 1536);
    auto db = OpenDb();
    db->Calls().AddCall(Call(1, "1_20261209_100005.wav"));
    TVolgaTable& t = db->Calls().ForTests().Calls;
    t.SetFiltered(false);
    ASSERT_EQ(t.RecordCount(), 1);
    t.First();
    EXPECT_EQ(Field(t, "callID").size(), 8u);
    EXPECT_EQ(t.FieldByName("Channel").AsInteger(), 1);
    EXPECT_EQ(Field(t, "FolderId"), db->MainFolderId.toStdString());
    EXPECT_EQ(Field(t, "Date"), "2026-12-09");
    EXPECT_EQ(Field(t, "startTime"), "10:00:05");
    EXPECT_EQ(Field(t, "stopTime"), "10:01:05");
    EXPECT_EQ(t.FieldByName("duration").DisplayText(), "00:01:00");
    EXPECT_EQ(Field(t, "callDir"), "Outbound");
    EXPECT_EQ(Field(t, "dtmf"), "012345");
    EXPECT_EQ(Field(t, "callerID"), "555123");
    EXPECT_EQ(Field(t, "Memo"), "Ann Smith");
    EXPECT_EQ(Field(t, "mediumLabel"), "Main storage medium");
    EXPECT_EQ(t.FieldByName("mediumType").AsInteger(), 0);
    EXPECT_EQ(Field(t, "fileName"), "1_20261209_100005.wav");
    EXPECT_EQ(t.FieldByName("fileSize").AsInteger(), 2);
    EXPECT_FALSE(t.FieldByName("bool3").AsBoolean());
    EXPECT_EQ(Field(t, "st2"), " ");
    EXPECT_EQ(t.FieldByName("real4").AsFloat(), 0.0);
    EXPECT_EQ(globals.UsedSpaceKb.load(), 2);
    // Written to the file at once.
    TVolgaDatabase other;
    other.SetDatabasePath(globals.AppDataDir.toStdString());
    TVolgaTable check(&other);
    check.SetTableName("Calls.d");
    check.Open();
    EXPECT_EQ(check.RecordCount(), 1);
}

TEST_F(CallsDatabaseTest, CallerCodesTrimmingMemoAndSmdr) {
    settings.cbxPostByDate = false;
    settings.cbxTrimDigits = true;
    settings.edtTrimDigits = "90";
    auto db = OpenDb();
    TVolgaTable& t = db->Calls().ForTests().Calls;
    // add files the call, shows all rows and steps to the last, so Field reads the call just
    // added.
    auto add = [&](Tchannel c) {
        db->Calls().AddCall(c);
        t.SetFiltered(false);
        t.Last();
    };
    WriteRecording("a.wav", 10);
    Tchannel c = Call(0, "a.wav");
    c.Dtmf = "90";  // equal to the prefix: empty
    c.CallerId = "P";
    add(c);
    EXPECT_EQ(Field(t, "dtmf"), "");
    EXPECT_EQ(Field(t, "callerID"), "PRIVATE NUMBER");
    c.Dtmf = "1290";  // the prefix later in the digits stays
    c.CallerId = "O";
    add(c);
    EXPECT_EQ(Field(t, "dtmf"), "1290");
    EXPECT_EQ(Field(t, "callerID"), "LONG DISTANCE");
    // PX is not one of the one-letter codes, so it is kept as given; with no caller name, Memo
    // holds one blank.
    c.CallerId = "PX";
    c.CallerName = "";
    add(c);
    EXPECT_EQ(Field(t, "callerID"), "PX");
    EXPECT_EQ(Field(t, "Memo"), " ");
    // With caller names not saved, Memo stays blank even though Bob is given.
    settings.cbxSaveCallerName = false;
    c.CallerName = "Bob";
    add(c);
    EXPECT_EQ(Field(t, "Memo"), " ");
    settings.cbxRecordCalls = 3;  // SMDR: no file is read
    c.FileName = "does-not-exist.wav";
    add(c);
    EXPECT_EQ(Field(t, "fileName"), "SMDR");
    EXPECT_EQ(t.FieldByName("fileSize").AsInteger(), 0);
    // Unlike the unreadable recording below, the absent SMDR file raises no message and no soft
    // error.
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_TRUE(globals.SoftErrorText().isEmpty());
}

// Sizes are bytes over 1024, rounded half to even: 1536 is 1.5 giving 2, 2560 is 2.5 giving 2,
// 3584 is 3.5 giving 4, and 511 and 513 fall on either side of 0.5.
TEST_F(CallsDatabaseTest, FileSizeRounding) {
    EXPECT_EQ(TfmPelmorantDB::RoundFileSizeKb(1536), 2);
    EXPECT_EQ(TfmPelmorantDB::RoundFileSizeKb(2560), 2);  // halves to even
    EXPECT_EQ(TfmPelmorantDB::RoundFileSizeKb(3584), 4);
    EXPECT_EQ(TfmPelmorantDB::RoundFileSizeKb(511), 0);
    EXPECT_EQ(TfmPelmorantDB::RoundFileSizeKb(513), 1);
    EXPECT_EQ(TfmPelmorantDB::RoundFileSizeKb(0), 0);
}

// missing.wav is never written, yet the call is still filed with size 0. The soft error text and
// the log line name the failed step, and channel 1 gets both a software error and an operationLost
// signal.
TEST_F(CallsDatabaseTest, UnreadableRecordingStillFiledAndChannelLeavesOperation) {
    settings.cbxPostByDate = false;
    auto db = OpenDb();
    QSignalSpy lost(&db->Calls(), &TCallsStore::operationLost);
    int alarms = 0;
    QObject::connect(&db->Calls(), &TCallsStore::softwareError, [&](int channel) {
        EXPECT_EQ(channel, 1);
        ++alarms;
    });
    db->Calls().AddCall(Call(1, "missing.wav"));
    db->Calls().ForTests().Calls.SetFiltered(false);
    ASSERT_EQ(db->Calls().ForTests().Calls.RecordCount(), 1);
    EXPECT_EQ(db->Calls().ForTests().Calls.FieldByName("fileSize").AsInteger(), 0);
    EXPECT_EQ(globals.SoftErrorText(), "round(fileSizeByName");
    EXPECT_TRUE(log.Lines().last().endsWith("(round(fileSizeByName)"));
    EXPECT_EQ(alarms, 1);
    ASSERT_EQ(lost.count(), 1);
    EXPECT_EQ(lost.at(0).at(0).toInt(), 1);
}

// Filing by date is left on, so the first call makes the year, month and date folders under Main.
TEST_F(CallsDatabaseTest, PerDateFilingCreatesOnlyWhatIsMissing) {
    auto db = OpenDb();
    TFiledCallLog filed(*db);
    WriteRecording("a.wav", 100);
    db->Calls().AddCall(Call(0, "a.wav"));
    EXPECT_TRUE(log.Lines().last().endsWith("(Filed in 2026/December 2026/2026-12-09)"));
    // Main > 2026 > December 2026 > 2026-12-09
    ASSERT_EQ(db->Tree.Count(), 4);
    QStandardItem* date = db->Tree.NodeAt(3);
    EXPECT_EQ(TFolderTree::Level(date), 3);
    EXPECT_EQ(date->text(), "2026-12-09");
    // DateInUse keeps the date folder, and filing again on the same day adds nothing.
    EXPECT_EQ(db->DateInUse.FolderId, TFolderTree::FolderId(date));
    EXPECT_EQ(db->tblTree.RecordCount(), 4);  // stored at once
    // Same day again: nothing new.
    db->Calls().AddCall(Call(0, "a.wav"));
    EXPECT_EQ(db->Tree.Count(), 4);
    // Next day: only the date folder, as the last child of the month folder.
    clock.now = clock.now.addDays(1);
    db->Calls().AddCall(Call(0, "a.wav"));
    ASSERT_EQ(db->Tree.Count(), 5);
    EXPECT_EQ(db->Tree.NodeAt(4)->text(), "2026-12-10");
    // The next day finds the month folder and adds only 2026-12-10, as its last child at index 4.
    EXPECT_EQ(db->Tree.NodeAt(4)->parent(), db->Tree.NodeAt(2));
    // A year folder written with blanks is still that year; the user's own folders after it
    // get no date folders.
    clock.now = QDateTime(QDate(2027, 1, 2), QTime(9, 0));
    QStandardItem* main = db->Tree.NodeAt(0);
    db->Tree.AddChild(main, " 2027 ", "Y27");
    db->Tree.AddChild(main, "Customers", "CUST");
    db->Calls().AddCall(Call(0, "a.wav"));
    QStandardItem* y27 = nullptr;
    for (QStandardItem* n : db->Tree.Nodes())
        if (TFolderTree::FolderId(n) == "Y27") y27 = n;
    ASSERT_NE(y27, nullptr);
    // Y27 gets one month folder holding the date 2027-01-02; no second year folder is made.
    ASSERT_EQ(y27->rowCount(), 1);
    EXPECT_EQ(y27->child(0)->child(0)->text(), "2027-01-02");
    for (QStandardItem* n : db->Tree.Nodes())
        if (TFolderTree::FolderId(n) == "CUST") {
            EXPECT_EQ(n->rowCount(), 0);
        }
}

TEST_F(CallsDatabaseTest, DeletingRemovesRecordingAndLowersUsedSpace) {
    settings.cbxPostByDate = false;
    auto db = OpenDb();
    WriteRecording("keep.wav", 4096);
    WriteRecording("gone.wav", 2048);
    db->Calls().AddCall(Call(0, "keep.wav"));
    db->Calls().AddCall(Call(0, "gone.wav"));
    // 4096 and 2048 bytes are 4 and 2 KB, 6 in all. Deleting keep.wav removes its file and takes
    // its 4 KB off.
    EXPECT_EQ(globals.UsedSpaceKb.load(), 6);
    TVolgaTable& t = db->Calls().ForTests().Calls;
    t.SetFiltered(false);
    ASSERT_TRUE(t.Locate("fileName", TVolgaValue("keep.wav")));
    t.Delete();
    EXPECT_FALSE(QFileInfo::exists(settings.edtFolder + "keep.wav"));
    EXPECT_EQ(globals.UsedSpaceKb.load(), 2);
    // A missing file: the record goes all the same, the used space still drops.
    QFile::remove(settings.edtFolder + "gone.wav");
    t.First();
    t.Delete();
    EXPECT_EQ(t.RecordCount(), 0);
    EXPECT_EQ(globals.UsedSpaceKb.load(), 0);
}

TEST_F(CallsDatabaseTest, HostileFileNameIsNeverFollowed) {
    settings.cbxPostByDate = false;
    auto db = OpenDb();
    QFile outside(dir.path() + "/precious.txt");
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("keep me");
    outside.close();
    TVolgaTable& t = db->Calls().ForTests().Calls;
    // The record goes straight into the table with a name that climbs out of the recordings
    // folder. Deleting it leaves the outside file in place and logs the name.
    t.Append();
    t.FieldByName("callID").SetAsString("EVIL0001");
    t.FieldByName("fileName").SetAsString("../precious.txt");
    t.FieldByName("fileSize").SetAsInteger(3);
    t.Post();
    t.SetFiltered(false);
    ASSERT_TRUE(t.Locate("callID", TVolgaValue("EVIL0001")));
    t.Delete();
    EXPECT_TRUE(QFileInfo::exists(dir.path() + "/precious.txt"));
    EXPECT_TRUE(log.Lines().last().contains("unsafe file name ../precious.txt"));
    // RecordingPath gives an empty string for a name holding .. or a slash, and otherwise gives
    // the name inside edtFolder.
    EXPECT_EQ(db->RecordingPath("../x.wav"), QString());
    EXPECT_EQ(db->RecordingPath("a/b.wav"), QString());
    EXPECT_EQ(db->RecordingPath("0_20261209_101112.wav"),
              settings.edtFolder + "0_20261209_101112.wav");
}

TEST_F(CallsDatabaseTest, SumUsedSpaceCountsMainMediumOnly) {
    settings.cbxPostByDate = false;
    auto db = OpenDb();
    WriteRecording("a.wav", 10240);
    db->Calls().AddCall(Call(0, "a.wav"));
    // Two 10240-byte calls of 10 KB each. Once the first is labelled Backup 1, the sum counts only
    // the call left on the main medium: 10.
    db->Calls().AddCall(Call(0, "a.wav"));
    TVolgaTable& t = db->Calls().ForTests().Calls;
    t.SetFiltered(false);
    t.First();
    t.Edit();
    t.FieldByName("mediumLabel").SetAsString("Backup 1");
    t.Post();
    EXPECT_EQ(db->Calls().SumUsedSpace(), 10);
}

TEST_F(CallsDatabaseTest, BackupCopiesTheTableFiles) {
    auto db = OpenDb();
    db->BackupDatabaseFiles();
    // The four table files are copied into backupDB; Filtered.d is not among them.
    for (const char* f : {"Channels.d", "Calls.d", "Alarms.d", "Tree.d"})
        EXPECT_TRUE(QFileInfo::exists(globals.AppDataDir + "/backupDB/" + f)) << f;
    EXPECT_FALSE(QFileInfo::exists(globals.AppDataDir + "/backupDB/Filtered.d"));
}

// A tree table that cannot be read is kept aside with the engine's reason, and a tree with Main
// takes its place (the program tells the user once, after the calls are recovered).
TEST_F(CallsDatabaseTest, CorruptTreeTableIsKeptAsideAndReplaced) {
    { auto db = OpenDb(); }
    // Tree.d is overwritten after a normal open has made all the tables.
    QFile f(globals.AppDataDir + "/Tree.d");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("garbage");
    f.close();
    TfmPelmorantDB db(globals, settings);
    ASSERT_TRUE(db.OpenDatabase());
    // The open still succeeds. One salvage entry holds the engine's reason and the path where the
    // unreadable file is kept with its bytes unchanged, and a new tree table with Main is active.
    ASSERT_EQ(db.Salvaged.size(), 1);
    EXPECT_TRUE(db.Salvaged.first().Reason.contains("Buffer structure corruption!"));
    QFile kept(db.Salvaged.first().KeptAs);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "garbage");
    EXPECT_TRUE(db.tblTree.Active());
    EXPECT_EQ(db.Tree.NodeAt(0)->text(), "Main");
    EXPECT_TRUE(db.SalvageReport(0).join('\n').contains(db.Salvaged.first().KeptAs));
}

TEST_F(CallsDatabaseTest, SearchQueryShowsFolderAndDeletesRecordingOnly) {
    auto db = OpenDb();
    WriteRecording("s.wav", 2048);
    // Filing by date is left on, so the search's Folder column holds the date folder's text.
    db->Calls().AddCall(Call(0, "s.wav"));
    TVolgaQuery& q = db->Calls().ForTests().Search;
    q.SetSQL("SELECT * FROM calls WHERE calls.channel = 0");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("duration").AsString(), "00:01:00");
    EXPECT_EQ(q.FieldByName("callDir").AsString(), "Outbound");
    EXPECT_EQ(q.FieldByName("Folder").AsString(), "2026-12-09");  // per-date folder's text
    int used = globals.UsedSpaceKb.load();
    q.Delete();
    EXPECT_FALSE(QFileInfo::exists(settings.edtFolder + "s.wav"));
    EXPECT_EQ(globals.UsedSpaceKb.load(), used);  // the search does not change the used space
    // The record leaves Calls.d once the search's changes are saved, and the Calls table is then
    // reopened to read that back.
    q.SaveChanges();
    db->Calls()
        .ForTests()
        .Calls.Close();  // reopened, as the browsing layer does after a search change
    db->Calls().ForTests().Calls.Open();
    db->Calls().ForTests().Calls.SetFiltered(false);
    EXPECT_EQ(db->Calls().ForTests().Calls.RecordCount(), 0);
}

// Every change of the calls is framed by the signal pair of the rows it rebuilds, balanced also
// when the engine refuses it: a grid model left suspended would show no rows.
TEST_F(CallsDatabaseTest, EveryChangeFramesTheRowsItRebuilds) {
    settings.cbxPostByDate = false;
    auto db = OpenDb();
    TCallsStore& calls = db->Calls();
    // Four 2 KB calls are filed in Main and Main is shown, so the cases below have rows 0 and 1 to
    // act on.
    for (const char* f : {"a.wav", "b.wav", "c.wav", "d.wav"}) {
        WriteRecording(f, 2048);
        calls.AddCall(Call(0, f));
    }
    calls.ShowFolder(db->MainFolderId);
    QSignalSpy callsAbout(&calls, &TCallsStore::callsAboutToChange);
    QSignalSpy callsDone(&calls, &TCallsStore::callsChanged);
    QSignalSpy searchAbout(&calls, &TCallsStore::searchAboutToChange);
    QSignalSpy searchDone(&calls, &TCallsStore::searchChanged);
    using R = TCallsStore::Rows;
    // Each case names an action, runs it and says which of the two row sets it must rebuild. After
    // each case, every about-to-change signal must be matched by a changed one.
    const struct {
        const char* Name;
        std::function<void()> Run;
        bool Calls, Search;  // which rows are rebuilt
    } cases[] = {
        {"file", [&] { calls.AddCall(Call(1, "a.wav")); }, true, false},
        {"folder", [&] { calls.ShowFolder(db->MainFolderId); }, true, false},
        {"memo",
         [&] {
             EXPECT_EQ(calls.SetMemo(R::Calls, {0, 1}, "m"), "");
         },
         true, true},
        {"move", [&] { EXPECT_EQ(calls.MoveCalls(R::Calls, {0}, "OTHER001"), ""); }, true, true},
        {"search", [&] { EXPECT_EQ(calls.Search("SELECT * FROM calls"), ""); }, false, true},
        {"delete found", [&] { EXPECT_EQ(calls.DeleteCalls(R::Search, {0}), ""); }, true, true},
        {"refused search", [&] { EXPECT_NE(calls.Search("SELECT nosuch FROM calls"), ""); }, false,
         true},
        {"close search", [&] { EXPECT_EQ(calls.CloseSearch(), ""); }, false, true},
        {"media", [&] { calls.ResetMediumLabels(); }, true, false},
        {"folder's calls", [&] { calls.DeleteFolderCalls(db->MainFolderId); }, true, false},
    };
    // The cases run in order on shared state: delete found acts on row 0 of the search opened by
    // the case before it, and the refused search must still send its balanced pair.
    for (const auto& c : cases) {
        for (QSignalSpy* spy : {&callsAbout, &callsDone, &searchAbout, &searchDone}) spy->clear();
        c.Run();
        EXPECT_EQ(callsAbout.count(), callsDone.count()) << c.Name;
        EXPECT_EQ(searchAbout.count(), searchDone.count()) << c.Name;
        EXPECT_EQ(callsAbout.count() > 0, c.Calls) << c.Name;
        EXPECT_EQ(searchAbout.count() > 0, c.Search) << c.Name;
    }
    EXPECT_EQ(calls.ShownCalls().RecordCount(), 0);  // the folder's calls went with it
}
