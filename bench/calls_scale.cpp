// The whole program over a large Calls table, for bench/calls_scale.sh: the modules started as
// the executable starts them (main window, offscreen), in a home whose data folder holds the
// table. Prints the time from the process's start to the logger grid shown with its rows, the
// CPU time until then, the memory after start (VmRSS and VmHWM, a second after the grid filled,
// before anything else is done), and the search page's Memo "Contains" search, click to the
// search grid shown with its rows.
//
//   calls_scale prepare HOME CALLS.d
//       makes HOME: its data folder holds a copy of CALLS.d, the copy in backupDB a first start
//       leaves, and a folder tree of the generated folders (the first of them is the first
//       root, "Main", which the logger shows at start); prints that folder's id
//   calls_scale start HOME T0_NS [SEARCHES [TEXT]]
//       starts the program in HOME; T0_NS is the wall clock (ns since the epoch) taken just before
//       this process was started. SEARCHES (default 3) searches for TEXT (default "order"), the
//       median reported. Prints one line of names and values:
//       start_ms start_cpu_s rss_kb hwm_kb shown search_ms found
#include <QAbstractItemView>
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "CallsTableGenerator.h"
#include "ProgramBench.h"
#include "TFolderTree.h"
#include "TMainController.h"
#include "TPelmApplication.h"
#include "TPelmGlobals.h"
#include "TSearchPage.h"
#include "TVisualSql.h"
#include "TVolgaEnv.h"
#include "TfmPelmUsb.h"
#include "TfmPelmorantDB.h"

