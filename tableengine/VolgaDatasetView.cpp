// TVolgaDataset: the visible list (filter, order and range) and locating records by key values.
#include "TVolgaDataset.h"

#include <algorithm>

#include "EVolgaError.h"
#include "VolgaCompare.h"
#include "VolgaConvert.h"
#include "VolgaText.h"

// ---------------------------------------------------------------------------------------------
// The visible list

bool TVolgaDataset::InRange(const TVolgaRecord* rec) const {
    // Without an active range every record passes. Both loops check each key on its own rather
    // than as one compound key: with start values (5, 10), a record holding (6, 3) fails because 3
    // is below 10, even though 6 is above 5.
    if (!rangeActive_) return true;
    const bool ci = (sortOptions_ & vsoCaseInsensitive) != 0;
    for (size_t i = 0; i < rangeKeys_.size(); ++i) {
        // Only the first rangeStartCount_[0] keys have a lower bound; keys beyond the number of
        // start values given to SetRange are not limited from below.
        if (static_cast<int>(i) < rangeStartCount_[0] &&
            VolgaCompareValues(*rangeKeys_[i], rec->Data, rangeStart_, ci) < 0)
            return false;
    }
    for (size_t i = 0; i < rangeKeys_.size(); ++i) {
        // The upper bound works the same way: only the first rangeEndCount_[0] keys are checked,
        // and a key above its end value rejects the record.
        if (static_cast<int>(i) < rangeEndCount_[0] &&
            VolgaCompareValues(*rangeKeys_[i], rec->Data, rangeEnd_, ci) > 0)
            return false;
    }
    return true;
}

bool TVolgaDataset::RecordPassesFilter(TVolgaRecord* rec) {
    // When filtering is off, neither the filter text nor OnFilterRecord is consulted.
    if (!filtered_) return true;
    const bool ci = (sortOptions_ & vsoCaseInsensitive) != 0;
    // The filter text is tested first. A record it rejects never reaches OnFilterRecord.
    if (!filter_.IsEmpty() && !filter_.Evaluate(rec->Data, ci, FormatSettings())) return false;
    if (!OnFilterRecord) return true;
    bool accept = true;
    // While the handler runs, the dataset is in dsFilter state. Field reads go to the candidate
    // record through readOverride_, and its calculated fields come from a local area, so the
    // current record is left alone.
    TDataSetState saved = state_;
    const TVolgaRecordView savedRead = readOverride_;
    CalcArea candidateCalc;
    CalcArea* savedCalc = calcOverride_;
    // The calculated fields are computed before the override is switched on, so the handler sees
    // them already filled for this candidate.
    ComputeCalcFields(rec->Data, candidateCalc);
    state_ = TDataSetState::dsFilter;
    readOverride_ = rec->Data;
    calcOverride_ = &candidateCalc;
    try {
        OnFilterRecord(*this, accept);
    } catch (...) {
        // If the handler throws, the saved state is put back before rethrowing. Otherwise
        // calcOverride_ would keep pointing at candidateCalc, which is a local that is about to be
        // destroyed.
        state_ = saved;
        readOverride_ = savedRead;
        calcOverride_ = savedCalc;
        throw;
    }
    // On the normal path the same three values are restored, in the same way as the exception
    // path.
    state_ = saved;
    readOverride_ = savedRead;
    calcOverride_ = savedCalc;
    return accept;
}

bool TVolgaDataset::GroupCandidates(std::vector<uint32_t>& out) const {
    // Takes the first condition that has the form "field = literal" (a left field and no right
    // field) for which the cursor can supply a group. When it finds one, out holds that group's
    // record numbers.
    for (const TVolgaCField& c : filter_.Conditions())
        if (c.Op == TVolgaCompareOp::Equal && c.Left && !c.Right &&
            cursor_->GroupCandidates(*c.Left, c.Left->TextView(c.LiteralValue), out))
            return true;
    return false;
}

