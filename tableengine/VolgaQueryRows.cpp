// TVolgaCustomQuery: loading the tables (a table's row conditions applied while it is read) and
// joining their records into the rows of the result.
#include "TVolgaCustomQuery.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "EVolgaError.h"
#include "TVolgaDatabase.h"
#include "TVolgaFilter.h"
#include "VolgaQueryInternal.h"
#include "VolgaText.h"

using namespace VolgaQuery;

namespace {

// A join that would make more rows than this is refused rather than exhausting memory.
constexpr size_t kMaxResultRows = 2000000;

bool Decide(Op op, int r) {
    switch (op) {
        case Op::Equal: return r == 0;
        case Op::Greater: return r > 0;
        case Op::Less: return r < 0;
        case Op::GreaterEqual: return r >= 0;
        case Op::LessEqual: return r <= 0;
        case Op::NotEqual: return r != 0;
        default: return false;
    }
}

bool RowPasses(const std::vector<TVolgaQRowCondition>& conditions, TVolgaRecordView d, bool ci,
               const TVolgaFormatSettings& fmt) {
    for (const TVolgaQRowCondition& rc : conditions) {
        const TVolgaCField& c = rc.C;
        if (!rc.TextLiteral) {
            if (!TVolgaFilter::EvaluateCondition(c, d, ci, fmt)) return false;
            continue;
        }
        // Text fields are compared with the whole literal, not with the literal cut to the
        // field's length (a longer text can never equal the field), and without copying.
        std::string_view v;
        if (!TextOf(*c.Left, d, v)) return false;
        bool ok;
        if (IsLikeOp(c.Op)) {
            bool match = c.Mask && c.Mask->Matches(v);
            ok = c.Op == Op::Like ? match : !match;
        } else if (c.Op == Op::OuterJoin) {
            ok = true;
        } else {
            ok = Decide(c.Op, VolgaCompareText(v, c.Literal, ci));
        }
        if (!ok) return false;
    }
    return true;
}

void Bind(std::vector<TVolgaQRowCondition>& conditions, const TVolgaCursor& c) {
    for (TVolgaQRowCondition& rc : conditions) {
        rc.C.Left = c.Field(rc.LeftField);
        rc.C.Right = rc.RightField >= 0 ? c.Field(rc.RightField) : nullptr;
    }
}

// A table image holding only the records that pass the conditions, made without building a
// record object per record: the records are read into one reusable buffer (only the fields the
// conditions look at are copied) and the passing ones are copied as they are. It applies the
// cursor's own rules for a record; anything unusual (a protected table, a damaged record, fewer
// records than declared) returns false, and the table is then loaded the ordinary way, which
// reports the fault in the cursor's words.
bool FilterImage(std::string_view image, const TVolgaCursor& fields,
                 const std::vector<TVolgaQRowCondition>& conditions, bool ci,
                 const TVolgaFormatSettings& fmt, std::string& out) {
    constexpr int32_t kMaxString = 8191, kMaxBlob = 1073741823;
    auto u32 = [&](size_t at, uint32_t& v) {
        if (image.size() < at + 4) return false;
        std::memcpy(&v, image.data() + at, 4);
        return true;
    };
    uint32_t declared, fieldCount, sectionLength;
    if (image.size() < 5 || image[4] != 'S' || !u32(5, declared) || !u32(9, fieldCount) ||
        !u32(13, sectionLength))
        return false;
    const size_t n = fieldCount;
    if (n == 0 || n != static_cast<size_t>(fields.FieldCount())) return false;
    size_t pos = 17 + static_cast<size_t>(sectionLength);
    if (pos > image.size()) return false;
    // The notes block, found as the cursor finds it.
    bool notes = false;
    const size_t left0 = image.size() - pos;
    if (left0 >= (declared == 0 ? 3 : n) && left0 >= 1 && image[pos] == '*') {
        int16_t len;
        if (left0 < 3) return false;
        std::memcpy(&len, image.data() + pos + 1, 2);
        if (len < 0 || left0 - 3 < static_cast<size_t>(len)) return false;
        pos += 3 + static_cast<size_t>(len);
        notes = true;
    }
    const size_t prefix = pos;

    // What the loop needs of each field, in one flat array.
    struct Slot {
        int32_t Offset;
        int32_t VarIndex;  // -1 for fixed-size fields
        int32_t MaxCount;  // String and BLOB family: the longest value
        uint16_t DataSize;
        bool Needed;
    };
    std::vector<Slot> slots(n);
    for (size_t i = 0; i < n; ++i) {
        const TVolgaField& f = *fields.Field(static_cast<int>(i));
        const bool var = IsVarType(f.DataType);
        slots[i] = {f.Offset, var ? f.VarIndex : -1,
                    f.DataType == TVolgaFieldType::String ? kMaxString : kMaxBlob, f.DataSize, false};
    }
    for (const TVolgaQRowCondition& rc : conditions) {
        slots[static_cast<size_t>(rc.LeftField)].Needed = true;
        if (rc.RightField >= 0) slots[static_cast<size_t>(rc.RightField)].Needed = true;
    }
    TVolgaRecordData scratch = fields.NewBuffer();
    std::string records;
    uint32_t accepted = 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(image.data());
    for (uint32_t r = 0; r < declared; ++r) {
        if (image.size() - pos < n) return false;
        const uint8_t* header = bytes + pos;
        size_t p = pos + n;
        std::fill(scratch.Bytes.begin(), scratch.Bytes.end(), 0);
        for (size_t i = 0; i < n; ++i) {
            const Slot& f = slots[i];
            const uint8_t len = header[i];
            if (f.VarIndex < 0) {
                if (len > f.DataSize || image.size() - p < len) return false;
                if (f.Needed && len) std::memcpy(scratch.Bytes.data() + f.Offset, bytes + p, len);
                p += len;
                continue;
            }
            if (f.Needed) scratch.Vars[static_cast<size_t>(f.VarIndex)].clear();
            if (len == 0) continue;
            int32_t count;
            if (len != 4 || image.size() - p < 4) return false;
            std::memcpy(&count, bytes + p, 4);
            p += 4;
            if (count < 0 || count > f.MaxCount || image.size() - p < static_cast<size_t>(count))
                return false;
            if (f.Needed)
                scratch.Vars[static_cast<size_t>(f.VarIndex)].assign(image.data() + p,
                                                                     static_cast<size_t>(count));
            p += static_cast<size_t>(count);
        }
        if (RowPasses(conditions, scratch, ci, fmt)) {
            records.append(image.data() + pos, p - pos);
            ++accepted;
        }
        pos = p;
    }
    out.assign(image.data(), prefix);
    std::memcpy(out.data() + 5, &accepted, 4);
    // Without a notes block, a first record whose first header byte is the notes marker would
    // read as one: an empty block goes before it (as saving does).
    if (!notes && !records.empty() && records[0] == '*') out.append("*\0\0", 3);
    out += records;
    uint32_t total = static_cast<uint32_t>(out.size());
    std::memcpy(out.data(), &total, 4);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Loading and joining

void TVolgaCustomQuery::LoadTables() {
    const bool ci = (SortOptions() & vsoCaseInsensitive) != 0;
    const TVolgaFormatSettings& fmt = FormatSettings();
    for (size_t i = 0; i < tables_.size(); ++i) {
        TVolgaQTable& t = tables_[i];
        if (!t.FileBased) {
            Bind(t.Conditions, *t.Dataset->Cursor());
            continue;
        }
        std::unique_ptr<TVolgaCursor> cursor = NewTableCursor();
        bool filtering = !t.Conditions.empty();
        const std::string_view image = images_[i].View();
        bool bound = false;
        std::string filtered;
        if (filtering && FilterImage(image, *headers_[i], t.Conditions, ci, fmt, filtered))
            filtering = false;  // the image holds the passing records only
        if (filtering) {
            // Rejected records are never kept.
            cursor->OnLoadRecord = [&](TVolgaCursor& c, TVolgaRecord& r) {
                if (!bound) {
                    Bind(t.Conditions, c);
                    bound = true;
                }
                return RowPasses(t.Conditions, r.Data, ci, fmt);
            };
        }
        std::string message;
        bool ok = cursor->LoadFromImage(filtered.empty() ? image : filtered, message);
        cursor->OnLoadRecord = nullptr;
        if (!ok) Fail("Error opening table: " + message);
        Bind(t.Conditions, *cursor);
        t.Cursor = std::move(cursor);
        images_[i].Release();
        headers_[i].reset();
    }
}

std::vector<TVolgaRecord*> TVolgaCustomQuery::Candidates(int table) const {
    const TVolgaQTable& t = tables_[static_cast<size_t>(table)];
    const TVolgaCursor& c = t.FileBased ? *t.Cursor : *t.Dataset->Cursor();
    // File tables were filtered while they were loaded.
    const bool check = !t.Conditions.empty() && !t.FileBased;
    const bool ci = (SortOptions() & vsoCaseInsensitive) != 0;
    const TVolgaFormatSettings& fmt = FormatSettings();
    std::vector<TVolgaRecord*> out;
    out.reserve(static_cast<size_t>(c.RecordCount()));
    for (const auto& rp : c.Records()) {
        if (!rp->IsLive()) continue;
        if (check && !RowPasses(t.Conditions, rp->Data, ci, fmt)) continue;
        out.push_back(rp);
    }
    return out;
}

void TVolgaCustomQuery::Merge(const TVolgaQJoin& j, std::vector<TVolgaRecord*>& tuples,
                              std::vector<char>& joined) const {
    const size_t width = tables_.size();
    const size_t L = static_cast<size_t>(j.LeftTable), R = static_cast<size_t>(j.RightTable);
    const TVolgaQTable& lt = tables_[L];
    const TVolgaQTable& rt = tables_[R];
    const TVolgaCursor& lc = lt.FileBased ? *lt.Cursor : *lt.Dataset->Cursor();
    const TVolgaCursor& rc = rt.FileBased ? *rt.Cursor : *rt.Dataset->Cursor();
    std::vector<const TVolgaField*> lf, rf;
    for (int x : j.LeftIndex) lf.push_back(lc.Field(x));
    for (int x : j.RightIndex) rf.push_back(rc.Field(x));
    auto cmpLR = [&](const TVolgaRecord* a, const TVolgaRecord* b) {
        for (size_t k = 0; k < lf.size(); ++k)
            if (int c = KeyCompare(*lf[k], a->Data, *rf[k], b->Data)) return c;
        return 0;
    };
    auto cmpSame = [](const std::vector<const TVolgaField*>& f, const TVolgaRecord* a,
                      const TVolgaRecord* b) {
        for (const TVolgaField* x : f)
            if (int c = KeyCompare(*x, a->Data, *x, b->Data)) return c;
        return 0;
    };

    // Tuples in left-key order (an empty left slot first: it matches nothing).
    const size_t count = tuples.size() / width;
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const TVolgaRecord* x = tuples[a * width + L];
        const TVolgaRecord* y = tuples[b * width + L];
        if (!x || !y) return !x && y;
        return cmpSame(lf, x, y) < 0;
    });
    std::vector<TVolgaRecord*> right = Candidates(j.RightTable);
    std::stable_sort(right.begin(), right.end(),
                     [&](const TVolgaRecord* a, const TVolgaRecord* b) { return cmpSame(rf, a, b) < 0; });

