/*
 * Builds the logger grid's model over the calls store's shown calls with a fixed column list, and
 * suspends it between the store's callsAboutToChange and callsChanged signals.
 */
#include "TLoggerModel.h"

#include "DatabaseTexts.h"
#include "TCallsStore.h"

TLoggerModel::TLoggerModel(TCallsStore& calls, QObject* parent) : TDatasetModel(parent) {
    SetDataset(calls.ShownCalls(), LoggerColumns());
    SuspendWhile(&calls, &TCallsStore::callsAboutToChange, &TCallsStore::callsChanged);
}

std::vector<TDatasetModel::Column> TLoggerModel::LoggerColumns() {
    const Qt::Alignment centre = Qt::AlignCenter;
    // Each entry gives title, field, width and alignment. Where a fifth value is given, it is a
    // sample text from SampleDate and the like, or the main storage medium's name.
    return {{"Channel", "Channel", 0, centre},
            {"Date", "Date", 0, Qt::AlignLeft | Qt::AlignVCenter, SampleDate()},
            {"Time", "startTime", 0, Qt::AlignLeft | Qt::AlignVCenter, SampleTime()},
            {"Duration", "duration", 55, Qt::AlignLeft | Qt::AlignVCenter, SampleDuration()},
            {"Direction", "callDir", 60},
            {"DTMF digits", "dtmf", 80},
            {"Caller ID", "callerID", 80, Qt::AlignLeft | Qt::AlignVCenter, SampleNumber()},
            {"Memo", "Memo", 80},
            {"Medium label", "MediumLabel", 100, Qt::AlignLeft | Qt::AlignVCenter,
             DatabaseTexts::kMainStorageMedium}};
}