void TVolgaDataset::BuildVisibleList(bool keepPosition) {
    // Without a cursor there is nothing to list, and the list and position are left as they are.
    if (!cursor_) return;
    // The filter is prepared against the cursor's fields before any record is evaluated.
    if (filtered_ && !filter_.IsEmpty()) filter_.Prepare(*cursor_, FormatSettings());
    TVolgaRecord* remembered = nullptr;
    const bool open = Active();
    if (open) {
        // A pending edit is posted first, so the edited record is tested with its stored values.
        // Its pointer is remembered so the position can be found again after sorting.
        PostPendingEdit();
        remembered = CurrentRecord();
        if (BeforeScroll) BeforeScroll(*this);
    }
    visible_.clear();
    // A filter that asks for one text of the grouped field reads only the records of that text.
    std::vector<uint32_t> candidates;
    // The group shortcut is used only while filtering is on. It still applies the full filter to
    // each candidate below.
    const bool grouped = filtered_ && GroupCandidates(candidates);
    const TVolgaRecordList recs = grouped ? cursor_->ListOf(candidates) : cursor_->Records();
    visible_.reserve(recs.size());
    for (size_t i = 0; i < recs.size(); ++i) {
        // Fetch the records ahead while this one is tested (sorted or edited records do not
        // lie in order).
        if (i + 8 < recs.size()) __builtin_prefetch(recs[i + 8]);
        TVolgaRecord* rec = recs[i];
        // Deleted or otherwise dead records are skipped before the range and filter tests run.
        if (!rec->IsLive()) continue;
        if (!InRange(rec)) continue;
        // The filter comes last because it may run OnFilterRecord, which costs the most.
        if (!RecordPassesFilter(rec)) continue;
        visible_.push_back(rec);
    }
    // A filter may keep few of the records: the list is no longer than it needs to be.
    if (visible_.capacity() > visible_.size() + visible_.size() / 4) visible_.shrink_to_fit();
    // An empty list of index field names leaves the records in cursor (or group) order, and
    // sorted_ stays false. FindKey then cannot use a binary search.
    std::vector<TVolgaField*> keys = cursor_->FieldList(indexFieldNames_);
    sorted_ = false;
    if (!keys.empty()) {
        const bool ci = (sortOptions_ & vsoCaseInsensitive) != 0;
        const bool desc = (sortOptions_ & vsoDescendSort) != 0;
        // std::sort is not stable, so records with equal keys may come out in any order.
        // Descending order is obtained by reversing the comparison.
        std::sort(visible_.begin(), visible_.end(), [&](TVolgaRecord* a, TVolgaRecord* b) {
            int c = VolgaCompareRecords(keys, a->Data, b->Data, ci);
            return desc ? c > 0 : c < 0;
        });
        sorted_ = true;
    }
    // The position is reset here and then set to the remembered record if it is still visible.
    // Otherwise it falls back to the first record, or stays at -1 when the list is empty.
    current_ = -1;
    if (open) {
        if (keepPosition && remembered) {
            auto it = std::find(visible_.begin(), visible_.end(), remembered);
            if (it != visible_.end()) current_ = static_cast<int>(it - visible_.begin());
        }
        if (current_ < 0 && !visible_.empty()) current_ = 0;
        // bof_ holds on the first record and on an empty list. eof_ holds only when the list is
        // empty.
        bof_ = current_ <= 0;
        eof_ = visible_.empty();
        if (AutoCalcFields)
            ComputeCalcFields(
                CurrentRecord() ? TVolgaRecordView(CurrentRecord()->Data) : TVolgaRecordView(),
                currentCalc_);
        if (AfterScroll) AfterScroll(*this);
        NotifyDetails();
    }
}

// An inactive dataset keeps its list until it is opened.
void TVolgaDataset::Rebuild() {
    if (!Active()) return;
    BuildVisibleList(true);
}

void TVolgaDataset::SetIndexFieldNames(const std::string& names) {
    indexFieldNames_ = names;
    // The new order takes effect at once when the dataset is open, and the current record is kept.
    if (Active()) BuildVisibleList(true);
}

void TVolgaDataset::SetSortOptions(TVolgaSortOptions options) {
    sortOptions_ = options;
    if (Active()) BuildVisibleList(true);
}

void TVolgaDataset::SetFilter(const std::string& text) {
    filter_.SetText(text, FormatSettings());  // on an error the filter is left empty
    // A filter text changes nothing while filtering is off, so the list is rebuilt only when
    // filtered_ is set.
    if (Active() && filtered_) BuildVisibleList(true);
}

void TVolgaDataset::SetFiltered(bool on) {
    // The edit is posted before filtered_ changes, so it is stored under the old filter setting.
    if (Active()) PostPendingEdit();
    filtered_ = on;
    if (Active()) {
        // Switching the filter on or off drops the old position and moves to the first visible
        // record.
        BuildVisibleList(false);
        First();
    }
}