    std::vector<TVolgaRecord*> out;
    out.reserve(tuples.size());
    size_t r = 0;
    auto emit = [&](size_t tuple, TVolgaRecord* match) {
        if (out.size() / width >= kMaxResultRows) Fail("Query result is too large");
        out.insert(out.end(), tuples.begin() + static_cast<std::ptrdiff_t>(tuple * width),
                   tuples.begin() + static_cast<std::ptrdiff_t>((tuple + 1) * width));
        out[out.size() - width + R] = match;
    };
    for (size_t idx : order) {
        const TVolgaRecord* key = tuples[idx * width + L];
        if (!key) {
            if (j.Outer) emit(idx, nullptr);
            continue;
        }
        while (r < right.size() && cmpLR(key, right[r]) > 0) ++r;
        size_t e = r;
        while (e < right.size() && cmpLR(key, right[e]) == 0) ++e;
        if (e == r) {
            if (j.Outer) emit(idx, nullptr);
            continue;
        }
        for (size_t m = r; m < e; ++m) emit(idx, right[m]);
    }
    tuples.swap(out);
    joined[R] = 1;
}

void TVolgaCustomQuery::BuildTuples(std::vector<TVolgaRecord*>& tuples) const {
    const size_t width = tables_.size();
    std::vector<TVolgaRecord*> first = Candidates(0);
    tuples.assign(first.size() * width, nullptr);
    for (size_t i = 0; i < first.size(); ++i) tuples[i * width] = first[i];
    if (width == 1) return;
    const char* countError = "Number of joins must be equal to number of tables minus one";
    if (joins_.size() != width - 1) Fail(countError);
    std::vector<char> joined(width, 0);
    joined[0] = 1;
    std::vector<TVolgaQJoin> pending = joins_;
    while (!pending.empty()) {
        bool progressed = false;
        for (size_t k = 0; k < pending.size(); ++k) {
            TVolgaQJoin j = pending[k];
            const bool l = joined[static_cast<size_t>(j.LeftTable)] != 0;
            const bool r = joined[static_cast<size_t>(j.RightTable)] != 0;
            if (l == r) continue;
            if (r) {
                // Only the right table is in the rows yet: an inner link works either way.
                if (j.Outer) Fail("Unsupported join type");
                std::swap(j.LeftTable, j.RightTable);
                std::swap(j.LeftIndex, j.RightIndex);
            }
            Merge(j, tuples, joined);
            pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(k));
            progressed = true;
            break;
        }
        // Links that do not reach every table (two links between the same tables).
        if (!progressed) Fail(countError);
    }
}
