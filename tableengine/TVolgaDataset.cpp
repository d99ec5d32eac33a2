// TVolgaDataset: the properties, the master-detail link, opening and closing, navigation, the
// change count and bookmarks. The fields are in VolgaDatasetFields.cpp, the visible list
// (filter, order, range) and locating in VolgaDatasetView.cpp, editing and saving in
// VolgaDatasetEdit.cpp, the rows for grids and exports in VolgaDatasetRows.cpp.
#include "TVolgaDataset.h"

#include <algorithm>
#include <chrono>

#include "EVolgaError.h"
#include "TVolgaDatabase.h"
#include "TVolgaEnv.h"
#include "VolgaText.h"

// Both hooks stay empty until the program installs them.
std::function<std::string()> TVolgaDataset::UniqueIdGenerator;
std::function<TDateTime()> TVolgaDataset::Now;

TVolgaDataset::TVolgaDataset(TVolgaDatabase* database) { SetDatabase(database); }

// Details are unlinked so none keeps pointing at this freed master; then this dataset leaves its
// own master's list and its database.
TVolgaDataset::~TVolgaDataset() {
    for (TVolgaDataset* d : details_) d->master_ = nullptr;
    if (master_) std::erase(master_->details_, this);
    if (database_) database_->Detach(this);
}

// Walks up from the proposed master, and meeting this dataset means the link would loop. For
// example, with A as master of B, A.SetMasterSource(B) visits B and then A, and raises. The check
// comes before any change, so a refused call keeps the old link.
void TVolgaDataset::SetMasterSource(TVolgaDataset* master) {
    for (TVolgaDataset* m = master; m; m = m->master_)
        if (m == this) Error("Circular data link");
    if (master_) std::erase(master_->details_, this);
    master_ = master;
    if (master_) master_->details_.push_back(this);
    if (Active()) ApplyMasterLink();
}

// Restricts this detail to the master's current values through SetRange over RangeFieldNames, then
// moves to the first record. With no usable master, any active range is cancelled, including one
// set by hand.
void TVolgaDataset::ApplyMasterLink() {
    if (!Active()) return;
    if (!master_ || !master_->Active() || MasterFields.empty()) {
        if (rangeActive_) CancelRange();
        return;
    }
    std::vector<TVolgaValue> values;
    if (master_->CurrentRecord()) {
        for (const std::string& name : VolgaSplitNames(MasterFields))
            values.push_back(master_->FieldByName(name).Value());
    }
    // The visible list is emptied directly, with no range and no scroll events.
    if (values.empty()) {
        // No master record: nothing matches.
        rangeActive_ = false;
        visible_.clear();
        current_ = -1;
        eof_ = bof_ = true;
        return;
    }
    SetRange(values, values);
    First();
}

// Runs after every scroll. A detail's own First scrolls it too, so nested details follow down the
// chain.
void TVolgaDataset::NotifyDetails() {
    for (TVolgaDataset* d : details_)
        if (d->Active()) d->ApplyMasterLink();
}

TVolgaEnv* TVolgaDataset::FileAccess() const {
    return (database_ && database_->Env) ? database_->Env : TVolgaEnv::Default();
}

// Closing before the detach means the close is registered with the old database.
void TVolgaDataset::SetDatabase(TVolgaDatabase* db) {
    if (db == database_) return;
    if (Active()) Close();
    if (database_) database_->Detach(this);
    database_ = db;
    if (database_) database_->Attach(this);
}

// Datasets with no database share one ISO settings object.
const TVolgaFormatSettings& TVolgaDataset::FormatSettings() const {
    static const TVolgaFormatSettings iso = TVolgaFormatSettings::Iso();
    return database_ ? database_->FormatSettings : iso;
}

void TVolgaDataset::Error(const std::string& message) const {
    throw EVolgaError(Name.empty() ? message : Name + ": " + message);
}

void TVolgaDataset::CheckActive() const {
    if (!Active()) Error("Cannot perform this operation on a closed dataset");
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

void TVolgaDataset::SetCursor(TVolgaCursor* cursor, bool owned) {
    if (owned) {
        ownedCursor_.reset(cursor);
    } else {
        ownedCursor_.reset();
    }
    cursor_ = cursor;
}

// LoadData must set the cursor. If field binding fails, the data is released and the cursor
// dropped, so the dataset stays closed. A failure inside LoadData propagates with no cleanup here.
void TVolgaDataset::Open() {
    if (Active()) return;
    if (BeforeOpen) BeforeOpen(*this);
    current_ = -1;
    auto start = std::chrono::steady_clock::now();
    LoadData();
    try {
        BindFields();
    } catch (...) {
        ReleaseData();
        cursor_ = nullptr;
        ownedCursor_.reset();
        throw;
    }
    keyBuffer_ = cursor_->NewBuffer();
    rangeActive_ = false;
    state_ = TDataSetState::dsBrowse;
    try {
        BuildVisibleList(false);
    } catch (...) {
        // A filter that names a missing field: the table opens with the filter off.
        filtered_ = false;
        BuildVisibleList(false);
    }
    current_ = visible_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = visible_.empty();
    // Calc fields for the first record are computed directly, so opening fires no BeforeScroll or
    // AfterScroll.
    ComputeCalcFields(
        CurrentRecord() ? TVolgaRecordView(CurrentRecord()->Data) : TVolgaRecordView(),
        currentCalc_);
    if (database_) database_->RegisterOpen(this, true);
    // The master link may replace the visible list with the master's range and move to its first
    // record.
    if (master_) ApplyMasterLink();
    lastOpenMs_ = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now() - start)
                                       .count());
    if (AfterOpen) AfterOpen(*this);
}

