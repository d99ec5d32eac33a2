/*
 * Builds the search grid's model over the calls store's search result with a fixed column list,
 * and suspends it between the store's searchAboutToChange and searchChanged signals.
 */
#include "TSearchModel.h"

#include "DatabaseTexts.h"
#include "TCallsStore.h"

TSearchModel::TSearchModel(TCallsStore& calls, QObject* parent) : TDatasetModel(parent) {
    SetDataset(calls.SearchResult(), SearchColumns());
    SuspendWhile(&calls, &TCallsStore::searchAboutToChange, &TCallsStore::searchChanged);
}

std::vector<TDatasetModel::Column> TSearchModel::SearchColumns() {
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    // Unlike the logger's columns, Duration and Direction take the view's default width here, and
    // a Folder column follows Direction.
    return {{"Channel", "Channel", 0, Qt::AlignCenter},
            {"Date", "Date", 0, left, SampleDate()},
            {"Time", "startTime", 0, left, SampleTime()},
            {"Duration", "duration", 0, left, SampleDuration()},
            {"Direction", "callDir", 0},
            {"Folder", "Folder", 100},
            {"DTMF digits", "dtmf", 80},
            {"Caller ID", "callerID", 80, left, SampleNumber()},
            {"Memo", "Memo", 120},
            {"Medium label", "mediumLabel", 150, left, DatabaseTexts::kMainStorageMedium}};
}
