/*
 * A table dataset whose cursor comes from one of four sources chosen by loadMode_: an empty image
 * built from the field definitions, a file under the database path, another table's cursor (a
 * clone) or a stream. The setters that change the source close the table first. A source keeps a
 * list of its clones, which share its cursor. Saving a clone writes the source's file and rebuilds
 * the source, and NotifySharers resyncs the other sharers of a cursor. Exporting a file table that
 * has no calculated fields, filter, index field names, master or autoincrement field reads the
 * file record by record through ForEachRecord instead of loading it whole.
 */
#include "TVolgaTable.h"

#include <algorithm>

#include "EVolgaError.h"
#include "TVolgaDatabase.h"
#include "TVolgaEnv.h"
#include "TVolgaQImage.h"

TVolgaTable::TVolgaTable(TVolgaDatabase* database) : TVolgaDataset(database) {}

TVolgaTable::~TVolgaTable() {
    // Clones of this table close and forget their source.
    for (TVolgaTable* clone : std::vector<TVolgaTable*>(clones_)) {
        // Errors are swallowed because a destructor must not throw; each clone falls back to
        // lmClear, so a later Open does not reach the destroyed source.
        try {
            clone->Close();
        } catch (...) {
        }
        clone->cloneSource_ = nullptr;
        clone->loadMode_ = TVolgaLoadMode::lmClear;
    }
    clones_.clear();
    try {
        Close();
    } catch (...) {
    }
    // A clone leaves its source's list, so the source no longer touches it.
    if (cloneSource_) std::erase(cloneSource_->clones_, this);
}

void TVolgaTable::SetTableName(const std::string& name) {
    Close();
    tableName_ = name;
    if (Database() && !Database()->DatabasePath().empty()) {
        // With a database path set, only the part after the last slash is kept; FileName adds the
        // path again.
        size_t slash = tableName_.rfind('/');
        if (slash != std::string::npos) tableName_ = tableName_.substr(slash + 1);
    }
    // An empty name means an empty table built from the field definitions.
    loadMode_ = tableName_.empty() ? TVolgaLoadMode::lmClear : TVolgaLoadMode::lmFile;
}

void TVolgaTable::SetLoadMode(TVolgaLoadMode mode) {
    Close();
    loadMode_ = mode;
}

void TVolgaTable::SetCloneDS(TVolgaTable* source) {
    Close();
    // The table leaves the old source's list; the new source lists it only when it loads (lmClone
    // in LoadData).
    if (cloneSource_) std::erase(cloneSource_->clones_, this);
    cloneSource_ = source;
    loadMode_ = source ? TVolgaLoadMode::lmClone : TVolgaLoadMode::lmClear;
}

void TVolgaTable::SetPassword(const std::string& password) {
    password_ = password;
    // On an open table the new password goes into the cursor at once and the change count rises by
    // one.
    if (Active() && cursor_) {
        cursor_->Password = password;
        ChangeCountDelta(+1);
    }
}

std::string TVolgaTable::FileName() const {
    // A name holding a slash, or a table with no database path, is used as it stands. Example:
    // path "/data/" and name "t.vdb" give "/data/t.vdb", since the two are joined with nothing
    // between them.
    if (!Database() || Database()->DatabasePath().empty() ||
        tableName_.find('/') != std::string::npos)
        return tableName_;
    return Database()->DatabasePath() + tableName_;
}

void TVolgaTable::PrepareCursor(TVolgaCursor& cursor) {
    cursor.Env = FileAccess();
    cursor.Password = password_;
    cursor.PartialOpen = PartialOpen;
    cursor.GroupField = GroupField;
    cursor.KeyField = KeyField;
    cursor.OnPasswordPrompt = OnPassword;
    // Load progress reaches this table's callback; load removes the hook again once the cursor has
    // loaded.
    cursor.OnProgress = [this](int percent) { NotifyCallback(percent); };
}

void TVolgaTable::LoadData() {
    TVolgaEnv* env = FileAccess();
    // Each non-clone source goes through this helper: a fresh cursor reads either the header alone
    // or the whole image, and the password it ends with is kept.
    auto load = [&](std::string_view image) {
        auto fresh = std::make_unique<TVolgaCursor>();
        PrepareCursor(*fresh);
        std::string message;
        bool ok = headerOnly_ ? fresh->LoadHeader(image, message)
                              : fresh->LoadFromImage(image, message);
        fresh->OnProgress = nullptr;
        if (!ok) Error("Error opening table: " + message);
        password_ = fresh->Password;
        if (ownedCursor_) {
            // A refresh: the cursor object stays (clones point at it), its contents change.
            ownedCursor_->Swap(*fresh);
        } else {
            SetCursor(fresh.release(), true);
        }
        if (!message.empty() && OnShowMessage) OnShowMessage(message);
    };
    switch (loadMode_) {
        case TVolgaLoadMode::lmClear: {
            std::string image = TVolgaCursor::BuildEmptyImage(FieldDefs);
            load(image);
            break;
        }
        case TVolgaLoadMode::lmFile: {
            // Mapped when read through the default environment: the records are built straight
            // from the file's pages, without a copy of the whole file first.
            std::string path = FileName();
            TVolgaQImage image;
            std::string error;
            // The file is checked and read through the environment from FileAccess.
            if (!env->FileExists(path) || !image.Load(env, path, error))
                Error(VolgaFormat("Error opening file %s", path.c_str()));
            load(image.View());
            break;
        }
        case TVolgaLoadMode::lmClone: {
            // A clone already holding its source's cursor has nothing to load.
            if (cursor_ && cloneSource_ && cursor_ == cloneSource_->Cursor()) break;  // refresh
            if (!cloneSource_ || !cloneSource_->Active() || !cloneSource_->Cursor())
                Error("Cloned table is not active!");
            SetCursor(cloneSource_->Cursor(), false);
            // The table is listed once, however often it opens.
            if (std::find(cloneSource_->clones_.begin(), cloneSource_->clones_.end(), this) ==
                cloneSource_->clones_.end())
                cloneSource_->clones_.push_back(this);
            break;
        }
        case TVolgaLoadMode::lmStream: {
            if (!LoadStream) Error("Loading stream is not assigned");
            load(*LoadStream);
            break;
        }
    }
}