// ReleaseData runs first. If it throws, nothing below runs and the dataset stays open. A pending
// edit or insert is dropped without posting, and its one change count is taken back.
void TVolgaDataset::Close() {
    if (!Active()) return;
    if (BeforeClose) BeforeClose(*this);
    ReleaseData();  // may refuse (a source with open clones)
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) {
        state_ = TDataSetState::dsBrowse;
        ChangeCountDelta(-1);
    }
    fields_.clear();
    visible_.clear();
    current_ = -1;
    eof_ = bof_ = true;
    rangeActive_ = false;
    editCalc_.Values.clear();
    currentCalc_.Values.clear();
    cursor_ = nullptr;
    ownedCursor_.reset();
    state_ = TDataSetState::dsInactive;
    if (database_) database_->RegisterOpen(this, false);
    if (AfterClose) AfterClose(*this);
}

// ---------------------------------------------------------------------------------------------
// Navigation

TVolgaRecord* TVolgaDataset::CurrentRecord() const {
    if (current_ < 0 || current_ >= static_cast<int>(visible_.size())) return nullptr;
    return visible_[static_cast<size_t>(current_)];
}

// Every move posts a pending edit first, so a failing Post stops the move.
void TVolgaDataset::PostPendingEdit() {
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) Post();
}

// BeforeScroll fires even when the index does not change.
void TVolgaDataset::SetCurrent(int index) {
    if (BeforeScroll) BeforeScroll(*this);
    current_ = index;
    Scrolled();
}

void TVolgaDataset::Scrolled() {
    if (AutoCalcFields)
        ComputeCalcFields(
            CurrentRecord() ? TVolgaRecordView(CurrentRecord()->Data) : TVolgaRecordView(),
            currentCalc_);
    if (AfterScroll) AfterScroll(*this);
    NotifyDetails();
}

void TVolgaDataset::First() {
    CheckActive();
    PostPendingEdit();
    SetCurrent(visible_.empty() ? -1 : 0);
    bof_ = true;
    eof_ = visible_.empty();
}

void TVolgaDataset::Last() {
    CheckActive();
    PostPendingEdit();
    SetCurrent(static_cast<int>(visible_.size()) - 1);
    eof_ = true;
    bof_ = visible_.empty();
}

// At the last record nothing moves and no scroll event fires; only eof_ is set.
void TVolgaDataset::Next() {
    CheckActive();
    PostPendingEdit();
    if (current_ + 1 < static_cast<int>(visible_.size())) {
        SetCurrent(current_ + 1);
        bof_ = false;
        eof_ = false;
    } else {
        eof_ = true;
    }
}

void TVolgaDataset::Prior() {
    CheckActive();
    PostPendingEdit();
    if (current_ > 0) {
        SetCurrent(current_ - 1);
        bof_ = false;
        eof_ = false;
    } else {
        bof_ = true;
    }
}

int TVolgaDataset::RecNo() const {
    if (state_ == TDataSetState::dsInsert) return 0;
    return CurrentRecord() ? current_ + 1 : 0;
}

// The record number is clamped into the list. With 10 records, 25 goes to index 9 and 0 goes to
// index 0. An empty list does nothing.
void TVolgaDataset::SetRecNo(int recNo) {
    CheckActive();
    PostPendingEdit();
    if (visible_.empty()) return;
    int index = std::clamp(recNo, 1, static_cast<int>(visible_.size())) - 1;
    SetCurrent(index);
    bof_ = index == 0;
    eof_ = false;
}

// ---------------------------------------------------------------------------------------------
// Change counting

void TVolgaDataset::RaiseNeedToSave() {
    if (OnNeedToSaveChange) OnNeedToSaveChange(*this);
}

// The count never drops below zero. The database and OnNeedToSaveChange hear only of crossings
// between zero and nonzero. For example, 0 to 1 registers a change, 1 to 2 is silent, and 1 to 0
// registers that none remain.
void TVolgaDataset::ChangeCountDelta(int delta) {
    int old = changeCount_;
    changeCount_ = std::max(0, changeCount_ + delta);
    if (old == 0 && changeCount_ > 0) {
        if (database_) database_->RegisterChanged(this, true);
        RaiseNeedToSave();
    } else if (delta < 0 && old > 0 && changeCount_ == 0) {
        if (database_) database_->RegisterChanged(this, false);
        RaiseNeedToSave();
    }
}

// Notifies even when the count was already zero.
void TVolgaDataset::ResetChangeCount() {
    changeCount_ = 0;
    if (database_) database_->RegisterChanged(this, false);
    RaiseNeedToSave();
}

void TVolgaDataset::NotifyCallback(int percent) {
    if (OnCallback) OnCallback(*this, percent);
}

// ---------------------------------------------------------------------------------------------
// Bookmarks

TVolgaBookmark TVolgaDataset::GetBookmark() const { return CurrentRecord(); }

// A bookmark that is null, filtered out or no longer visible leaves the position unchanged, with
// no error and no events.
void TVolgaDataset::GotoBookmark(TVolgaBookmark b) {
    CheckActive();
    PostPendingEdit();
    auto it = std::find(visible_.begin(), visible_.end(), b);
    if (it == visible_.end()) return;
    SetCurrent(static_cast<int>(it - visible_.begin()));
    bof_ = current_ == 0;
    eof_ = false;
}

bool TVolgaDataset::BookmarkValid(TVolgaBookmark b) const {
    return b && std::find(visible_.begin(), visible_.end(), b) != visible_.end();
}

// Orders bookmarks by record address, not by position in the visible list.
int TVolgaDataset::CompareBookmarks(TVolgaBookmark a, TVolgaBookmark b) const {
    if (a == b) return 0;
    return std::less<TVolgaBookmark>()(a, b) ? -1 : 1;
}
