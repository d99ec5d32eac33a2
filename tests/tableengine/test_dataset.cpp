// Dataset life cycle over real table files: opening, editing, filtering, locating, clones,
// saving and exporting.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "EVolgaError.h"
#include "TVolgaDatabase.h"
#include "TVolgaEnv.h"
#include "TVolgaTable.h"

namespace fs = std::filesystem;

namespace {

// Counts writes and can refuse them, like a full disk.
class CountingEnv : public TVolgaEnv {
public:
    // Counts the writes passed through to the base environment. Refused writes are not counted, so
    // a test compares it before and after SaveChanges to see whether the table file was written.
    int writes = 0;
    // While set, each write fails at once with the text a full disk gives, and the base
    // environment is never reached, so the file on disk keeps its old bytes.
    bool failWrites = false;
    // Table saves reach the disk through db.Env, which SetUp points at this object. The error
    // string filled here is what FailedSaveKeepsFileAndChanges expects to find in the exception
    // SaveChanges throws.
    bool WriteFileAtomic(const std::string& path, std::string_view data,
                         std::string& error) override {
        if (failWrites) {
            error = "No space left on device";
            return false;
        }
        ++writes;
        return TVolgaEnv::WriteFileAtomic(path, data, error);
    }
};

// Reads in binary, so the \r\n line ends and the UTF-8 bytes of exports compare exactly as
// written.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Returns the message of an EVolgaError thrown by f, or "(no error)" when f returns normally. Any
// other exception passes through and fails the test.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EVolgaError& e) {
        return e.what();
    }
    return "(no error)";
}

class DatasetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep concurrent runs and different tests apart. Removing
        // the folder first clears whatever an interrupted earlier run left behind.
        dir = fs::temp_directory_path() / ("volga_ds_" + std::to_string(getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Table names such as "Calls.d" are resolved inside this folder, which is why the open
        // error for a missing table names dir / "Nope.d".
        db.SetDatabasePath(dir.string());
        // env is declared before db, so it is destroyed after db and this pointer stays valid for
        // db's whole life.
        db.Env = &env;
    }
    void TearDown() override { fs::remove_all(dir); }

    // A calls-like table with a few records.
    std::unique_ptr<TVolgaTable> MakeCalls(int count) {
        auto t = std::make_unique<TVolgaTable>(&db);
        t->SetTableName("Calls.d");
        t->FieldDefs = {{"callID", TFieldType::ftString, 10},
                        {"Channel", TFieldType::ftInteger, 0},
                        {"FolderId", TFieldType::ftString, 20},
                        {"Memo", TFieldType::ftString, 255},
                        {"real1", TFieldType::ftFloat, 0}};
        t->CreateTable();
        // Record i gets callID "ID" + (100 + i), Channel i % 2, and FolderId "X" when i % 3 == 0,
        // else "y". With 9 records that is 3 in folder X (i = 0, 3, 6) and 4 on Channel 1 (i = 1,
        // 3, 5, 7), counts that the filter, master and range tests rely on. real1 is left unset.
        for (int i = 0; i < count; ++i) {
            t->Append();
            t->FieldByName("callID").SetAsString("ID" + std::to_string(100 + i));
            t->FieldByName("Channel").SetAsInteger(i % 2);
            t->FieldByName("FolderId").SetAsString(i % 3 == 0 ? "X" : "y");
            t->FieldByName("Memo").SetAsString("memo " + std::to_string(i));
            t->Post();
        }
        // With no records the file stays as CreateTable made it; otherwise it is saved over once,
        // which the permission test counts on.
        if (count) t->SaveChanges();
        return t;
    }

    fs::path dir;
    CountingEnv env;
    TVolgaDatabase db;
};

}  // namespace

TEST_F(DatasetTest, CreateAppendSaveReopen) {
    auto t = MakeCalls(5);
    EXPECT_EQ(t->RecordCount(), 5);
    EXPECT_TRUE(fs::exists(dir / "Calls.d"));
    t->Close();
    t->Open();
    ASSERT_EQ(t->RecordCount(), 5);
    t->First();
    // Field names match in any letter case, unlike field values.
    EXPECT_EQ(t->FieldByName("callid").AsString(), "ID100");
    EXPECT_EQ(t->FieldByName("Memo").AsString(), "memo 0");
    // The float field real1 carries the display format "0.######" after reopening, without any
    // test setting it.
    EXPECT_EQ(t->Field(4).DisplayFormat, "0.######");
    int n = 0;
    for (t->First(); !t->Eof(); t->Next()) ++n;
    EXPECT_EQ(n, 5);

    TVolgaTable missing(&db);
    missing.SetTableName("Nope.d");
    // A table whose file is missing fails with the full path in the message.
    EXPECT_EQ(ErrorOf([&] { missing.Open(); }), "Error opening file " + (dir / "Nope.d").string());
    TVolgaTable noDefs(&db);
    // Without a table name or field definitions there is nothing to open or create from.
    EXPECT_EQ(ErrorOf([&] { noDefs.Open(); }), "Error creating table (no field descriptions)");
}

