#include "TStorageRepair.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "StorageTexts.h"
#include "TEventLog.h"
#include "TLiveSettings.h"
#include "TfmPelmorantDB.h"

namespace T = StorageTexts;

TStorageRepair::TStorageRepair(TfmPelmorantDB& db, TLiveSettings& settings)
    : db_(db), settings_(settings) {}

QHash<QString, qint64> TStorageRepair::Files(const QString& folder) {
    QHash<QString, qint64> files;
    if (folder.isEmpty()) return files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    while (it.hasNext()) {
        it.next();
        files.insert(it.fileName(), it.fileInfo().size());
    }
    return files;
}

int32_t TStorageRepair::UsedSpaceKb(const QString& folder) {
    long long sum = 0;
    for (const qint64 size : Files(folder)) sum += TfmPelmorantDB::RoundFileSizeKb(size);
    return static_cast<int32_t>(std::min<long long>(sum, INT32_MAX));
}

// A move onto another volume copies the recording into the area before it removes the
// original: a kill in between leaves both. Only a whole copy (of the same size) is ours to
// remove; the backup area holds nothing else of that name.
void TStorageRepair::RemoveAreaCopy(const QString& name, qint64 size) const {
    QString area = settings_.edtbackupFolder;
    if (area.isEmpty()) return;
    if (!area.endsWith('/')) area += '/';
    const QFileInfo copy(area + name);
    if (copy.isFile() && !copy.isSymLink() && copy.size() == size) QFile::remove(area + name);
}

TStorageRepair::Summary TStorageRepair::Repair() {
    Summary summary;
    TCallsStore& calls = db_.Calls();
    if (!calls.IsOpen()) return summary;
    const QHash<QString, qint64> recordings = Files(settings_.edtFolder);
    const QString toBeDeleted = T::kToBeDeleted;
    // The area copies of the recordings back on the main medium, removed once that is saved.
    QStringList areaCopies;
    using Fix = TCallsStore::MediumFix;
    calls.FixMedia([&](const TRecordWalk::Record& r) {
        const bool marked = r.Label == toBeDeleted;
        const bool backup = !marked && r.Type != 0;
        if (!marked && !backup) return Fix::Keep;
        const bool there =
            TfmPelmorantDB::IsSafeFileName(r.FileName) && recordings.contains(r.FileName);
        if (backup && !there) return Fix::Keep;  // on its backup medium, or in the area for it
        if (backup) {
            areaCopies << r.FileName;
            ++summary.BackToMain;
            return Fix::ToMain;
        }
        if (there) {
            ++summary.Unmarked;
            return Fix::ToMain;
        }
        ++summary.DeletionsFinished;
        return Fix::Delete;
    });
    for (const QString& name : areaCopies) RemoveAreaCopy(name, recordings.value(name));

    if (summary.BackToMain > 0)
        LogGeneral(T::kRepairBackToMain + QString::number(summary.BackToMain));
    if (summary.DeletionsFinished > 0)
        LogGeneral(T::kRepairDeletionsFinished + QString::number(summary.DeletionsFinished));
    if (summary.Unmarked > 0) LogGeneral(T::kRepairUnmarked + QString::number(summary.Unmarked));
    return summary;
}
