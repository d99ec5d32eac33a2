// The main thread's longest stall (the longest gap between two ticks of a 10 ms timer) while a
// long job runs, with its progress window shown over a window as in the program: printing a
// 100,000-call list to a PDF file, copying 1,000 recordings of 256 KiB out of a 100,000-call
// log, exporting 1,000,000 calls (Calls.csv), and the mail hand-off to a mail program that stays
// open for 60 seconds (a stand-in xdg-email on PATH). Goal: under 100 ms during each. Counters:
// stall_ms, the job's seconds, the progress reports the window got and whether it was shown.
//
//   stalls_bench [--benchmark_filter=Print|Copy|Export|Mail]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <set>

#include "BenchCallsFolder.h"
#include "CallsTableGenerator.h"
#include "ICallRows.h"
#include "TBackgroundJob.h"
#include "TCallExport.h"
#include "TCallListPrinter.h"
#include "TCallListPrinting.h"
#include "TChannelTable.h"
#include "TFileActions.h"
#include "TLoggerModel.h"
#include "TMessages.h"
#include "TfmJobProgress.h"
#include "TfmPelmorantDB.h"

namespace {

using Clock = std::chrono::steady_clock;

// The longest gap between two ticks of a 10 ms timer on the main thread, and whether a job's
// window showed meanwhile.
class StallMeter {
public:
    explicit StallMeter(QWidget& window) : window_(window) {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
        last_ = start_ = Clock::now();
        timer_.start();
    }
    void Tick() {
        const Clock::time_point now = Clock::now();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
        if (auto* w = window_.findChild<TfmJobProgress*>()) shown_ = shown_ || w->isVisible();
    }
    // Ends the measure (the gap up to now counts too).
    void Stop() {
        Tick();
        timer_.stop();
    }
    double LongestMs() const { return std::chrono::duration<double, std::milli>(longest_).count(); }
    double Seconds() const { return std::chrono::duration<double>(last_ - start_).count(); }
    bool Shown() const { return shown_; }

private:
    QWidget& window_;
    QTimer timer_;
    Clock::time_point start_, last_;
    Clock::duration longest_{};
    bool shown_ = false;
};

class Rows : public ICallRows {
public:
    std::vector<int> Selected;
    std::vector<int> TargetRows() const override { return Selected; }
    void SetCurrentRow(int) override {}
    void ClearRowSelection() override { Selected.clear(); }
};

class Quiet : public TMessages {
public:
    void Show(const QString& text) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    int Choose(const QString&, const QStringList&) override { return 2; }  // Yes to all
};

// The window the jobs' windows show over, and the messages printed.
struct Desk {
    QWidget window;
    Quiet quiet;
    int reports = 0;
    Desk() {
        TMessages::Install(&quiet);
        window.resize(800, 600);
        window.show();
        TBackgroundJob::SetWindow([this](TBackgroundJob& job) {
            new TfmJobProgress(job, &window);
            QObject::connect(&job, &TBackgroundJob::progress, [this] { ++reports; });
        });
    }
};

Desk& TheDesk() {
    static Desk d;
    return d;
}

// A 100,000-call log with the folder tree, the logger's model over it and 1,000 recordings of
// distinct names spread over the table.
struct Log100k {
    BenchCallsFolder folder{100000};
    std::unique_ptr<TfmPelmorantDB> db;
    std::unique_ptr<TLoggerModel> model;
    Rows logger, search;
    std::unique_ptr<TFileActions> actions;
    std::vector<int> withRecordings;