TEST_F(DatasetTest, CorruptFileReportsReason) {
    // Four bytes that are no table image: Open must fail with the reason and leave the table
    // inactive.
    std::ofstream(dir / "Bad.d", std::ios::binary) << "junk";
    TVolgaTable t(&db);
    t.SetTableName("Bad.d");
    EXPECT_EQ(ErrorOf([&] { t.Open(); }), "Error opening table: Buffer structure corruption!");
    EXPECT_FALSE(t.Active());
}

TEST_F(DatasetTest, FilterByFolderIsCaseSensitiveAndAppendsStayVisible) {
    auto t = MakeCalls(9);
    t->SetFilter("FolderID='X'");
    t->SetFiltered(true);
    // Of the 9 records, i = 0, 3, 6 have FolderId "X".
    EXPECT_EQ(t->RecordCount(), 3);
    t->SetFilter("FolderID='x'");
    // Lower-case 'x' matches nothing, because the comparison keeps letter case.
    EXPECT_EQ(t->RecordCount(), 0);
    t->SetFilter("FolderID='X'");
    // The filter text was set again just before, so the count after this append starts from 3.
    t->Append();
    t->FieldByName("callID").SetAsString("NEW");
    t->FieldByName("FolderId").SetAsString("other");
    t->Post();
    EXPECT_EQ(t->RecordCount(), 4);  // stays until the filter is set again
    t->SetFilter("FolderID='X'");
    EXPECT_EQ(t->RecordCount(), 3);
    // Naming an unknown field in the filter throws.
    EXPECT_EQ(ErrorOf([&] { t->SetFilter("Nothing='1'"); }), "Field Nothing is not found");
    t->SetFiltered(false);
    // Unfiltered, all 9 records from MakeCalls plus "NEW" are seen.
    EXPECT_EQ(t->RecordCount(), 10);
}

TEST_F(DatasetTest, DeleteReachesTheFileOnlyWhenSaved) {
    auto t = MakeCalls(3);
    ASSERT_TRUE(t->Locate("callID", TVolgaValue("ID101")));
    // Delete removes the record from the in-memory list only.
    t->Delete();
    EXPECT_EQ(t->RecordCount(), 2);
    t->Close();  // unsaved: the file still holds it
    t->Open();
    EXPECT_EQ(t->RecordCount(), 3);
    ASSERT_TRUE(t->Locate("callID", TVolgaValue("ID101")));
    t->Delete();
    // Only a delete that has been saved survives closing.
    t->SaveChanges();
    t->Close();
    t->Open();
    EXPECT_EQ(t->RecordCount(), 2);
    EXPECT_FALSE(t->Locate("callID", TVolgaValue("ID101")));
}

TEST_F(DatasetTest, SaveWritesOnlyAfterAChangeAndThenAlways) {
    auto t = MakeCalls(0);
    t->Close();
    t->Open();
    int before = env.writes;
    // Nothing has changed since the open, so no write happens.
    t->SaveChanges();
    EXPECT_EQ(env.writes, before);
    t->Append();
    t->FieldByName("callID").SetAsString("A");
    t->Post();
    // One posted append makes the next save write the file.
    t->SaveChanges();
    EXPECT_EQ(env.writes, before + 1);
    t->SaveChanges();  // the count is not reset by saving
    EXPECT_EQ(env.writes, before + 2);
    EXPECT_GT(t->ChangeCount(), 0);

    auto e = std::make_unique<TVolgaTable>(&db);
    e->SetTableName("Calls.d");
    // e opens the same file, which now holds record "A".
    e->Open();
    before = env.writes;
    e->EmptyTable();
    e->SaveChanges();  // emptying alone is no change
    EXPECT_EQ(env.writes, before);
    e->Append();
    e->FieldByName("callID").SetAsString("B");
    e->Post();
    // This save writes the file without "A" as well, so the emptying reaches the disk together
    // with the later change, as the reopen below shows.
    e->SaveChanges();
    EXPECT_EQ(env.writes, before + 1);
    e->Close();
    e->Open();
    ASSERT_EQ(e->RecordCount(), 1);
    EXPECT_EQ(e->FieldByName("callID").AsString(), "B");
}

