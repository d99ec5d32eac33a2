// A table grouped by a field, driven by random changes next to a plain list of what it holds: a
// filter on one text of the field shows exactly the records a pass over all of them would find.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "TVolgaDatabase.h"
#include "TVolgaGroupIndex.h"
#include "TVolgaTable.h"
#include "VolgaText.h"

namespace {

struct Call {
    std::string Folder;
    int64_t Number = 0;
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

}  // namespace

TEST(GroupIndex, AFilterOnOneTextShowsWhatAPassOverEveryRecordFinds) {
    char tmpl[] = "/tmp/pelm_group_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string path = std::string(tmpl) + "/Calls.d";
    {
        TVolgaDatabase db;
        TVolgaTable calls(&db), view(&db);
        calls.SetTableName(path);
        calls.FieldDefs = {{"Folder", TFieldType::ftString, 12},
                           {"Number", TFieldType::ftInteger, 0}};
        calls.CreateTable();
        calls.GroupField = "Folder";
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
        for (int op = 0; op < 400; ++op) {
            const size_t kind = below(100);
            if (kind < 40 || current.empty()) {
                const Call c{stored(folders[below(folders.size())]), op};
                calls.Append();
                calls.FieldByName("Folder").SetAsString(c.Folder);
                calls.FieldByName("Number").SetAsInteger(c.Number);
                calls.Post();
                current.push_back(c);
            } else if (kind < 65) {  // moved to another folder, or posted unchanged
                const size_t i = below(current.size());
                calls.SetRecNo(static_cast<int>(i) + 1);
                calls.Edit();
                current[i].Folder = stored(folders[below(folders.size())]);
                calls.FieldByName("Folder").SetAsString(current[i].Folder);
                calls.Post();
            } else if (kind < 80) {
                const size_t i = below(current.size());
                calls.SetRecNo(static_cast<int>(i) + 1);
                calls.Delete();
                current.erase(current.begin() + static_cast<std::ptrdiff_t>(i));
            } else if (kind < 90) {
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
