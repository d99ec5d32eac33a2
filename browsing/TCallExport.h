// "Export data": the whole call log (every stored call, whatever folder or search is shown) as
// read from "Calls.d", written into AppDataDir in the configured format: "Calls.txt" (tab),
// "Calls.csv" (comma or semicolon, each label and value quoted) or "Calls.xml" (the XML rowset,
// UTF-8). The columns are callID, Channel, Date, startTime, stopTime, inOut, dtmf, callerID, Memo,
// mediumLabel, fileName and fileSize, in that order. The file is replaced atomically.
// Threads: made and used on the main thread. The export runs on a worker thread of its own (a
// TBackgroundJob, with its window, progress and Cancel), through a database object and a table
// of its own over the file (the program's tables are never touched there); a save of Calls.d
// meanwhile replaces the file by a rename, so the worker reads one whole version of it.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "TBackgroundJob.h"

class TLiveSettings;
class TPelmGlobals;
class TfmPelmorantDB;

class TCallExport : public QObject {
    Q_OBJECT
public:
    TCallExport(TfmPelmorantDB& db, TPelmGlobals& globals, TLiveSettings& settings,
                QObject* parent = nullptr);
    ~TCallExport() override;

    // The file of an export format (the configuration's item 0..3); empty for any other.
    QString FileFor(int format) const;
    // Starts the export in the configured format and returns at once (false while an export
    // runs). At its end it shows "Exproting data completed", or the engine's or the system's
    // message on failure; a Cancel leaves the old file as it was and says nothing. Then
    // finished().
    bool ExportCallData();
    // The export running, if any.
    TBackgroundJob* Job() const { return job_; }

signals:
    // `error` is empty when the file was written (and when the export was cancelled).
    void finished(bool exported, const QString& error);

private:
    TfmPelmorantDB& db_;
    TPelmGlobals& globals_;
    TLiveSettings& settings_;
    QPointer<TBackgroundJob> job_;
};