TEST_F(DatasetTest, FailedSaveKeepsFileAndChanges) {
    auto t = MakeCalls(2);
    std::string before = ReadAll(dir / "Calls.d");
    t->Append();
    t->FieldByName("callID").SetAsString("C");
    t->Post();
    env.failWrites = true;
    std::string err = ErrorOf([&] { t->SaveChanges(); });
    // The environment's message is part of the exception text.
    EXPECT_NE(err.find("No space left on device"), std::string::npos) << err;
    // The file is byte for byte as it was before the failed save, and the posted record and change
    // count are still in memory, so a retry can save them.
    EXPECT_EQ(ReadAll(dir / "Calls.d"), before);
    EXPECT_GT(t->ChangeCount(), 0);
    EXPECT_EQ(t->RecordCount(), 3);
    env.failWrites = false;
    t->SaveChanges();
    t->Close();
    t->Open();
    EXPECT_EQ(t->RecordCount(), 3);
    // No temporary files are left behind.
    int files = 0;
    // Calls.d must be the only regular file left: saving, failed or not, leaves no other file in
    // the folder.
    for (auto& e : fs::directory_iterator(dir)) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST_F(DatasetTest, LocateAndNavigation) {
    auto t = MakeCalls(6);
    // Descending order on Memo: memo 5 comes first and memo 0 last.
    t->SetIndexFieldNames("Memo");
    t->SetSortOptions(vsoDescendSort);
    ASSERT_TRUE(t->Locate("callID", TVolgaValue("ID103")));
    EXPECT_EQ(t->FieldByName("Memo").AsString(), "memo 3");
    ASSERT_TRUE(t->Locate("channel", TVolgaValue(1)));  // other letter case
    EXPECT_EQ(t->FieldByName("Channel").AsInteger(), 1);
    // Values compare with letter case unless loCaseInsensitive is given.
    EXPECT_FALSE(t->Locate("callID", TVolgaValue("id103")));
    EXPECT_TRUE(t->Locate("callID", TVolgaValue("id103"), loCaseInsensitive));
    // loPartialKey together with loCaseInsensitive lets "MEMO 5" match "memo 5" of record ID105.
    EXPECT_TRUE(t->Locate("Memo", TVolgaValue("MEMO 5"), loCaseInsensitive | loPartialKey));
    EXPECT_EQ(t->FieldByName("callID").AsString(), "ID105");
    // An empty key value finds no record.
    EXPECT_FALSE(t->Locate("callID", TVolgaValue("")));
    EXPECT_EQ(ErrorOf([&] { t->Locate("nope", TVolgaValue(1)); }), "Field 'nope' not found");
    // Binary search over the sorted index.
    t->SetSortOptions(0);
    // The order is ascending now (memo 0 to memo 5), so "memo 4" is the fifth record, and RecNo,
    // counted from 1, is 5.
    ASSERT_TRUE(t->Locate("Memo", TVolgaValue("memo 4")));
    EXPECT_EQ(t->RecNo(), 5);

    // Record numbers out of range are clamped: 0 goes to the first record, and anything past the
    // end goes to the last.
    t->SetRecNo(0);
    EXPECT_EQ(t->RecNo(), 1);
    t->SetRecNo(t->RecordCount() + 5);
    EXPECT_EQ(t->RecNo(), t->RecordCount());
    // Next on the last record sets Eof.
    t->Next();
    EXPECT_TRUE(t->Eof());

    // The result values follow the order of the names in "Memo;Channel". ID102 has memo 2 and
    // Channel 2 % 2 = 0.
    std::vector<TVolgaValue> r = t->Lookup("callID", {TVolgaValue("ID102")}, "Memo;Channel");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].AsText(db.FormatSettings), "memo 2");
    EXPECT_EQ(r[1].AsInt(), 0);
    EXPECT_EQ(t->RecNo(), t->RecordCount());  // Lookup does not move
    // No match gives an empty vector rather than nulls.
    EXPECT_TRUE(t->Lookup("callID", {TVolgaValue("none")}, "Memo").empty());
}

TEST_F(DatasetTest, EditCancelAndChangeCount) {
    auto t = MakeCalls(2);
    t->Close();
    t->Open();
    // raised counts the OnNeedToSaveChange events.
    int raised = 0;
    t->OnNeedToSaveChange = [&](TVolgaDataset&) { ++raised; };
    // Setting a field while only browsing throws.
    EXPECT_EQ(ErrorOf([&] { t->FieldByName("Memo").SetAsString("x"); }),
              "Table is not in edit or insert mode");
    int base = t->ChangeCount();
    // Edit alone raises the count by one, before any field changes.
    t->Edit();
    EXPECT_EQ(t->ChangeCount(), base + 1);
    t->FieldByName("Memo").SetAsString("first change");
    t->Post();
    t->Edit();
    t->FieldByName("Memo").SetAsString("second change");
    t->Cancel();
    // Cancel takes back this edit only; the posted change stays.
    EXPECT_EQ(t->FieldByName("Memo").AsString(), "first change");
    EXPECT_EQ(t->ChangeCount(), base + 1);
    // CancelChanges drops every change counted since the last commit, which brings Memo back to
    // "memo 0" and the count to 0.
    t->CancelChanges();
    EXPECT_EQ(t->ChangeCount(), 0);
    EXPECT_EQ(t->FieldByName("Memo").AsString(), "memo 0");
    EXPECT_EQ(raised, 1);  // the count was above 0 since the appends; back to 0 once

    t->Append();
    t->FieldByName("callID").SetAsString("gone");
    t->Post();
    // The posted append is dropped too, leaving the 2 records.
    t->CancelChanges();
    EXPECT_EQ(t->RecordCount(), 2);
    t->Edit();
    t->FieldByName("Memo").SetAsString("kept");
    t->Post();
    // CommitChanges makes the current state the one CancelChanges returns to, so "kept" survives
    // the cancel below.
    t->CommitChanges();
    EXPECT_EQ(t->ChangeCount(), 0);
    t->CancelChanges();
    EXPECT_EQ(t->FieldByName("Memo").AsString(), "kept");
}

