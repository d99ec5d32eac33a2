// The start-up check of the storage runs' leftovers. A recycling or backup run cut off by a kill,
// a crash or a power cut (or one of an older program) can leave records that do not name where
// their recordings are: the backup run labels its batch before it moves the recordings, and the
// recycling run saves its marks before it deletes them. Before any call can begin, each record
// is brought back in line with the files:
//  - labelled for a backup medium, its recording still in the recordings folder: back on the
//    main medium (a whole copy the move had already made in the backup area goes);
//  - marked "to be deleted", its recording gone: the deletion is finished, the record goes;
//  - marked "to be deleted", its recording still there: back on the main medium, unmarked.
// The used space is then counted from the recordings folder itself. Main thread only (it edits
// the Calls records through the calls store).
#pragma once

#include <QHash>
#include <QString>
#include <cstdint>

class TLiveSettings;
class TfmPelmorantDB;

class TStorageRepair {
public:
    struct Summary {
        int BackToMain = 0;
        int DeletionsFinished = 0;
        int Unmarked = 0;
        bool Changed() const { return BackToMain + DeletionsFinished + Unmarked > 0; }
    };

    TStorageRepair(TfmPelmorantDB& db, TLiveSettings& settings);

    // Mends the records, saves the Calls table when anything changed and logs what it did.
    // Throws std::exception with the engine's text when the table cannot be written; the
    // records stay mended in memory and reach the file with its next save.
    Summary Repair();

    // The used space of the recordings in `folder` (its files, not its subfolders), each file
    // rounded to KB as a call's size is when it is filed.
    static int32_t UsedSpaceKb(const QString& folder);

private:
    // The names and sizes of the ordinary files in `folder`.
    static QHash<QString, qint64> Files(const QString& folder);
    void RemoveAreaCopy(const QString& name, qint64 size) const;

    TfmPelmorantDB& db_;
    TLiveSettings& settings_;
};
