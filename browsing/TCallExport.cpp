/*
 * ExportCallData exports the call log on a worker thread. On the main thread it fills a fresh
 * ExportRun through the database's PrepareExport, then starts a TBackgroundJob whose worker runs
 * Export on that run. The run is held by a shared_ptr in both the worker's lambda and the finished
 * handler, so it outlives whichever of them ends last. The finished handler reads Exported and
 * Error to choose its message, and it clears job_ so that another export can start.
 */
#include "TCallExport.h"

#include <QFile>
#include <exception>
#include <memory>

#include "BrowsingTexts.h"
#include "TLiveSettings.h"
#include "TMessages.h"
#include "TPelmGlobals.h"
#include "TVolgaDatabase.h"
#include "TVolgaTable.h"
#include "TfmPelmorantDB.h"

namespace {

// The worker's own database object and table over Calls.d, and what the export came to.
struct ExportRun {
    TVolgaDatabase Database;
    TVolgaTable Table{&Database};
    bool Exported = false;
    QString Error;
};

// Thrown from the progress callback to end a cancelled export (nothing is written then).
struct ExportCancelled {};

void Export(TBackgroundJob& job, ExportRun& run, int format, const std::string& file) {
    TVolgaTable& table = run.Table;
    // Every progress callback checks for Cancel first. Throwing ExportCancelled unwinds out of the
    // export call, so Exported stays false and Error stays empty, and the finished handler then
    // shows nothing.
    table.OnCallback = [&job](TVolgaDataset&, int percent) {
        if (job.Cancelled()) throw ExportCancelled{};
        job.Report(percent, 100);
    };
    try {
        // The calls as stored in the file, read as they are written out.
        switch (format) {
            case 0:
                table.ExportFileToText(file, '\t');
                break;
            case 1:
                table.ExportFileToText(file, ',');
                break;
            case 2:
                table.ExportFileToText(file, ';');
                break;
            case 3:
                table.ExportFileToXML(file, "UTF-8");
                break;
            default:
                break;
        }
        run.Exported = true;
    } catch (const ExportCancelled&) {
    } catch (const std::exception& e) {
        // Any other failure keeps the exception's text, which the finished handler shows instead
        // of the completion message.
        run.Error = QString::fromUtf8(e.what());
    }
}

}  // namespace

TCallExport::TCallExport(TfmPelmorantDB& db, TPelmGlobals& globals, TLiveSettings& settings,
                         QObject* parent)
    : QObject(parent), db_(db), globals_(globals), settings_(settings) {}

TCallExport::~TCallExport() {
    delete job_;  // cancelled, and its worker waited for
}

QString TCallExport::FileFor(int format) const {
    switch (format) {
        // Items 1 and 2 both name Calls.csv; Export tells them apart only by the separator it
        // passes.
        case 0:
            return globals_.AppDataDir + "/Calls.txt";
        case 1:
        case 2:
            return globals_.AppDataDir + "/Calls.csv";
        case 3:
            return globals_.AppDataDir + "/Calls.xml";
        default:
            return QString();
    }
}

bool TCallExport::ExportCallData() {
    // job_ is a QPointer that the finished handler clears, so this guard allows only one export at
    // a time.
    if (job_) return false;
    const int format = settings_.rdExportFormat;
    const QString file = FileFor(format);
    auto run = std::make_shared<ExportRun>();
    // The export's own database object and table are set up here on the main thread, before the
    // worker exists.
    db_.Calls().PrepareExport(run->Database, run->Table);
    auto* job = new TBackgroundJob(QString(BrowsingTexts::kExportingJob).arg(file), this);
    job_ = job;
    connect(job, &TBackgroundJob::finished, this, [this, job, run] {
        // deleteLater, because this runs inside the job's own finished signal.
        job->deleteLater();
        job_ = nullptr;
        if (!run->Error.isEmpty())
            ShowMessage(run->Error);
        else if (run->Exported)
            ShowMessage(BrowsingTexts::kExportCompleted);
        emit finished(run->Exported, run->Error);
    });
    // The file name is converted with QFile::encodeName on the main thread, and the lambda keeps
    // its own std::string of it.
    job->Start([run, format, name = QFile::encodeName(file).toStdString()](TBackgroundJob& self) {
        Export(self, *run, format, name);
    });
    return true;
}