TEST_F(DatasetTest, ReadOnlyKeysAndHooks) {
    auto t = MakeCalls(2);
    // With unique fields set and CheckKeyViolation on, Post refuses a record whose callID another
    // record already has.
    t->UniqueFieldNames = "callID";
    t->CheckKeyViolation = true;
    t->Append();
    t->FieldByName("callID").SetAsString("ID100");
    // A new record and an edited one fail with different messages.
    EXPECT_EQ(ErrorOf([&] { t->Post(); }), "Error saving new record: Key violation");
    t->Cancel();
    t->First();
    t->Edit();
    // The first record is ID100; changing it to ID101 clashes with the second record.
    t->FieldByName("callID").SetAsString("ID101");
    EXPECT_EQ(ErrorOf([&] { t->Post(); }), "Error saving record: Key violation");
    t->Cancel();

    // A BeforeDelete handler that throws stops the delete, and its exception reaches the caller
    // unchanged.
    t->BeforeDelete = [](TVolgaDataset&) { throw EVolgaError("refused"); };
    EXPECT_EQ(ErrorOf([&] { t->Delete(); }), "refused");
    EXPECT_EQ(t->RecordCount(), 2);
    t->BeforeDelete = nullptr;

    // A read-only table refuses edit, append and delete, each with its own message.
    t->ReadOnly = true;
    EXPECT_EQ(ErrorOf([&] { t->Edit(); }), "Read-only record cannot be changed");
    EXPECT_EQ(ErrorOf([&] { t->Append(); }), "You have read only access, you can not add records!");
    EXPECT_EQ(ErrorOf([&] { t->Delete(); }), "Read-only record cannot be deleted");
    t->ReadOnly = false;
    // A read-only field still lets the record enter edit mode; only writing that field throws.
    t->FieldByName("Memo").ReadOnly = true;
    t->Edit();
    EXPECT_EQ(ErrorOf([&] { t->FieldByName("Memo").SetAsString("x"); }),
              "Field 'Memo' is read only!");
    t->Cancel();
}

TEST_F(DatasetTest, CalculatedAndLookupFields) {
    auto folders = std::make_unique<TVolgaTable>(&db);
    folders->SetTableName("Tree.d");
    // The folders table is never saved; the lookup field reads it from memory.
    folders->FieldDefs = {{"FolderID", TFieldType::ftString, 10},
                          {"NodeText", TFieldType::ftString, 255}};
    folders->CreateTable();
    folders->Append();
    folders->FieldByName("FolderID").SetAsString("X");
    folders->FieldByName("NodeText").SetAsString("Main");
    folders->Post();

    auto calls = std::make_unique<TVolgaTable>(&db);
    calls->SetTableName("Calls.d");
    calls->FieldDefs = {{"callID", TFieldType::ftString, 10},
                        {"FolderId", TFieldType::ftString, 20},
                        {"inOut", TFieldType::ftInteger, 0}};
    // Calculated and lookup fields are added before CreateTable, next to the stored fields.
    calls->AddCalcField("callDir", TFieldType::ftString, 20);
    // Folder is filled by finding this record's FolderId among the FolderID values in folders and
    // taking that record's NodeText.
    calls->AddLookupField("Folder", TFieldType::ftString, 50, "FolderId", folders.get(), "FolderID",
                          "NodeText");
    // Runs for each record to fill the calculated fields. inOut 0 and 1 get a direction; 2 gets
    // none, so callDir stays empty.
    calls->OnCalcFields = [](TVolgaDataset& ds) {
        int64_t d = ds.FieldByName("inOut").AsInteger();
        if (d == 0) ds.FieldByName("callDir").SetAsString("Inbound");
        if (d == 1) ds.FieldByName("callDir").SetAsString("Outbound");
        // Stored fields cannot be written inside this handler. The attempt throws and is caught
        // here, so the computing goes on.
        EXPECT_EQ(ErrorOf([&] { ds.FieldByName("inOut").SetAsInteger(5); }),
                  "Cannot edit CalcFields");
    };
    calls->CreateTable();
    for (int i = 0; i < 3; ++i) {
        calls->Append();
        calls->FieldByName("callID").SetAsString("C" + std::to_string(i));
        calls->FieldByName("FolderId").SetAsString(i == 2 ? "none" : "X");
        calls->FieldByName("inOut").SetAsInteger(i);
        calls->Post();
    }
    calls->First();
    EXPECT_EQ(calls->FieldByName("callDir").AsString(), "Inbound");
    EXPECT_EQ(calls->FieldByName("Folder").AsString(), "Main");
    // TextAt counts rows from 0: row 1 is C1, with inOut 1.
    EXPECT_EQ(calls->TextAt(1, calls->FieldByName("callDir").FieldNo()), "Outbound");
    EXPECT_EQ(calls->TextAt(2, calls->FieldByName("callDir").FieldNo()), "");
    // Row 2 has FolderId "none", which matches no folder, so the lookup gives empty text.
    EXPECT_EQ(calls->TextAt(2, calls->FieldByName("Folder").FieldNo()), "");
    // Calculated fields cannot be search keys.
    EXPECT_EQ(ErrorOf([&] { calls->Locate("callDir", TVolgaValue("Inbound")); }),
              "There are calc or BLOB fields in list of key fields");
}