    Log100k() {
        db = std::make_unique<TfmPelmorantDB>(folder.globals, folder.settings);
        db->OpenDatabase();
        for (const std::string& id : callsgen::FolderIds())
            db->Tree.AddChild(db->Tree.FirstRoot(), QString::fromStdString("Folder " + id),
                              QString::fromStdString(id));
        TChannelTable::Instance().InitChannels();
        model = std::make_unique<TLoggerModel>(db->Calls());
        actions = std::make_unique<TFileActions>(*db, folder.settings, logger, search);
        TVolgaTable& calls = db->Calls().ForTests().Calls;
        const int nameField = calls.FieldByName("fileName").FieldNo();
        const QByteArray audio(256 * 1024, 'a');
        std::set<QString> names;
        for (int i = 0; withRecordings.size() < 1000; ++i) {
            const int row = (i * 97) % calls.RecordCount();
            const QString name = QString::fromStdString(calls.TextAt(row, nameField)).trimmed();
            if (!names.insert(name).second) continue;
            QFile f(folder.settings.edtFolder + name);
            f.open(QIODevice::WriteOnly);
            f.write(audio);
            withRecordings.push_back(row);
        }
    }
};

Log100k& TheLog() {
    static Log100k log;
    return log;
}

// Runs the event loop until `finished` of `sender`, measuring the stalls meanwhile.
template <class Sender, class Signal>
void Measure(benchmark::State& state, Sender* sender, Signal finished,
             const std::function<bool()>& start) {
    Desk& desk = TheDesk();
    desk.reports = 0;
    QEventLoop loop;
    QObject::connect(sender, finished, &loop, &QEventLoop::quit);
    StallMeter meter(desk.window);
    if (!start()) {
        state.SkipWithError("the job did not start");
        return;
    }
    loop.exec();
    meter.Stop();
    state.counters["stall_ms"] = meter.LongestMs();
    state.counters["seconds"] = meter.Seconds();
    state.counters["reports"] = desk.reports;
    state.counters["window_shown"] = meter.Shown();
}

void BM_PrintAHundredThousandCallsToPdf(benchmark::State& state) {
    Log100k& log = TheLog();
    TCallListPrinting printing(log.db->Tree, &TheDesk().window);
    TCallListPrinter::ComputeLinesPerPage(printing.Printer());
    const QString pdf = log.folder.dir.path() + "/list.pdf";
    for (auto _ : state) {
        auto list = std::make_shared<TCallListPrinter>(TCallListPrinter::Source{
            &log.db->Calls().ForTests().Calls, log.model.get(), &log.db->Tree});
        const int pages = list->PageCount();
        state.counters["pages"] = pages;
        Measure(state, &printing, &TCallListPrinting::printFinished, [&] {
            return printing.StartPrint(list, {1, pages, pages}, 1, pdf);
        });
    }
    state.counters["MiB"] = static_cast<double>(QFile(pdf).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_PrintAHundredThousandCallsToPdf)->Unit(benchmark::kSecond)->Iterations(1);

void BM_CopyAThousandRecordings(benchmark::State& state) {
    Log100k& log = TheLog();
    for (auto _ : state) {
        QTemporaryDir out;
        log.logger.Selected = log.withRecordings;
        log.db->Calls().ForTests().Calls.SetRecNo(log.withRecordings.front() + 1);
        Measure(state, log.actions.get(), &TFileActions::copyFinished, [&] {
            log.actions->CopyToFolder(out.path());
            return log.actions->CopyJob() != nullptr;
        });
        state.counters["copied"] =
            static_cast<double>(QDir(out.path()).entryList(QDir::Files).size());
    }
}
BENCHMARK(BM_CopyAThousandRecordings)->Unit(benchmark::kSecond)->Iterations(1);

void BM_ExportAMillionCalls(benchmark::State& state) {
    // The program's tables stay closed: the export reads Calls.d through a table of its own.
    BenchCallsFolder folder(1000000);
    folder.settings.rdExportFormat = 1;
    TfmPelmorantDB db(folder.globals, folder.settings);
    db.dbPelmorant.SetDatabasePath(folder.globals.AppDataDir.toStdString());
    TCallExport exporter(db, folder.globals, folder.settings);
    for (auto _ : state)
        Measure(state, &exporter, &TCallExport::finished,
                [&] { return exporter.ExportCallData(); });
    state.counters["MiB"] =
        static_cast<double>(QFile(exporter.FileFor(1)).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ExportAMillionCalls)->Unit(benchmark::kSecond)->Iterations(1);

// A mail program that stays open for state.range(0) seconds.
void BM_MailHandOff(benchmark::State& state) {
    Log100k& log = TheLog();
    QTemporaryDir bin;
    QFile script(bin.path() + "/xdg-email");
    script.open(QIODevice::WriteOnly);
    script.write("#!/bin/sh\nsleep " + QByteArray::number(state.range(0)) + "\nexit 0\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ":" + path);
    log.db->Calls().ForTests().Calls.SetRecNo(log.withRecordings.front() + 1);
    log.actions->UpdateFileActions();
    for (auto _ : state) {
        log.logger.Selected = {log.withRecordings.front()};
        Measure(state, &log.actions->MailHandOff(), &TMailHandOff::ended,
                [&] { return log.actions->EmailFiles(); });
    }
    qputenv("PATH", path);
}
BENCHMARK(BM_MailHandOff)->Arg(60)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TBackgroundJob::SetWindow(nullptr);
    TMessages::Install(nullptr);
    return 0;
}
