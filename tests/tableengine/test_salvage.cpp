// Partial open of a table with damaged records: each damaged record is skipped and the reading
// goes on at the next record that checks out, so every intact record comes back with all its
// values, no record is made up from damaged bytes, and the records skipped are counted.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "CallsTableGenerator.h"

namespace {

// A text of its own for each record: the damage goes to the length in front of it.
std::string TextOf(const char* format, int record) {
    char text[32];
    std::snprintf(text, sizeof text, format, record);
    return text;
}

// 1,000 calls, each with its own memo.
std::string CallsTable(const char* format) {
    callsgen::CallsGenerator gen;
    std::vector<callsgen::CallRow> rows;
    for (int i = 0; i < 1000; ++i) {
        rows.push_back(gen.Next());
        rows.back().Memo = TextOf(format, i);
    }
    return callsgen::CallsImage(rows);
}

// 1,000 folders of the folder tree's layout: a table of few fields, where the length and text
// of a String read as a record of their own (the folder ID that long, the rest empty).
std::string FolderTable(const char* format) {
    TVolgaCursor c;
    std::string message;
    EXPECT_TRUE(c.LoadFromImage(TVolgaCursor::BuildEmptyImage(
                                    {{"FolderID", TFieldType::ftString, 10},
                                     {"NodeText", TFieldType::ftString, 255},
                                     {"NodePos", TFieldType::ftString, 255},
                                     {"Expanded", TFieldType::ftBoolean, 0}}),
                                message));
    callsgen::Rng rng(24);
    for (int i = 0; i < 1000; ++i) {
        TVolgaRecordData d = c.NewBuffer();
        c.FieldByName("FolderID")->SetText(d, callsgen::UniqueId(rng));
        c.FieldByName("NodeText")->SetText(d, TextOf(format, i));
        c.FieldByName("NodePos")->SetText(d, std::to_string(i % 7) + ";" + std::to_string(i));
        c.FieldByName("Expanded")->SetBool(d, i % 3 == 0);
        EXPECT_NE(c.PostRecord(d, nullptr, message), nullptr);
    }
    std::string image;
    c.BuildImage(image);
    return image;
}

struct Case {
    const char* Name;
    std::string (*Table)(const char* format);
    const char* Format;
    std::vector<int> Damaged;  // record numbers from 0
};

std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.Name; }

class SalvageTest : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(SalvageTest, EveryIntactRecordComesBackWhole) {
    const Case& c = GetParam();
    const std::string whole = c.Table(c.Format);
    TVolgaCursor original;
    std::string message;
    ASSERT_TRUE(original.LoadFromImage(whole, message)) << message;

    // The 4 bytes in front of a damaged record's text: a length that cannot be, none, one too
    // short, one longer than the field.
    const uint32_t lengths[] = {0xFFFFFFFF, 0, 3, 2000};
    std::string damaged = whole;
    for (size_t k = 0; k < c.Damaged.size(); ++k) {
        const size_t at = damaged.find(TextOf(c.Format, c.Damaged[k]));
        ASSERT_NE(at, std::string::npos);
        std::memcpy(damaged.data() + at - 4, &lengths[k % 4], 4);
    }

    TVolgaCursor plain;
    EXPECT_FALSE(plain.LoadFromImage(damaged, message));
    TVolgaCursor salvaged;
    salvaged.PartialOpen = true;
    ASSERT_TRUE(salvaged.LoadFromImage(damaged, message));
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(salvaged.SkippedRecords(), static_cast<int>(c.Damaged.size()));

    std::vector<const TVolgaRecordBody*> expected;
    for (int i = 0; i < original.RecordCount(); ++i)
        if (std::find(c.Damaged.begin(), c.Damaged.end(), i) == c.Damaged.end())
            expected.push_back(&original.Record(i)->Data);
    ASSERT_EQ(salvaged.RecordCount(), static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(salvaged.Record(static_cast<int>(i))->Data == *expected[i]) << "record " << i;
}

// Damaged records alone, side by side, one apart, first, second to last and last.
INSTANTIATE_TEST_SUITE_P(
    DamagedAmong1000, SalvageTest,
    ::testing::Values(
        Case{"OneCall", CallsTable, "memo%04d", {1}},
        Case{"TwoCalls", CallsTable, "memo%04d", {500, 998}},
        Case{"TenCalls", CallsTable, "memo%04d", {0, 99, 250, 251, 253, 500, 777, 900, 997, 999}},
        Case{"TenFolders", FolderTable, "Folder %04d",
             {0, 99, 250, 251, 253, 500, 777, 900, 997, 999}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.Name); });
