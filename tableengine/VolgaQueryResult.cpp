// TVolgaCustomQuery: the result cursor, made from the joined rows (grouped and aggregated when
// the statement folds them).
#include "TVolgaCustomQuery.h"

#include <algorithm>

#include "EVolgaError.h"
#include "VolgaCompare.h"
#include "VolgaQueryInternal.h"
#include "VolgaTypes.h"

using namespace VolgaQuery;

// Makes a name fit a field-description entry. Every space or control character becomes '_', and
// for aliases every dot does too: "a b" gives "a_b", alias "x.y" gives "x_y", and an empty name
// gives "_", or "XXX" for an alias.
std::string VolgaQuery::EntryName(const std::string& name, bool alias) {
    std::string out = name;
    for (char& c : out)
        if (static_cast<unsigned char>(c) <= ' ' || (alias && c == '.')) c = '_';
    if (out.empty()) out = alias ? "XXX" : "_";
    return out;
}

namespace {

// Longest field description section a table image may have.
constexpr size_t kMaxSectionLength = 99999;

// An empty cursor with the columns as its fields.
std::unique_ptr<TVolgaCursor> NewResultCursor(const std::vector<TVolgaQColumn>& columns) {
    // The result's field descriptions.
    std::string section;
    // Each entry is the alias, a dot, the output name, a space and a type code, then any default
    // between '~' marks, ended by a separator byte.
    for (const TVolgaQColumn& c : columns) {
        section += EntryName(c.Alias, true);
        section += '.';
        section += c.OutputName;
        section += ' ';
        if (c.Type == TVolgaFieldType::SmallStr) {
            // A SmallStr's size is written as one character: sizes 0 to 9 as digits and 10 upward
            // as letters, so size 12 is 'C' and size 35 is 'Z'.
            section += static_cast<char>(c.Size < 10 ? '0' + c.Size : 'A' + (c.Size - 10));
        } else {
            section += VolgaTypeLetter(c.Type);
            // A String's size follows its type letter in decimal digits.
            if (c.Type == TVolgaFieldType::String) section += std::to_string(c.Size);
        }
        if (!c.DefaultValue.empty()) {
            section += '~';
            section += c.DefaultValue;
            section += '~';
        }
        section += '\x12';
    }
    section += '\x14';
    // The limit counts the whole section, so many columns or long names and defaults can exceed
    // it.
    if (section.size() > kMaxSectionLength) Fail("Too many columns in SELECT statement");
    std::string image;
    auto put = [&image](uint32_t v) { image.append(reinterpret_cast<const char*>(&v), 4); };
    // The first value is the whole image's length: the section plus 17 header bytes, which are
    // this value, the 'S' and three more 4-byte values, all in the machine's byte order.
    put(static_cast<uint32_t>(section.size() + 17));
    image += 'S';
    put(0);
    // After a zero, the header holds the column count and then the section length.
    put(static_cast<uint32_t>(columns.size()));
    put(static_cast<uint32_t>(section.size()));
    image += section;
    auto result = std::make_unique<TVolgaCursor>();
    std::string message;
    // The result starts as an empty table loaded from this image, with its fields matching
    // columns_ one to one.
    if (!result->LoadFromImage(image, message)) Fail("Error opening table: " + message);
    return result;
}

// Adds the row `r` to the aggregates of its group's first row `h`.
void AddToGroup(const std::vector<TVolgaQColumn>& columns, const TVolgaCursor& result,
                TVolgaRecordData& h, const TVolgaRecordData& r) {
    for (size_t k = 0; k < columns.size(); ++k) {
        const TVolgaField& f = *result.Field(static_cast<int>(k));
        switch (columns[k].Kind) {
            // The head's count starts at 1 in ResultRows, so each added row raises it by one.
            case TVolgaQColumnKind::Count: f.SetInt(h, f.GetInt(h) + 1); break;
            case TVolgaQColumnKind::Sum:
            case TVolgaQColumnKind::Avg:
                // Int64 sums are added as unsigned values, so an overflow wraps and is not
                // undefined behaviour.
                if (f.DataType == TVolgaFieldType::Int64)
                    f.SetInt(h, static_cast<int64_t>(static_cast<uint64_t>(f.GetInt(h)) +
                                                     static_cast<uint64_t>(f.GetInt(r))));
                else
                    f.SetFloat(h, f.GetFloat(h) + f.GetFloat(r));
                break;
            case TVolgaQColumnKind::Min:
                // The row's value replaces the head's when it compares lower for Min, or higher
                // for Max.
                if (VolgaCompareValues(f, r, h, false) < 0) CopyValue(f, r, f, h);
                break;
            case TVolgaQColumnKind::Max:
                if (VolgaCompareValues(f, r, h, false) > 0) CopyValue(f, r, f, h);
                break;
            default: break;
        }
    }
}

// Folds the rows `keep` lists into one per group of equal grouping columns: `keep` is left
// listing each group's first row, which holds the group's aggregates.
void FoldGroups(const std::vector<TVolgaQColumn>& columns, const TVolgaCursor& result,
                std::vector<TVolgaRecordData>& buffers, std::vector<size_t>& keep) {
    std::vector<const TVolgaField*> keys;
    // Only grouping columns decide which rows belong together. With none, every row compares equal
    // and all rows fold into one.
    for (size_t k = 0; k < columns.size(); ++k)
        if (columns[k].Grouping) keys.push_back(result.Field(static_cast<int>(k)));
    auto cmp = [&](size_t a, size_t b) {
        for (const TVolgaField* f : keys)
            if (int c = KeyCompare(*f, buffers[a], *f, buffers[b])) return c;
        return 0;
    };
    // The stable sort keeps equal rows in their original order, so each group's head is its
    // earliest row.
    std::stable_sort(keep.begin(), keep.end(), [&](size_t a, size_t b) { return cmp(a, b) < 0; });
    std::vector<size_t> heads;
    auto finish = [&](size_t head, int64_t count) {
        for (size_t k = 0; k < columns.size(); ++k) {
            if (columns[k].Kind != TVolgaQColumnKind::Avg) continue;
            const TVolgaField& f = *result.Field(static_cast<int>(k));
            // Avg fields hold the group's sum at this point, so values 4 and 6 give 10 / 2 = 5.
            f.SetFloat(buffers[head], f.GetFloat(buffers[head]) / static_cast<double>(count));
        }
    };
    int64_t count = 0;
    for (size_t i = 0; i < keep.size(); ++i) {
        const size_t cur = keep[i];
        // After sorting, a row joins the current group when its keys equal the head's. Rows 0, 1
        // and 2 with keys 2, 1 and 2 sort as 1, 0, 2, giving heads 1 and 0, with row 2 added into
        // row 0.
        if (!heads.empty() && cmp(heads.back(), cur) == 0) {
            ++count;
            AddToGroup(columns, result, buffers[heads.back()], buffers[cur]);
            continue;
        }
        if (!heads.empty()) finish(heads.back(), count);
        heads.push_back(cur);
        count = 1;
    }
    // The last group is finished after the loop; with no rows, heads stays empty and nothing is
    // finished.
    if (!heads.empty()) finish(heads.back(), count);
    // keep now lists only the group heads, in key order.
    keep.swap(heads);
}

}  // namespace