TEST_F(DatasetTest, RefreshKeepsCurrentRecordByUniqueKey) {
    auto t = MakeCalls(4);
    t->CommitChanges();  // nothing unsaved: a refresh must not write the file first
    // With a unique key set, Refresh finds the current record again by its callID after rereading
    // the file.
    t->UniqueFieldNames = "callID";
    ASSERT_TRUE(t->Locate("callID", TVolgaValue("ID102")));
    // Another writer changes the file.
    {
        TVolgaTable other(&db);
        other.SetTableName("Calls.d");
        other.Open();
        // A second table on the same file deletes a record and saves.
        other.Locate("callID", TVolgaValue("ID100"));
        other.Delete();
        other.SaveChanges();
    }
    t->Refresh();
    EXPECT_EQ(t->RecordCount(), 3);
    // ID100 is gone, yet the current record is still ID102.
    EXPECT_EQ(t->FieldByName("callID").AsString(), "ID102");
    {
        TVolgaTable other(&db);
        other.SetTableName("Calls.d");
        other.Open();
        other.Locate("callID", TVolgaValue("ID102"));
        other.Delete();
        other.SaveChanges();
    }
    t->Refresh();
    // The current record itself was deleted, so Refresh lands on record 1, here ID101.
    EXPECT_EQ(t->RecNo(), 1);
    EXPECT_EQ(t->FieldByName("callID").AsString(), "ID101");
}

TEST_F(DatasetTest, ClonesShareRecords) {
    auto t = MakeCalls(3);
    TVolgaTable clone(&db);
    // The clone takes its records from t instead of opening a file.
    clone.SetCloneDS(t.get());
    t->Close();
    // A clone opens only while its source is active.
    EXPECT_EQ(ErrorOf([&] { clone.Open(); }), "Cloned table is not active!");
    t->Open();
    clone.Open();
    EXPECT_EQ(clone.RecordCount(), 3);
    // The source refuses to close while a clone is open.
    EXPECT_EQ(ErrorOf([&] { t->Close(); }),
              "Cloned tables are not closed before source dataset is closed!");
    // A delete through the clone, saved by the clone, reaches the source's file.
    clone.Locate("callID", TVolgaValue("ID100"));
    clone.Delete();
    clone.SaveChanges();
    EXPECT_EQ(t->RecordCount(), 2);  // the source's list was rebuilt
    TVolgaTable check(&db);
    check.SetTableName("Calls.d");
    check.Open();
    EXPECT_EQ(check.RecordCount(), 2);
    // Emptying the source leaves the clone with a consistent, empty list.
    t->EmptyTable();
    // Emptying the source empties the clone, and the clone's fields read as null.
    EXPECT_EQ(clone.RecordCount(), 0);
    clone.First();
    EXPECT_TRUE(clone.FieldByName("callID").IsNull());
    // Destroying the source closes the clone and clears its source.
    t.reset();
    EXPECT_FALSE(clone.Active());
    EXPECT_EQ(clone.CloneDS(), nullptr);
}

TEST_F(DatasetTest, ExportToTextQuotingAndPlainFloats) {
    auto t = MakeCalls(2);
    t->First();
    t->Edit();
    t->FieldByName("Memo").SetAsString("say \"hi\"");
    // 1.5 is written as a plain "1.5".
    t->FieldByName("real1").SetAsFloat(1.5);
    t->Post();
    t->ExportToText((dir / "out.csv").string(), ',');
    std::string csv = ReadAll(dir / "out.csv");
    // With a comma separator every label and value is quoted, inner quotes are doubled and lines
    // end in \r\n. The unset real1 of ID101 is written as "0".
    EXPECT_EQ(csv,
              "\"callID\",\"Channel\",\"FolderId\",\"Memo\",\"real1\"\r\n"
              "\"ID100\",\"0\",\"X\",\"say \"\"hi\"\"\",\"1.5\"\r\n"
              "\"ID101\",\"1\",\"y\",\"memo 1\",\"0\"\r\n");
    // Progress in percent of the records; what the callback throws ends it with nothing written.
    std::vector<int> progress;
    // The callback gets a percentage after each record: with 2 records, 50 and then 100.
    t->OnCallback = [&](TVolgaDataset&, int percent) {
        progress.push_back(percent);
        if (percent == 100) throw EVolgaError("cancelled");
    };
    EXPECT_EQ(ErrorOf([&] { t->ExportToText((dir / "out.csv").string(), ';'); }), "cancelled");
    EXPECT_EQ(progress, (std::vector<int>{50, 100}));
    // The aborted export leaves the earlier out.csv as it was.
    EXPECT_EQ(ReadAll(dir / "out.csv"), csv);
    t->OnCallback = nullptr;
    t->ExportToText((dir / "out.txt").string(), '\t');
    // With a tab separator nothing is quoted; the first 36 characters are the label line with its
    // \r\n.
    EXPECT_EQ(ReadAll(dir / "out.txt").substr(0, 36), "callID\tChannel\tFolderId\tMemo\treal1\r\n");
    // Exporting leaves the current record where it was.
    EXPECT_EQ(t->RecNo(), 1);
}

