// Filing a call into, and summing the used space of, a Calls table of 100,000 records.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fstream>

#include "CallsTableGenerator.h"
#include "SystemFormat.h"
#include "TLiveSettings.h"
#include "TPelmGlobals.h"
#include "Tchannel.h"
#include "TfmPelmorantDB.h"

namespace {

// Shared set-up for both benchmarks. It works in a temporary folder with ISO formats and its own
// settings file. It writes a generated Calls.d of 100,000 records and one 48 KiB recording, then
// opens the database and shows the main folder.
struct Fixture {
    QTemporaryDir dir;
    TPelmGlobals globals;
    TLiveSettings settings;
    std::unique_ptr<TfmPelmorantDB> db;

    Fixture() {
        SetSystemFormat(TVolgaFormatSettings::Iso());
        globals.AppDataDir = dir.path();
        globals.SettingsIni.Open(dir.path() + "/Pelmorant.ini");
        settings.edtFolder = dir.path() + "/wav/";
        QDir().mkpath(settings.edtFolder);
        // The table image must be on disk before OpenDatabase below, so the opened table starts
        // with 100,000 records.
        std::string image = callsgen::CallsImage(100000);
        std::ofstream(dir.path().toStdString() + "/Calls.d", std::ios::binary) << image;
        // Same name as the FileName that BM_AddCall files, so each added call names a recording
        // that exists.
        QFile wav(settings.edtFolder + "0_20261209_101112.wav");
        wav.open(QIODevice::WriteOnly);
        wav.write(QByteArray(48 * 1024, 'x'));
        wav.close();
        db = std::make_unique<TfmPelmorantDB>(globals, settings);
        db->OpenDatabase();
        // As the folder view does after each call: show the selected folder again.
        TCallsStore& calls = db->Calls();
        const QString folder = db->MainFolderId;
        // The lambda holds the store by reference and the folder ID by copy. Each
        // showSelectedFolder emission while calls are filed shows the main folder again, so that
        // work is timed too.
        QObject::connect(&calls, &TCallsStore::showSelectedFolder,
                         [&calls, folder] { calls.ShowFolder(folder); });
        calls.ShowFolder(folder);
    }
};

// A function-local static, built on the first benchmark's first call. The timed runs never pay for
// it, and later benchmarks see the records that earlier ones added.
Fixture& Shared() {
    static Fixture f;
    return f;
}

void BM_AddCall(benchmark::State& state) {
    Fixture& f = Shared();
    // Left set in the shared settings, so it also holds for any benchmark that runs afterwards.
    f.settings.cbxPostByDate = true;
    Tchannel c;
    c.Number = 0;
    c.StartTime = 46000.4;
    c.StopTime = 46000.41;
    c.InOut = 0;
    c.CallerId = "5551234";
    c.CallerName = "Front desk";
    c.FileName = "0_20261209_101112.wav";
    // Files the same call on every one of the 20 fixed iterations. The records counter is read
    // after them.
    for (auto _ : state) f.db->Calls().AddCall(c);
    state.counters["records"] = f.db->Calls().ForTests().Calls.Cursor()->RecordCount();
}
BENCHMARK(BM_AddCall)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SumUsedSpace(benchmark::State& state) {
    Fixture& f = Shared();
    int sum = 0;
    // DoNotOptimize keeps the compiler from dropping the otherwise unused sum. The last sum is
    // reported.
    for (auto _ : state) benchmark::DoNotOptimize(sum = f.db->Calls().SumUsedSpace());
    state.counters["kib"] = sum;
}
BENCHMARK(BM_SumUsedSpace)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Set before the application starts, so Qt needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