// The values of the result's rows, one buffer per tuple of joined records.
std::vector<TVolgaRecordData> TVolgaCustomQuery::ResultRows(
    const TVolgaCursor& result, const std::vector<TVolgaRecord*>& tuples) const {
    // Sources of the columns.
    const size_t width = tables_.size();
    const TVolgaFormatSettings& fmt = FormatSettings();
    // Each column's field in its table's cursor; constants have no table and keep null.
    std::vector<const TVolgaField*> src(columns_.size(), nullptr);
    for (size_t k = 0; k < columns_.size(); ++k) {
        const TVolgaQColumn& c = columns_[k];
        if (c.Table < 0) continue;
        const TVolgaQTable& t = tables_[static_cast<size_t>(c.Table)];
        // File tables must have loaded cursors here, because headers alone are not used.
        const TVolgaCursor& tc = t.FileBased ? *t.Cursor : *t.Dataset->Cursor();
        src[k] = tc.Field(c.SourceField);
    }
    // Constant columns are written once into a template buffer that every row starts from; a
    // number that fails to parse is left unset.
    TVolgaRecordData constants = result.NewBuffer();
    for (size_t k = 0; k < columns_.size(); ++k) {
        const TVolgaQColumn& c = columns_[k];
        const TVolgaField& f = *result.Field(static_cast<int>(k));
        if (c.Kind == TVolgaQColumnKind::TextConst) {
            f.SetText(constants, c.SourceName);
        } else if (c.Kind == TVolgaQColumnKind::NumberConst) {
            double v = 0;
            if (fmt.ParseFloat(c.SourceName, v)) f.SetFloat(constants, v);
        }
    }

    // tuples is flat, with one record per table per row: row r's record for table t is at r *
    // width + t.
    const size_t rows = tuples.size() / width;
    std::vector<TVolgaRecordData> buffers;
    buffers.reserve(rows);
    for (size_t row = 0; row < rows; ++row) {
        TVolgaRecordData d = constants;
        for (size_t k = 0; k < columns_.size(); ++k) {
            // Constant columns need no work per row, because their values come from the template.
            if (!src[k]) continue;
            const TVolgaRecord* rec = tuples[row * width + static_cast<size_t>(columns_[k].Table)];
            const TVolgaField& to = *result.Field(static_cast<int>(k));
            switch (columns_[k].Kind) {
                // Each row counts as one, and FoldGroups adds the rest of its group.
                case TVolgaQColumnKind::Count: to.SetInt(d, 1); break;
                case TVolgaQColumnKind::Sum:
                case TVolgaQColumnKind::Avg:
                    // A null record in the tuple leaves this column as it is in the template.
                    if (!rec) break;
                    // A column of the same type is copied as it is; otherwise the value is
                    // converted into the Double column, as for a SUM of Integer.
                    if (to.DataType == src[k]->DataType) CopyValue(*src[k], rec->Data, to, d);
                    else to.SetFloat(d, src[k]->GetFloat(rec->Data));
                    break;
                default:
                    if (rec) CopyValue(*src[k], rec->Data, to, d);
                    break;
            }
        }
        buffers.push_back(std::move(d));
    }
    return buffers;
}

std::unique_ptr<TVolgaCursor> TVolgaCustomQuery::BuildResult(
    const std::vector<TVolgaRecord*>& tuples) const {
    // Rows are computed into plain buffers first and folded when needed, and only the kept rows
    // are posted.
    std::unique_ptr<TVolgaCursor> result = NewResultCursor(columns_);
    std::vector<TVolgaRecordData> buffers = ResultRows(*result, tuples);
    std::vector<size_t> keep(buffers.size());
    // keep starts as every row index in order, so without folding each row is posted once, in
    // tuple order.
    for (size_t i = 0; i < keep.size(); ++i) keep[i] = i;
    if (folds_) FoldGroups(columns_, *result, buffers, keep);

    std::string message;
    const TVolgaRecordData empty = result->NewBuffer();
    for (size_t i : keep) {
        // Each record is posted empty and then given its computed values.
        TVolgaRecord* rec = result->PostRecord(empty, nullptr, message);
        if (!rec) Fail("Error saving new record: " + message);
        // The values as they were computed (an AutoInc column keeps its source's value).
        result->SetRecordValues(rec, buffers[i]);
    }
    // Commits once, after every kept row has been posted.
    result->CommitAllChanges();
    return result;
}