// Exporting a closed table's file reads its records as it writes them; the files must be the
// ones an opened table writes, and a table that cannot be read that way is opened in full.
TEST_F(DatasetTest, ExportingTheFileWritesWhatTheOpenedTableWrites) {
    TVolgaTable t(&db);
    t.SetTableName("Mixed.d");
    // These types have different text forms, so the two export paths are compared on each of them.
    t.FieldDefs = {{"Id", TFieldType::ftString, 10},     {"Day", TFieldType::ftDate, 0},
                   {"At", TFieldType::ftTime, 0},        {"Text", TFieldType::ftString, 255},
                   {"Flag", TFieldType::ftBoolean, 0},   {"Size", TFieldType::ftLargeint, 0},
                   {"Ratio", TFieldType::ftFloat, 0},    {"Note", TFieldType::ftMemo, 0}};
    t.CreateTable();
    // Quotes, both separators, a line break, a tab, non-ASCII UTF-8 and an empty text, so each
    // export's escaping is exercised.
    const char* texts[] = {"say \"hi\", then; go", "line\nbreak\tand tab", "Grüße, 東京", "", "x"};
    for (int i = 0; i < 5; ++i) {
        t.Append();
        t.FieldByName("Id").SetAsString("C" + std::to_string(i));
        // Record 3 leaves Day and At null and record 2 leaves Size null, so nulls are compared as
        // well.
        if (i != 3) t.FieldByName("Day").SetAsDateTime(46000 + i);
        if (i != 3) t.FieldByName("At").SetAsDateTime(0.25 + i / 100.0);
        t.FieldByName("Text").SetAsString(texts[i]);
        t.FieldByName("Flag").SetAsBoolean(i % 2 == 1);
        // From i = 2 on the value is 2^32 or more, beyond 32 bits.
        if (i != 2) t.FieldByName("Size").SetAsInteger(int64_t{1} << (30 + i));
        t.FieldByName("Ratio").SetAsFloat(i * 0.5);
        t.FieldByName("Note").SetAsString("memo");
        t.Post();
    }
    t.SaveChanges();
    t.Close();
    // What the opened table writes, and what the file export writes.
    auto both = [&](const std::function<void(const std::string&)>& opened,
                    const std::function<void(const std::string&)>& file) {
        opened((dir / "opened").string());
        file((dir / "file").string());
        // Neither way of exporting may leave the table open.
        EXPECT_FALSE(t.Active());
        return std::make_pair(ReadAll(dir / "opened"), ReadAll(dir / "file"));
    };
    auto viaOpen = [&](char separator) {
        // separator is copied because the returned lambda runs after viaOpen has returned; t is
        // held by reference and outlives it.
        return [&t, separator](const std::string& f) {
            t.Open();
            t.ExportToText(f, separator);
            t.Close();
        };
    };
    for (char separator : {'\t', ',', ';'}) {
        auto [opened, file] =
            both(viaOpen(separator), [&](const std::string& f) { t.ExportFileToText(f, separator); });
        EXPECT_EQ(file, opened) << "separator " << separator;
        // UTF-8 text is written as it is.
        EXPECT_NE(file.find("Grüße, 東京"), std::string::npos);
    }
    auto [openedXml, fileXml] = both(
        [&](const std::string& f) {
            t.Open();
            t.ExportToXML(f, "UTF-8");
            t.Close();
        },
        [&](const std::string& f) { t.ExportFileToXML(f, "UTF-8"); });
    EXPECT_EQ(fileXml, openedXml);
    // In XML the quote is escaped, while the comma and semicolon are left as they are.
    EXPECT_NE(fileXml.find("Text=\"say &quot;hi&quot;, then; go\""), std::string::npos);

    // Declared fields only, and an index order: the file export follows the open table.
    TVolgaTable some(&db);
    some.SetTableName("Mixed.d");
    // Only Text and Id are declared, so both exports write these two columns in this order.
    some.AddDataField("Text");
    some.AddDataField("Id");
    some.SetIndexFieldNames("Text");
    some.Open();
    some.ExportToText((dir / "opened").string(), ',');
    some.Close();
    some.ExportFileToText((dir / "file").string(), ',');
    EXPECT_EQ(ReadAll(dir / "file"), ReadAll(dir / "opened"));
    // Sorted by Text, the empty text of C3 comes first. The 20 characters are the quoted labels,
    // \r\n and the start of that row.
    EXPECT_EQ(ReadAll(dir / "file").substr(0, 20), "\"Text\",\"Id\"\r\n\"\",\"C3\"");
    EXPECT_FALSE(some.Active());
    // An open table is not exported from its file.
    some.Open();
    // Only the failure is checked, not its text.
    EXPECT_NE(ErrorOf([&] { some.ExportFileToText((dir / "x").string(), ','); }), "(no error)");
    some.Close();
}

