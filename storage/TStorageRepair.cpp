#include "TStorageRepair.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "DatabaseTexts.h"
#include "StorageTexts.h"
#include "TDatasetModel.h"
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
    if (!db_.tblCalls.Active()) return summary;
    const QHash<QString, qint64> recordings = Files(settings_.edtFolder);
    const std::string main = DatabaseTexts::kMainStorageMedium;
    const std::string toBeDeleted = T::kToBeDeleted;

    TVolgaTable& t = db_.tblRecycle;
    if (!t.Active())
        t.Open();
    else
        t.Rebuild();
    const int labelField = t.FieldByName("mediumLabel").FieldNo();
    const int typeField = t.FieldByName("mediumType").FieldNo();
    const int nameField = t.FieldByName("fileName").FieldNo();
    const auto setMain = [&] {
        t.Edit();
        t.FieldByName("mediumLabel").SetAsString(main);
        t.FieldByName("mediumType").SetAsInteger(0);
        t.Post();
    };

    if (db_.CallsModel) db_.CallsModel->BeginUpdate();
    try {
        // From the last row up, so that a deleted record moves no row still to be looked at.
        for (int row = t.RecordCount() - 1; row >= 0; --row) {
            const std::string label = t.TextAt(row, labelField);
            const bool marked = label == toBeDeleted;
            const std::string type = t.TextAt(row, typeField);
            const bool backup = !marked && !type.empty() && type != "0";
            if (!marked && !backup) continue;
            const QString name = QString::fromStdString(t.TextAt(row, nameField)).trimmed();
            const bool there = TfmPelmorantDB::IsSafeFileName(name) && recordings.contains(name);
            if (backup && !there) continue;  // on its backup medium, or in the area for it
            t.SetRecNo(row + 1);
            if (backup) {
                setMain();
                RemoveAreaCopy(name, recordings.value(name));
                ++summary.BackToMain;
            } else if (there) {
                setMain();
                ++summary.Unmarked;
            } else {
                t.Delete();
                ++summary.DeletionsFinished;
            }
        }
        if (summary.Changed()) {
            t.SaveChanges();
            if (db_.tblCalls.Active()) db_.tblCalls.Rebuild();
        }
    } catch (...) {
        if (t.State() == TDataSetState::dsEdit) t.Cancel();
        if (db_.CallsModel) db_.CallsModel->EndUpdate();
        throw;
    }
    if (db_.CallsModel) db_.CallsModel->EndUpdate();

    if (summary.BackToMain > 0)
        LogGeneral(T::kRepairBackToMain + QString::number(summary.BackToMain));
    if (summary.DeletionsFinished > 0)
        LogGeneral(T::kRepairDeletionsFinished + QString::number(summary.DeletionsFinished));
    if (summary.Unmarked > 0) LogGeneral(T::kRepairUnmarked + QString::number(summary.Unmarked));
    return summary;
}