namespace {

int64_t WallNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A line of /proc/self/status in kB ("VmRSS", "VmHWM").
long StatusKb(const char* name) {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return -1;
    const QByteArray key = QByteArray(name) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(key.size()).trimmed().split(' ').first().toLong();
    return -1;
}

// Runs the events for `ms` milliseconds.
void RunEvents(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Waits for a grid to paint rows: the first paint of its viewport with rows in its model after
// Arm(), and the events that paint brought finished.
class FilledGrid : public QObject {
public:
    explicit FilledGrid(QAbstractItemView& grid) : grid_(grid) {
        grid_.viewport()->installEventFilter(this);
    }
    void Arm() { painted_ = false; }
    // Runs the events until the grid painted rows; false after `seconds` without.
    bool Wait(int seconds) {
        if (painted_) return true;
        QEventLoop loop;
        loop_ = &loop;
        QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        loop_ = nullptr;
        return painted_;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !painted_ && grid_.model()->rowCount() > 0) {
            painted_ = true;
            // Queued: the loop ends once this paint is done.
            if (loop_) QMetaObject::invokeMethod(loop_, &QEventLoop::quit, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QAbstractItemView& grid_;
    QEventLoop* loop_ = nullptr;
    bool painted_ = false;
};

int Prepare(const QString& home, const QString& calls) {
    const TBenchHome bench(home);
    const QString data = bench.DataDir();
    for (const QString& dir : {data, data + "/backupDB"}) {
        if (!TPelmGlobals::MakePrivateDir(dir)) {
            std::fprintf(stderr, "calls_scale: cannot make %s\n", qPrintable(dir));
            return 1;
        }
    }
    std::string error;
    for (const QString& to : {data + "/Calls.d", data + "/backupDB/Calls.d"}) {
        if (!TVolgaEnv::Default()->CopyFile(calls.toStdString(), to.toStdString(), error)) {
            std::fprintf(stderr, "calls_scale: %s\n", error.c_str());
            return 1;
        }
    }
    // The first folder is the first root, the others under it.
    const std::vector<std::string> folders = callsgen::FolderIds();
    TVolgaCursor tree;
    if (!tree.LoadFromImage(TVolgaCursor::BuildEmptyImage(TfmPelmorantDB::TreeFields()), error)) {
        std::fprintf(stderr, "calls_scale: %s\n", error.c_str());
        return 1;
    }
    for (size_t i = 0; i < folders.size(); ++i) {
        const int level = i == 0 ? 0 : 1;
        const QString text = i == 0 ? QStringLiteral("Main") : "Folder " + QString::number(i);
        TVolgaRecordData record = tree.NewBuffer();
        tree.FieldByName("FolderID")->SetText(record, folders[i]);
        tree.FieldByName("NodeText")->SetText(record, text.toStdString());
        tree.FieldByName("NodePos")->SetText(record,
                                             TFolderTree::NodePos(level, text).toStdString());
        tree.FieldByName("Expanded")->SetBool(record, i == 0);
        if (!tree.PostRecord(record, nullptr, error)) {
            std::fprintf(stderr, "calls_scale: %s\n", error.c_str());
            return 1;
        }
    }
    std::string image;
    tree.BuildImage(image);
    if (!TVolgaEnv::Default()->WriteFileAtomic((data + "/Tree.d").toStdString(), image, error)) {
        std::fprintf(stderr, "calls_scale: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", folders.front().c_str());
    return 0;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

int Start(int argc, char** argv, const QString& home, int64_t t0, int searches,
          const QString& text) {
    const TBenchHome bench(home);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    TPrintedMessages messages;
    TMessages::Install(&messages);
    int status = 0;
    {
        TPelmApplication program({});
        if (!program.Start()) {
            std::fprintf(stderr, "calls_scale: the start was aborted\n");
            TMessages::Install(nullptr);
            return 1;
        }
        TfmPelmUsb* main = program.MainWindow();
        FilledGrid logger(*main->gdLogger());
        program.Run();
        if (!logger.Wait(600)) {
            std::fprintf(stderr, "calls_scale: the logger grid showed no rows\n");
            status = 1;
        }
        const double startMs = double(WallNs() - t0) / 1e6;
        const double startCpu = CpuSeconds();
        const int shown = program.LoggerModel()->rowCount();
        RunEvents(1000);
        const long rss = StatusKb("VmRSS"), hwm = StatusKb("VmHWM");

        // The search page: a Memo "Contains" row (the first row's defaults) with the text.
        program.MainController()->ShowView(TMainController::vSearch);
        TSearchPage* page = main->Pages().Search;
        qobject_cast<QLineEdit*>(page->VisualSql()->RowAt(0).Value)->setText(text);
        FilledGrid result(*main->gdSearch());
        RunEvents(200);
        std::vector<double> times;
        for (int i = 0; i < searches && status == 0; ++i) {
            result.Arm();
            const int64_t click = WallNs();
            page->SearchButton()->click();
            if (!result.Wait(600)) {
                std::fprintf(stderr, "calls_scale: the search grid showed no rows\n");
                status = 1;
            }
            times.push_back(double(WallNs() - click) / 1e6);
        }
        std::printf(
            "start_ms %.0f start_cpu_s %.2f rss_kb %ld hwm_kb %ld shown %d search_ms %.1f found "
            "%d\n",
            startMs, startCpu, rss, hwm, shown, Median(times), program.SearchModel()->rowCount());
        main->ExitProgram();
    }
    TMessages::Install(nullptr);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "prepare")
        return Prepare(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (args.size() >= 3 && args.size() <= 5 && args[0] == "start") {
        bool t0Ok = false, searchesOk = true;
        const qint64 t0 = QByteArray(argv[3]).toLongLong(&t0Ok);
        const int searches = args.size() > 3 ? QByteArray(argv[4]).toInt(&searchesOk) : 3;
        const QString text = args.size() > 4 ? QString::fromLocal8Bit(argv[5]) : "order";
        if (t0Ok && searchesOk && searches >= 0) {
            // The program sees no arguments of ours.
            int programArgc = 1;
            return Start(programArgc, argv, QString::fromLocal8Bit(argv[2]), t0, searches, text);
        }
    }
    std::fprintf(stderr,
                 "usage: calls_scale prepare HOME CALLS.d\n"
                 "       calls_scale start HOME T0_NS [SEARCHES [TEXT]]\n");
    return 2;
}