TEST_F(DatasetTest, ExportingADamagedFileWritesNothingAndSaysWhy) {
    // MakeCalls saves 50 records to Calls.d before the table is closed.
    MakeCalls(50)->Close();
    const fs::path file = dir / "Calls.d";
    const std::string whole = ReadAll(file);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << whole.substr(0, whole.size() - 9);  // the last record cut short
    }
    TVolgaTable t(&db);
    t.SetTableName("Calls.d");
    const std::string opening = ErrorOf([&] { t.Open(); });
    // rfind from position 0 tests that the message starts with this prefix.
    EXPECT_EQ(opening.rfind("Error opening table: ", 0), 0u) << opening;
    // Both file exports fail with exactly the error Open gives, and neither creates an output
    // file.
    EXPECT_EQ(ErrorOf([&] { t.ExportFileToText((dir / "out.txt").string(), '\t'); }), opening);
    EXPECT_EQ(ErrorOf([&] { t.ExportFileToXML((dir / "out.xml").string(), "UTF-8"); }), opening);
    EXPECT_FALSE(fs::exists(dir / "out.txt"));
    EXPECT_FALSE(fs::exists(dir / "out.xml"));
    EXPECT_FALSE(t.Active());
    // With PartialOpen the records before the damage are written, and the damage is said.
    std::string said;
    // PartialOpen makes the export keep the records read before the damage, and the damage is
    // reported through OnShowMessage instead of being thrown.
    t.PartialOpen = true;
    t.OnShowMessage = [&](const std::string& m) { said = m; };
    t.ExportFileToText((dir / "out.txt").string(), '\t');
    const std::string text = ReadAll(dir / "out.txt");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 50);  // the labels and 49 records
    EXPECT_NE(said, "");
    EXPECT_FALSE(t.Active());
}

TEST_F(DatasetTest, BookmarksAndInsertInOrder) {
    auto t = MakeCalls(4);
    // Sorted by callID, with new records kept in order.
    t->SetIndexFieldNames("callID");
    t->SetSortOptions(vsoInsertInOrder);
    // Record 3 in callID order is ID102; b marks it.
    t->SetRecNo(3);
    TVolgaBookmark b = t->GetBookmark();
    EXPECT_TRUE(t->BookmarkValid(b));
    t->First();
    t->GotoBookmark(b);
    EXPECT_EQ(t->RecNo(), 3);
    // ID101a sorts between ID101 and ID102, so it becomes record 3 and ID102 moves to 4.
    t->Append();
    t->FieldByName("callID").SetAsString("ID101a");
    t->Post();
    EXPECT_EQ(t->RecNo(), 3);  // moved to its sorted position
    EXPECT_EQ(t->CompareBookmarks(b, b), 0);
    // b still marks ID102, not the new current record.
    EXPECT_NE(t->CompareBookmarks(b, t->GetBookmark()), 0);
    t->GotoBookmark(b);
    t->Delete();
    // A bookmark of a deleted record is no longer valid.
    EXPECT_FALSE(t->BookmarkValid(b));
}

TEST_F(DatasetTest, DefaultValuesAndAutoBackup) {
    // A table file whose descriptions carry defaults.
    TVolgaTable t(&db);
    t.FieldDefs = {{"Id", TFieldType::ftString, 10}, {"Day", TFieldType::ftDate, 0},
                   {"N", TFieldType::ftInteger, 0}};
    // With no table name, lmClear and FieldDefs, the table opens empty in memory, without a file.
    t.SetLoadMode(TVolgaLoadMode::lmClear);
    t.Open();
    TVolgaField* id = t.Cursor()->FieldByName("Id");
    // The defaults are set on the cursor's fields: "UNICOD" takes UniqueIdGenerator's result,
    // "TODAY" the date part of Now, and "7" the number 7.
    id->DefaultValue = "UNICOD";
    t.Cursor()->FieldByName("Day")->DefaultValue = "TODAY";
    t.Cursor()->FieldByName("N")->DefaultValue = "7";
    TVolgaDataset::UniqueIdGenerator = [] { return std::string("AbCd1234"); };
    TDateTime today = 0;
    TVolgaFormatSettings::EncodeDate(2026, 12, 9, today);
    // Now is half a day past midnight, and the Day default keeps only the date, so Day equals
    // today.
    TVolgaDataset::Now = [today] { return today + 0.5; };
    t.Append();
    EXPECT_EQ(t.FieldByName("Id").AsString(), "AbCd1234");
    EXPECT_EQ(t.FieldByName("Day").AsDateTime(), today);
    EXPECT_EQ(t.FieldByName("N").AsInteger(), 7);
    t.Post();
    // These hooks are static and shared by all datasets, so they are cleared before the next test.
    TVolgaDataset::UniqueIdGenerator = nullptr;
    TVolgaDataset::Now = nullptr;

    std::string path = (dir / "Def.d").string();
    t.SaveToFile(path);
    TVolgaTable f(&db);
    f.SetTableName("Def.d");
    // savAutoBackup keeps the file's previous content next to it; for Def.d that is Def.~d.
    f.SaveOptions = savAutoBackup;
    f.Open();
    f.Append();
    f.Post();
    f.SaveChanges();
    EXPECT_TRUE(fs::exists(dir / "Def.~d"));
    TVolgaTable backup(&db);
    backup.SetTableName("Def.~d");
    backup.Open();
    // The backup holds the one record saved before; the file now has two.
    EXPECT_EQ(backup.RecordCount(), 1);
    f.Close();
    f.Open();
    EXPECT_EQ(f.RecordCount(), 2);
}

