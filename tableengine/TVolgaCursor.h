// The in-memory form of one table: field descriptors and record objects, with the loading and
// saving of the table file image.
//
// Threads: not thread-safe. A cursor belongs to the thread of the datasets over it (see
// TVolgaDataset.h); every dataset sharing it (the clones of a table) must live on that thread.
// Only the static image functions (BuildEmptyImage) and a cursor that no dataset uses (the
// table tool, a check of a file) may be used on another thread, by one thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "TVolgaField.h"
#include "TVolgaGroupIndex.h"
#include "TVolgaKeyIndex.h"
#include "TVolgaRecord.h"
#include "TVolgaRecordList.h"
#include "TVolgaRecordStore.h"
#include "TVolgaRecordView.h"
#include "VolgaTypes.h"

class TVolgaEnv;

// A field definition for a new table (name, declared type, declared length).
struct TVolgaFieldDef {
    std::string Name;
    TFieldType DataType = TFieldType::ftString;
    int Size = 0;
};

class TVolgaCursor {
public:
    using ProgressCallback = std::function<void(int percent)>;
    // Returns false to reject the record (queries use it); it is then not kept. Rejected
    // records still count as read: the load stops after the declared number.
    using LoadHook = std::function<bool(TVolgaCursor&, TVolgaRecord&)>;
    // Sees one record of a walk; `read` records so far (this one included) of `declared`.
    using RecordVisitor =
        std::function<void(const TVolgaRecord&, uint32_t read, uint32_t declared)>;
    // Interactive password prompt: fills the password and returns true, or false on Cancel.
    // `attempt` counts from 1; `lastAttempt` is true for the third.
    using PasswordPrompt = std::function<bool(std::string& password, int attempt)>;

    TVolgaCursor();
    ~TVolgaCursor();
    TVolgaCursor(const TVolgaCursor&) = delete;
    TVolgaCursor& operator=(const TVolgaCursor&) = delete;

    // Image of an empty plain table for the definitions; throws EVolgaError
    // "Error creating table (no field descriptions)" when there are none.
    static std::string BuildEmptyImage(const std::vector<TVolgaFieldDef>& defs);

    // Parses a whole image. On failure `message` holds the reason and the cursor is emptied
    // (unless PartialOpen is set and some records were read: then the records read are kept,
    // true is returned and `message` still holds the reason of the first fault). With
    // PartialOpen a damaged record does not end the reading: its bytes are skipped and the
    // reading goes on at the next record that checks out whole, and SkippedRecords() says how
    // many of the records the image declares were not read.
    bool LoadFromImage(std::string_view image, std::string& message);
    // Reads the header and the field descriptions only.
    bool LoadHeader(std::string_view image, std::string& message);
    // Reads a whole image as LoadFromImage does, with the same checks, result and message
    // (PartialOpen included), but builds no records: `recordCount` is the number of records a
    // load would keep without a load hook (OnLoadRecord is not called). The fields stay loaded.
    bool CheckImage(std::string_view image, std::string& message, int& recordCount);
    // Reads a whole image as LoadFromImage does, with the same checks, result and message
    // (PartialOpen included), but keeps no records: `each` sees every record in file order, one
    // object refilled for each. The fields stay loaded. For a table that is only read out once:
    // its records never all take memory together.
    bool StreamImage(std::string_view image, std::string& message, const RecordVisitor& each);

    // Appends the complete image of the table to `out`; returns its length.
    size_t BuildImage(std::string& out);
    // Estimated image size (exact for plain tables).
    size_t EstimatedImageSize() const;

    // Writes the image to `fileName` (options: savAutoBackup, savSortOnIndex). The file is
    // replaced atomically. Throws EVolgaError with the system's file error on failure.
    void SaveToFile(const std::string& fileName, TVolgaSaveOptions options, bool caseInsensitive,
                    const std::string& indexFieldNames);

    // Exchanges the whole contents (fields, records, state) with another cursor.
    void Swap(TVolgaCursor& other);
    // Releases fields and records.
    void Clear();
    // Releases the records only (the fields stay).
    void ClearRecords();

    // Fields.
    int FieldCount() const { return static_cast<int>(fields_.size()); }
    TVolgaField* Field(int index) { return fields_[index].get(); }
    const TVolgaField* Field(int index) const { return fields_[index].get(); }
    TVolgaField* FieldByName(std::string_view name) const;  // ignoring case; nullptr if none
    // Descriptors for a ";"-separated list; unknown names and BLOB-family fields are skipped.
    std::vector<TVolgaField*> FieldList(std::string_view names) const;
    size_t RecordSize() const { return recordSize_; }
    size_t VarCount() const { return varCount_; }
    const std::string& FieldDescriptionText() const { return sectionText_; }