void TVolgaDataset::SetRange(const std::vector<TVolgaValue>& start,
                             const std::vector<TVolgaValue>& end) {
    // The range keys come from RangeFieldNames, which can differ from the sort fields.
    CheckActive();
    rangeKeys_ = cursor_->FieldList(RangeFieldNames);
    // Fresh buffers mean that keys without a given value keep the empty buffer contents. Those
    // keys are not compared anyway, because of the counts stored below.
    rangeStart_ = cursor_->NewBuffer();
    rangeEnd_ = cursor_->NewBuffer();
    const TVolgaFormatSettings& fmt = FormatSettings();
    // Values beyond the number of range keys are ignored. Each value is converted through its text
    // in the current format settings.
    size_t ns = std::min(start.size(), rangeKeys_.size());
    size_t ne = std::min(end.size(), rangeKeys_.size());
    for (size_t i = 0; i < ns; ++i)
        VolgaTextToValue(*rangeKeys_[i], start[i].AsText(fmt), rangeStart_, fmt);
    for (size_t i = 0; i < ne; ++i)
        VolgaTextToValue(*rangeKeys_[i], end[i].AsText(fmt), rangeEnd_, fmt);
    rangeStartCount_ = {static_cast<int>(ns)};
    rangeEndCount_ = {static_cast<int>(ne)};
    rangeActive_ = true;
    // A new range always discards the current position.
    BuildVisibleList(false);
}

void TVolgaDataset::CancelRange() {
    // Cancelling twice does nothing. Cancelling while closed only clears the flag.
    if (!rangeActive_) return;
    rangeActive_ = false;
    if (Active()) BuildVisibleList(false);
}

// ---------------------------------------------------------------------------------------------
// Locating

std::vector<TVolgaField*> TVolgaDataset::PrepareKeyBuffer(const std::string& fieldNames,
                                                          const std::vector<TVolgaValue>& values,
                                                          bool& emptyValue) {
    std::vector<TVolgaField*> keys;
    emptyValue = false;
    // A name that FindField does not resolve is reported through Error.
    for (const std::string& name : VolgaSplitNames(fieldNames)) {
        TVolgaDataField* df = FindField(name);
        if (!df) Error(VolgaFormat("Field '%s' not found", name.c_str()));
        // Calculated fields, fields without storage and BLOB fields cannot be key fields, since
        // the search compares stored values.
        if (df->Calculated() || !df->stored_ || IsBlobType(df->stored_->DataType))
            Error("There are calc or BLOB fields in list of key fields");
        keys.push_back(const_cast<TVolgaField*>(df->stored_));
    }
    // keyBuffer_ is shared state: FindKey and the typed comparisons in Locate both read it after
    // this call.
    keyBuffer_ = cursor_->NewBuffer();
    const TVolgaFormatSettings& fmt = FormatSettings();
    for (size_t i = 0; i < keys.size(); ++i) {
        // Fewer values than key fields sets emptyValue. Locate and Lookup then report no match.
        if (i >= values.size()) {
            emptyValue = true;
            break;
        }
        std::string text = values[i].AsText(fmt);
        // Boolean values are written as TRUE or FALSE, whatever AsText gives, before conversion.
        if (values[i].kind() == TVolgaValue::Kind::Bool) text = values[i].AsBool() ? "TRUE" : "FALSE";
        // An empty text flags emptyValue but is still converted, so the buffer stays complete.
        if (text.empty()) emptyValue = true;
        VolgaTextToValue(*keys[i], text, keyBuffer_, fmt);
    }
    return keys;
}

void TVolgaDataset::FindKey(const std::vector<TVolgaField*>& keys, int& index) {
    index = -1;
    // Binary search when the visible list is sorted on the searched fields.
    std::vector<std::string> idx = VolgaSplitNames(indexFieldNames_);
    // A binary search needs a case-sensitive sort whose leading index fields are the searched
    // fields, in the same order. Index names are matched without regard to case.
    bool prefix = sorted_ && !(sortOptions_ & vsoCaseInsensitive) && idx.size() >= keys.size();
    for (size_t i = 0; prefix && i < keys.size(); ++i)
        if (!VolgaSameTextCI(idx[i], keys[i]->Name)) prefix = false;
    if (prefix) {
        int pos = FindSortedPosition(keyBuffer_, keys, true);
        // FindSortedPosition gives a position that may hold a different key or lie past the end.
        // Only an exact match of all keys counts.
        if (pos < static_cast<int>(visible_.size()) &&
            VolgaCompareRecords(keys, visible_[static_cast<size_t>(pos)]->Data, keyBuffer_, false) == 0)
            index = pos;
        return;
    }
    // Otherwise a linear scan returns the first visible record whose keys all equal the buffer.
    for (size_t i = 0; i < visible_.size(); ++i) {
        if (VolgaCompareRecords(keys, visible_[i]->Data, keyBuffer_, false) == 0) {
            index = static_cast<int>(i);
            return;
        }
    }
}

