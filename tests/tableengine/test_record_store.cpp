// The record store: values kept apart though short ones are shared, records a load takes back,
// records larger than a block.
#include <gtest/gtest.h>

#include <string>

#include "TVolgaRecordStore.h"
#include "TVolgaRecordView.h"

namespace {

// Two values (at offsets 0 and 4) in a fixed layout of `size` bytes.
TVolgaRecordData Buffer(size_t size, const std::string& a, const std::string& b) {
    TVolgaRecordData d;
    d.Reset(size, 2);
    d.Bytes[8] = 42;
    d.Vars = {a, b};
    return d;
}

}  // namespace

TEST(RecordStore, ValuesStayApartWhenSharedChangedOrTakenBack) {
    const std::string big(400000, 'x');  // longer than a quarter chunk: a chunk of its own
    for (const size_t size : {size_t{16}, size_t{3} << 20}) {  // the latter: a block each
        SCOPED_TRACE(size);
        TVolgaRecordStore store;
        store.Reset(size, {0, 4});
        TVolgaRecord* first = store.NewRecord();
        TVolgaRecord* second = store.NewRecord();
        store.Write(first, Buffer(size, "Main storage medium", big));
        store.Write(second, Buffer(size, "Main storage medium", ""));
        EXPECT_EQ(&TVolgaRecordStore::Of(second->Data), &store);

        // A shared value changed in one record only.
        store.SetVar(second->Data.Bytes(), 0, "Backup medium");
        EXPECT_EQ(first->Data.Copy(), Buffer(size, "Main storage medium", big));
        EXPECT_EQ(second->Data.Copy(), Buffer(size, "Backup medium", ""));

        // A record taken back with its values: the next one takes its place, and a value first
        // added by the record taken back is added again, not shared with freed text.
        const TVolgaRecordStore::Mark mark = store.MarkNow();
        TVolgaRecord* dropped = store.NewRecord();
        store.Write(dropped, Buffer(size, "only here", big));
        store.DropNewest(dropped, mark);
        TVolgaRecord* third = store.NewRecord();
        EXPECT_EQ(third, dropped);
        store.Write(third, Buffer(size, "again", "only here"));
        EXPECT_EQ(third->Data.Copy(), Buffer(size, "again", "only here"));
        EXPECT_EQ(TVolgaRecordView(first->Data).Var(1), big);
    }
}
