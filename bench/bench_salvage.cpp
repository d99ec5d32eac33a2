// The salvage at start of a Calls table of 100,000 calls with 10 damaged records (the length in
// front of their memo overwritten): the check that finds it damaged, then the salvage that
// keeps the damaged file aside and writes a table of every record still readable. Without a
// copy in backupDB, and with one that holds every call (read and matched by call ID as well).
// Goal: under 1 s.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <fstream>

#include "CallsTableGenerator.h"
#include "SystemFormat.h"
#include "TTableSalvage.h"
#include "TfmPelmorantDB.h"

namespace {

constexpr int kCalls = 100000;
constexpr int kDamaged = 10;

std::string Memo(int call) { return "Call back about order " + std::to_string(100000 + call); }

struct Images {
    std::string Whole, Damaged;

    Images() {
        callsgen::CallsGenerator gen;
        std::vector<callsgen::CallRow> rows;
        for (int i = 0; i < kCalls; ++i) {
            rows.push_back(gen.Next());
            rows.back().Memo = Memo(i);
        }
        Whole = callsgen::CallsImage(rows);
        Damaged = Whole;
        for (int k = 0; k < kDamaged; ++k) {
            const size_t at = Damaged.find(Memo(kCalls / kDamaged * k + 4321));
            std::memset(Damaged.data() + at - 4, 0xFF, 4);
        }
    }
};

const Images& Shared() {
    static const Images images;
    return images;
}

void Write(const QString& path, const std::string& bytes) {
    std::ofstream(path.toStdString(), std::ios::binary | std::ios::trunc) << bytes;
}

void BM_SalvageCalls(benchmark::State& state) {
    SetSystemFormat(TVolgaFormatSettings::Iso());
    const Images& images = Shared();
    QTemporaryDir dir;
    const QString path = dir.path() + "/Calls.d";
    if (state.range(0) == 1) {
        QDir().mkpath(dir.path() + "/backupDB");
        Write(dir.path() + "/backupDB/Calls.d", images.Whole);
    }
    TTableSalvage::Result r;
    for (auto _ : state) {
        state.PauseTiming();
        for (const QString& kept : QDir(dir.path()).entryList({"Calls.d.damaged-*"}))
            QFile::remove(dir.path() + "/" + kept);
        Write(path, images.Damaged);
        state.ResumeTiming();
        if (TTableSalvage::Loads(path, nullptr)) state.SkipWithError("the table loads whole");
        r = TTableSalvage::Salvage(dir.path(), "Calls.d", TfmPelmorantDB::CallsFields(), "callID");
    }
    state.counters["fromFile"] = r.FromFile;
    state.counters["fromCopy"] = r.FromCopy;
    state.counters["skipped"] = r.Skipped;
}
BENCHMARK(BM_SalvageCalls)->ArgName("copy")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