bool TVolgaDataset::Locate(const std::string& fieldNames, const std::vector<TVolgaValue>& values,
                           TLocateOptions options) {
    CheckActive();
    PostPendingEdit();
    // An empty list, field list or value list returns false without raising an error.
    if (visible_.empty() || fieldNames.empty() || values.empty()) return false;
    bool emptyValue = false;
    std::vector<TVolgaField*> keys = PrepareKeyBuffer(fieldNames, values, emptyValue);
    if (keys.empty() || emptyValue) return false;
    int found = -1;
    // With no options the search is exact and typed, and may use FindKey's binary search.
    if (options == 0) {
        FindKey(keys, found);
    } else {
        const TVolgaFormatSettings& fmt = FormatSettings();
        std::vector<std::string> keyTexts;
        // PrepareKeyBuffer sets emptyValue when there are fewer values than keys, so values[i]
        // exists for every key here.
        for (size_t i = 0; i < keys.size(); ++i) {
            std::string t = values[i].AsText(fmt);
            keyTexts.push_back((options & loCaseInsensitive) ? VolgaUpper(t) : t);
        }
        for (size_t r = 0; r < visible_.size() && found < 0; ++r) {
            const TVolgaRecordView d = visible_[r]->Data;
            bool all = true;
            for (size_t i = 0; i < keys.size() && all; ++i) {
                const TVolgaField& f = *keys[i];
                // Text fields are matched as text, so both case folding and partial keys apply.
                // With loPartialKey the key "Sm" matches "Smith".
                if (f.DataType == TVolgaFieldType::SmallStr || f.DataType == TVolgaFieldType::String) {
                    std::string v = f.GetText(d);
                    if (v.empty()) {
                        all = false;  // an empty field value matches nothing
                        break;
                    }
                    if (options & loCaseInsensitive) v = VolgaUpper(v);
                    if (options & loPartialKey)
                        all = v.compare(0, keyTexts[i].size(), keyTexts[i]) == 0;
                    else
                        all = v == keyTexts[i];
                } else {
                    // For Date, DateTime and Int64 fields a zero value counts as no value and
                    // matches nothing.
                    bool nullable = f.DataType == TVolgaFieldType::Date ||
                                    f.DataType == TVolgaFieldType::DateTime ||
                                    f.DataType == TVolgaFieldType::Int64;
                    if (nullable && f.IsZero(d)) {
                        all = false;
                        break;
                    }
                    // Other types are compared with their typed value in keyBuffer_, and the
                    // Locate options have no effect on them.
                    all = VolgaCompareValues(f, d, keyBuffer_, false) == 0;
                }
            }
            // The first matching record in visible order wins, and the outer loop stops.
            if (all) found = static_cast<int>(r);
        }
    }
    if (found < 0) return false;
    // The position moves only on success. bof_ is set only when the match is the first record.
    SetCurrent(found);
    bof_ = found == 0;
    eof_ = false;
    return true;
}

std::vector<TVolgaValue> TVolgaDataset::Lookup(const std::string& fieldNames,
                                               const std::vector<TVolgaValue>& values,
                                               const std::string& resultFields) {
    std::vector<TVolgaValue> out;
    // Unlike Locate, an inactive dataset gives an empty result instead of an error.
    if (!Active() || visible_.empty() || values.empty()) return out;
    bool emptyValue = false;
    std::vector<TVolgaField*> keys = PrepareKeyBuffer(fieldNames, values, emptyValue);
    if (keys.empty() || emptyValue) return out;
    int found = -1;
    // Lookup always searches exactly, with no case or partial-key options.
    FindKey(keys, found);
    if (found < 0) return out;
    for (const std::string& name : VolgaSplitNames(resultFields)) {
        TVolgaDataField& f = FieldByName(name);
        // Values are read from the found record by its visible index, so the current record does
        // not move.
        out.push_back(ValueAt(found, f.FieldNo()));
    }
    return out;
}
