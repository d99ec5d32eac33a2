/*
 * Runs or closes the search in the calls store and keeps the store's error text; resultChanged is
 * emitted either way, before any error is shown.
 */
#include "TCallSearch.h"

#include "TMessages.h"
#include "TfmPelmorantDB.h"

TCallSearch::TCallSearch(TfmPelmorantDB& db, QObject* parent) : QObject(parent), db_(db) {}

bool TCallSearch::Search(const QString& statement) {
    lastError_ = db_.Calls().Search(statement);
    Done();
    if (!lastError_.isEmpty()) ShowMessage(lastError_);
    return lastError_.isEmpty();
}

void TCallSearch::Clear() {
    lastError_ = db_.Calls().CloseSearch();
    Done();
}

void TCallSearch::Done() {
    emit resultChanged();
}