    // Records in physical order (every status). They live in the cursor's record store.
    int RecordCount() const { return static_cast<int>(records_.size()); }
    TVolgaRecord* Record(int index) { return store_->At(records_[static_cast<size_t>(index)]); }
    TVolgaRecordList Records() const { return {records_, *store_}; }
    // Bytes the records and their values take (for the benchmarks and tests).
    size_t RecordMemory() const {
        return store_->MemoryUse() + records_.capacity() * sizeof(uint32_t);
    }
    // The records grouped by the text of the field named GroupField (a String field; set it
    // before the load): built with the records and kept as they are posted and undone.
    std::string GroupField;
    // The records whose `field` may hold `text` (a superset: each must still be checked), in
    // record order; false when the records are not grouped by `field`.
    bool GroupCandidates(const TVolgaField& field, std::string_view text,
                         std::vector<uint32_t>& out) const;
    // The records found by the text of the field named KeyField (a String field meant to hold a
    // value of its own in each record; set it before the load): indexed with the records and
    // kept as they are posted and undone.
    std::string KeyField;
    // The first live record, in the cursor's order, whose `field` holds `text` exactly; null when
    // none does. Found through the index when `field` is the key field, else by a pass.
    TVolgaRecord* FindKey(const TVolgaField& field, std::string_view text) const;
    // The records of numbers GroupCandidates gave (the list must outlive the view).
    TVolgaRecordList ListOf(const std::vector<uint32_t>& numbers) const {
        return {numbers, *store_};
    }

    // A zero-filled buffer shaped for this table.
    TVolgaRecordData NewBuffer() const;

    // Posting. With `existing` null a new record is appended as rsInserted (the AutoInc field
    // gets the next value) and returned; otherwise the buffer is copied into `existing`.
    // Returns null and sets `message` when the record is not in the list or deleted.
    TVolgaRecord* PostRecord(const TVolgaRecordData& source, TVolgaRecord* existing,
                             std::string& message);
    bool DeleteRecord(TVolgaRecord* record, std::string& message);
    // Takes the record's backup copy unless it has one.
    void BackupRecord(TVolgaRecord* record);
    // The record's values as they were at its first edit since the load or the last commit;
    // null when it has not been edited since.
    const TVolgaRecordData* BackupOf(const TVolgaRecord* record) const;
    // Sets a record's values as they stand in `source` (AutoInc included) and its stored size;
    // for results that are built, not posted.
    void SetRecordValues(TVolgaRecord* record, const TVolgaRecordData& source);
    void RestoreRecord(TVolgaRecord* record);
    void UndoAllChanges();
    void CommitAllChanges();
    // Recomputes the stored size of a record from its values.
    int32_t ComputeStoredSize(TVolgaRecordView data) const;
    // Sorts the record list by the named fields.
    void SortRecords(const std::string& indexFieldNames, bool caseInsensitive);

    // Table state.
    std::string Notes;
    std::string Password;
    uint8_t PasswordBlock[40] = {};
    bool PartialOpen = false;
    ProgressCallback OnProgress;
    LoadHook OnLoadRecord;
    PasswordPrompt OnPasswordPrompt;
    TVolgaEnv* Env = nullptr;  // file access; the default environment when null

    // The declared records the last partial load (or check, or stream) could not read.
    int SkippedRecords() const { return skippedRecords_; }

    TVolgaField* AutoIncField() const { return autoIncField_; }
    int32_t LastAutoInc() const { return lastAutoInc_; }

private:
    enum class LoadMode { Header, Records, Check, Stream };
    bool LoadInternal(std::string_view image, std::string& message, LoadMode mode,
                      uint32_t* checked, const RecordVisitor* each = nullptr);
    bool ParseSection(std::string_view section, uint32_t fieldCount);
    void Layout();
    bool FindPassword(std::string& dataKey);
    void AddField(std::unique_ptr<TVolgaField> f);
    void SetAutoInc(TVolgaRecord* record, int64_t value);
    bool Holds(const TVolgaRecord* record) const;
    // The texts a record is indexed by (its group's, its key).
    struct IndexTexts {
        std::string Group, Key;
    };
    void StartIndexes(uint32_t expected);
    void FinishIndexes();
    IndexTexts IndexedTexts(const TVolgaRecord* record) const;
    void RecordOrderChanged();
    void Reindex(TVolgaRecord* record, const IndexTexts& before);
    void AddKey(const TVolgaRecord* record, uint32_t number);

    std::vector<std::unique_ptr<TVolgaField>> fields_;
    std::unique_ptr<TVolgaRecordStore> store_;
    // The records' numbers in the store (TVolgaRecordStore::Number), in the cursor's order.
    std::vector<uint32_t> records_;
    // Copies taken at the first edit since the load or the last commit.
    std::unordered_map<const TVolgaRecord*, TVolgaRecordData> backups_;
    const TVolgaField* groupField_ = nullptr;  // null: no grouping
    TVolgaGroupIndex group_;
    const TVolgaField* keyField_ = nullptr;  // null: no key index
    TVolgaKeyIndex keys_;
    bool storeOrder_ = true;  // records_ lists the numbers ascending
    std::string sectionText_;
    size_t recordSize_ = 0;
    size_t varCount_ = 0;
    TVolgaField* autoIncField_ = nullptr;
    int32_t lastAutoInc_ = 0;
    int skippedRecords_ = 0;
};