TEST_F(DatasetTest, SavingOverATableKeepsItsPermissions) {
    auto mode = [](const fs::path& p) {
        struct stat st;
        EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
        // Only the permission bits, without the file-type bits.
        return st.st_mode & 07777;
    };
    auto t = MakeCalls(1);  // created, then saved over once
    const fs::path file = dir / "Calls.d";
    // The table file was created owner-only.
    EXPECT_EQ(mode(file), 0600u);
    // Even a read-only 0444 is kept, and the new record still reaches the file.
    for (mode_t m : {0644, 0640, 0604, 0751, 0444}) {
        ASSERT_EQ(::chmod(file.c_str(), m), 0);
        t->Append();
        // std::to_string gives the mode in decimal: 0644 is 420, so the record is "M420".
        t->FieldByName("callID").SetAsString("M" + std::to_string(m));
        t->Post();
        t->SaveChanges();
        EXPECT_EQ(mode(file), m);
        EXPECT_NE(ReadAll(file).find("M" + std::to_string(m)), std::string::npos);
    }

    // A new file is its owner's only, whatever the table it was saved from; the environment
    // does the same for any file it replaces (exports, copies).
    const fs::path copy = dir / "Copy.d";
    t->SaveToFile(copy.string());
    // SaveToFile makes a new file 0600, even though the source table's file is 0444.
    EXPECT_EQ(mode(copy), 0600u);
    std::string error;
    const fs::path text = dir / "text.txt";
    ASSERT_TRUE(env.WriteFileAtomic(text.string(), "one", error)) << error;
    EXPECT_EQ(mode(text), 0600u);
    ASSERT_EQ(::chmod(text.c_str(), 0664), 0);
    // Replacing an existing file keeps its 0664 mode and changes its content.
    ASSERT_TRUE(env.WriteFileAtomic(text.string(), "two", error)) << error;
    EXPECT_EQ(mode(text), 0664u);
    EXPECT_EQ(ReadAll(text), "two");
}

TEST_F(DatasetTest, MasterDetailLinkAndRanges) {
    auto folders = std::make_unique<TVolgaTable>(&db);
    folders->SetTableName("Tree.d");
    folders->FieldDefs = {{"FolderID", TFieldType::ftString, 10}};
    folders->CreateTable();
    for (const char* id : {"X", "y", "z"}) {
        folders->Append();
        folders->FieldByName("FolderID").SetAsString(id);
        folders->Post();
    }
    auto calls = MakeCalls(9);  // FolderId X for every third record, y otherwise
    // The detail's FolderId is matched against FolderID of the master's current folder record.
    calls->RangeFieldNames = "FolderId";
    calls->MasterFields = "FolderID";
    calls->SetMasterSource(folders.get());
    folders->First();
    // Folder X has the 3 calls with i = 0, 3, 6, folder y has the other 6, and z has none.
    EXPECT_EQ(calls->RecordCount(), 3);
    folders->Next();
    EXPECT_EQ(calls->RecordCount(), 6);
    folders->Next();
    EXPECT_EQ(calls->RecordCount(), 0);
    // folders already feeds calls, so making calls its master would close a loop and is refused.
    EXPECT_EQ(ErrorOf([&] { folders->SetMasterSource(calls.get()); }), "Circular data link");
    calls->SetMasterSource(nullptr);
    EXPECT_EQ(calls->RecordCount(), 9);

    calls->RangeFieldNames = "Channel";
    // Channel from 1 to 1, both ends included: i = 1, 3, 5, 7, four records.
    calls->SetRange({TVolgaValue(1)}, {TVolgaValue(1)});
    EXPECT_EQ(calls->RecordCount(), 4);
    calls->CancelRange();
    EXPECT_EQ(calls->RecordCount(), 9);
}

TEST_F(DatasetTest, MemoFieldsTakeTheirWholeText) {
    TVolgaTable t(&db);
    t.FieldDefs = {{"M", TFieldType::ftMemo, 0}};
    t.Open();
    t.Append();
    // 5000 characters, far beyond the 255 of a string field, stay whole in a memo.
    t.FieldByName("M").SetAsString(std::string(5000, 'm'));
    t.Post();
    EXPECT_EQ(t.FieldByName("M").AsString(), std::string(5000, 'm'));
    // An error record without its text still fails with a message.
    TVolgaCursor c;
    std::string msg;
    // LoadFromImage reports a bad image by returning false with the reason in msg, without
    // throwing.
    EXPECT_FALSE(c.LoadFromImage(std::string("\x05\0\0\0E", 5), msg));
    EXPECT_EQ(msg, "Buffer structure corruption!");
}
