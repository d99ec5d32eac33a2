#include "TFiledCallLog.h"

#include "DatabaseTexts.h"
#include "TEventLog.h"
#include "TfmPelmorantDB.h"

TFiledCallLog::TFiledCallLog(TfmPelmorantDB& db, QObject* parent) : QObject(parent), db_(db) {
    connect(&db_.Calls(), &TCallsStore::callFiled, this, &TFiledCallLog::Filed);
}

void TFiledCallLog::Filed(int channel, const QString& folderId) {
    // The folders below the top one, as the user reads them in the tree; the top folder's name
    // when the call is filed there.
    QString path = db_.Tree.PathOf(folderId);
    if (path.contains('/')) path = path.mid(path.indexOf('/') + 1);
    LogChannel(channel, DatabaseTexts::kFiledIn + (path.isEmpty() ? folderId : path));
}
