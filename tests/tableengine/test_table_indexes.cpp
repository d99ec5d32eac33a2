// A table grouped by one field and indexed by another, driven by random changes next to a plain
// list of what it holds: a filter on one text of the grouped field shows exactly the records a
// pass over all of them would find, and a lookup of a key finds the first record a pass would.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "TVolgaDatabase.h"
#include "TVolgaKeyIndex.h"
#include "TVolgaTable.h"
#include "VolgaText.h"

namespace {

struct Call {
    std::string Folder;
    int64_t Number = 0;
    std::string Key;
    bool operator==(const Call&) const = default;
};

std::vector<int64_t> Shown(TVolgaTable& t) {
    std::vector<int64_t> numbers;
    for (int i = 0; i < t.RecordCount(); ++i) {
        t.SetRecNo(i + 1);
        numbers.push_back(t.FieldByName("Number").AsInteger());
    }
    return numbers;
}

std::vector<int64_t> Expected(const std::vector<Call>& calls, const std::string& folder, bool ci) {
    std::vector<int64_t> numbers;
    for (const Call& c : calls)
        if (ci ? VolgaSameTextCI(c.Folder, folder) : c.Folder == folder)
            numbers.push_back(c.Number);
    return numbers;
}

// The Number of the first call with `key`, or -1.
int64_t FirstWith(const std::vector<Call>& calls, const std::string& key) {
    for (const Call& c : calls)
        if (c.Key == key) return c.Number;
    return -1;
}

}  // namespace

TEST(TableIndexes, AFilterOnOneTextAndAKeyLookupFindWhatAPassOverEveryRecordFinds) {
    char tmpl[] = "/tmp/pelm_group_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string path = std::string(tmpl) + "/Calls.d";
    {
        TVolgaDatabase db;
        TVolgaTable calls(&db), view(&db);
        calls.SetTableName(path);
        calls.FieldDefs = {{"Folder", TFieldType::ftString, 12},
                           {"Number", TFieldType::ftInteger, 0},
                           {"Key", TFieldType::ftString, 6}};
        calls.CreateTable();
        calls.GroupField = "Folder";
        calls.KeyField = "Key";
        calls.Open();
        view.SetCloneDS(&calls);
        view.Open();
        // Texts that differ only in case, a non-ASCII pair, an empty one, one longer than the
        // field (cut when stored and when compared alike).
        const std::vector<std::string> folders = {
            "a", "A", "b", "\xC3\xA4", "\xC3\x84", "", "longer than twelve"};
        std::vector<Call> current, baseline;
        std::mt19937 rng(7);
        auto below = [&](size_t n) { return static_cast<size_t>(rng() % n); };
        auto stored = [](const std::string& f) { return VolgaCutUtf8(f, 12); };
        // Keys repeat now and then (the first record with one is found) and change on edits;
        // the key index is built again from every record after some of them.
        auto key = [&] { return "k" + std::to_string(below(150)); };
        for (int op = 0; op < 400; ++op) {
            const size_t kind = below(100);
            if (kind < 40 || current.empty()) {
                const Call c{stored(folders[below(folders.size())]), op, key()};
                calls.Append();
                calls.FieldByName("Folder").SetAsString(c.Folder);
                calls.FieldByName("Number").SetAsInteger(c.Number);
                calls.FieldByName("Key").SetAsString(c.Key);
                calls.Post();
                current.push_back(c);
            } else if (kind < 65) {  // moved to another folder, or posted unchanged
                const size_t i = below(current.size());
                calls.SetRecNo(static_cast<int>(i) + 1);
                calls.Edit();
                current[i].Folder = stored(folders[below(folders.size())]);
                calls.FieldByName("Folder").SetAsString(current[i].Folder);
                if (below(2) == 0) current[i].Key = key();
                calls.FieldByName("Key").SetAsString(current[i].Key);
                calls.Post();
            } else if (kind < 80) {
                const size_t i = below(current.size());
                calls.SetRecNo(static_cast<int>(i) + 1);
                calls.Delete();
                current.erase(current.begin() + static_cast<std::ptrdiff_t>(i));
            } else if (kind < 97) {
                calls.CancelChanges();
                current = baseline;
            } else {  // saved and read again: the grouping is built from the file
                calls.SaveChanges();
                calls.CommitChanges();
                view.Close();
                calls.Close();
                calls.Open();
                view.Open();
                baseline = current;
            }
            const TVolgaCursor& cursor = *calls.Cursor();
            const TVolgaField& keyField = *cursor.FieldByName("Key");
            for (int k = 0; k < 150; ++k) {
                const std::string text = "k" + std::to_string(k);
                const TVolgaRecord* found = cursor.FindKey(keyField, text);
                const TVolgaField& number = *cursor.FieldByName("Number");
                ASSERT_EQ(found ? number.GetInt(found->Data) : -1, FirstWith(current, text))
                    << "op " << op << ", key " << text;
            }
            for (const char* folder : {"a", "b", "\xC3\xA4", "longer than twelve"}) {
                for (bool ci : {false, true}) {
                    view.SetFiltered(false);
                    view.SetSortOptions(ci ? TVolgaSortOptions{vsoCaseInsensitive} : 0);
                    view.SetFilter(std::string("Folder='") + folder + "'");
                    view.SetFiltered(true);
                    ASSERT_EQ(Shown(view), Expected(current, stored(folder), ci))
                        << "op " << op << ", folder '" << folder << "', ci " << ci;
                }
            }
        }
    }
    std::filesystem::remove_all(tmpl);
}

// Records far apart in one bucket (a difference that does not fit in two bytes) are found.
TEST(TableIndexes, AKeyIndexFindsRecordsFarApart) {
    TVolgaKeyIndex index;
    constexpr uint32_t kLast = 70000;
    index.Start(kLast + 1);
    for (uint32_t n = 0; n <= kLast; ++n) index.Next(n == 0 || n == kLast ? "far" : "near");
    index.Finish();
    std::vector<uint32_t> far, near;
    index.Find("far", far);
    index.Find("near", near);
    EXPECT_TRUE(std::binary_search(far.begin(), far.end(), 0u));
    EXPECT_TRUE(std::binary_search(far.begin(), far.end(), kLast));
    EXPECT_GE(near.size(), kLast - 1);
    EXPECT_TRUE(std::binary_search(near.begin(), near.end(), kLast - 1));
}