void TVolgaTable::ReleaseData() {
    // A source may not release its cursor while any clone is still open on it.
    for (TVolgaTable* clone : clones_)
        if (clone->Active()) Error("Cloned tables are not closed before source dataset is closed!");
}

void TVolgaTable::SaveModified() {
    switch (loadMode_) {
        case TVolgaLoadMode::lmFile:
            // Saving uses the database's environment, or none when the table has no database.
            cursor_->Env = (Database() && Database()->Env) ? Database()->Env : nullptr;
            cursor_->SaveToFile(FileName(), SaveOptions, (SortOptions() & vsoCaseInsensitive) != 0,
                                IndexFieldNames());
            break;
        case TVolgaLoadMode::lmClone:
            if (cloneSource_ && cloneSource_->Active()) {
                cursor_->Env =
                    (cloneSource_->Database() && cloneSource_->Database()->Env)
                        ? cloneSource_->Database()->Env
                        : nullptr;
                cursor_->SaveToFile(cloneSource_->FileName(), cloneSource_->SaveOptions,
                                    (cloneSource_->SortOptions() & vsoCaseInsensitive) != 0,
                                    cloneSource_->IndexFieldNames());
                // After the source's file is written, the source is rebuilt.
                cloneSource_->Rebuild();
            }
            break;
        default: break;
    }
}

void TVolgaTable::NotifySharers() {
    // From a clone the root is its source; the root and every other active clone of it are
    // resynced, with the calling table left out.
    TVolgaTable* root = (loadMode_ == TVolgaLoadMode::lmClone && cloneSource_) ? cloneSource_ : this;
    if (root != this && root->Active()) root->ResyncAfterCursorReset();
    for (TVolgaTable* clone : root->clones_)
        if (clone != this && clone->Active()) clone->ResyncAfterCursorReset();
}

// The table opens empty from the field definitions, is written to its file, then reopens from that
// file.
void TVolgaTable::CreateTable() {
    SetLoadMode(TVolgaLoadMode::lmClear);
    Open();
    SaveToFile(FileName());
    SetLoadMode(TVolgaLoadMode::lmFile);
    Open();
}

template <class Write>
void TVolgaTable::ExportFile(const Write& write) {
    if (Active()) Error("Table must be closed to export its file");
    if (loadMode_ == TVolgaLoadMode::lmFile) {
        // The first open reads only the file's header; with streaming_ set the table stays open
        // that way and write reads the records through ForEachRecord, otherwise it closes and
        // reopens in full.
        headerOnly_ = true;
        try {
            Open();
        } catch (...) {
            // headerOnly_ is cleared on failure too, so later opens load the records.
            headerOnly_ = false;
            throw;
        }
        headerOnly_ = false;
        streaming_ = calcCount_ == 0 && !filtered_ && indexFieldNames_.empty() && !master_ &&
                     !cursor_->AutoIncField();
        if (!streaming_) Close();
    }
    try {
        Open();  // nothing more for a table already open to be read as it goes
        write();
    } catch (...) {
        // The table is closed and streaming_ cleared whether the export ends or throws.
        streaming_ = false;
        Close();
        throw;
    }
    streaming_ = false;
    Close();
}

void TVolgaTable::ExportFileToText(const std::string& fileName, char separator) {
    ExportFile([&] { ExportToText(fileName, separator); });
}

void TVolgaTable::ExportFileToXML(const std::string& fileName, const std::string& encoding) {
    ExportFile([&] { ExportToXML(fileName, encoding); });
}

void TVolgaTable::ForEachRecord(const std::function<void(int index, int total)>& each) {
    if (!streaming_) {
        TVolgaDataset::ForEachRecord(each);
        return;
    }
    // The file is read again by a separate cursor; readOverride_ is set to each record in turn, so
    // field reads inside `each` see that record, and the earlier override is restored afterwards,
    // also when the read throws.
    const std::string path = FileName();
    TVolgaCursor reader;
    PrepareCursor(reader);
    TVolgaQImage image;
    std::string error;
    if (!reader.Env->FileExists(path) || !image.Load(reader.Env, path, error))
        Error(VolgaFormat("Error opening file %s", path.c_str()));
    // The file read again has the layout the fields were bound to when the table opened.
    const TVolgaRecordView savedRead = readOverride_;
    // A record takes at least a length byte per field: no more records than that can follow,
    // whatever the header declares.
    const size_t size = image.View().size();
    auto visit = [&](const TVolgaRecord& record, uint32_t read, uint32_t declared) {
        // Example: a 1000-byte file with 10 fields caps the total at 100, whatever the header
        // declares; `read` counts from 1, hence the minus one.
        const size_t most = size / static_cast<size_t>(std::max(1, reader.FieldCount()));
        readOverride_ = record.Data;
        each(static_cast<int>(read) - 1, static_cast<int>(std::min<size_t>(declared, most)));
    };
    std::string message;
    bool ok;
    try {
        ok = reader.StreamImage(image.View(), message, visit);
    } catch (...) {
        readOverride_ = savedRead;
        throw;
    }
    readOverride_ = savedRead;
    // The password the reader ended with is kept for later opens.
    password_ = reader.Password;
    if (!ok) Error("Error opening table: " + message);
    if (!message.empty() && OnShowMessage) OnShowMessage(message);
}
