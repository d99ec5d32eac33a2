// The whole program (its modules as the executable starts them) recording calls until it is
// killed, for the tests that kill it at any moment and start it again:
//
//   call_runner [--codec=ITEM] [--cycle] [program arguments, e.g. --audio-input=tone]
//
// Without --cycle one call is started and left running; with --cycle calls of 0.2 to 1.5
// seconds follow each other, and after every other call the calls of the folder the last call
// went into are given a memo (File > Memo...) and moved to a folder picked at random (the Calls
// table saved each time). Prints "begin <channel>" when a call's recording has started, "filed"
// when a call has been completed and "moved <n>" after a memo and a move, each as its own
// flushed line on stdout. Messages go to stderr instead of boxes; the memo box answers a text.
//
//   call_runner --storage=recycle|backup --medium=DIR [program arguments]
//
// The storage runs killed at any moment: once started, the runner prints "check ok" when every
// record names where its recording is (or "check" and what is wrong), files calls of 22 KB until
// 120 are on the main medium, copies the backup area into DIR (the backup medium, as the user
// does before the next batch) and starts the run: "run" once it has started, "ended" when it
// has ended.
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTimer>
#include <cstdio>

#include "DatabaseTexts.h"
#include "StorageTexts.h"
#include "TCallCompletion.h"
#include "TCallRecovery.h"
#include "TCallsGrid.h"
#include "TChannelTable.h"
#include "TClock.h"
#include "TFolderTree.h"
#include "TFolderTreeView.h"
#include "TLiveSettings.h"
#include "TMainController.h"
#include "TMessages.h"
#include "TPelmApplication.h"
#include "TPelmGlobals.h"
#include "TStorageRepair.h"
#include "TStorageRuns.h"
#include "TTreeController.h"
#include "TVolgaTable.h"
#include "TdmRecorder.h"
#include "TfmPelmUsb.h"
#include "TfmPelmorantDB.h"

namespace {

class PrintedMessages : public TMessages {
public:
    void Show(const QString& text) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    bool InputQuery(const QString&, const QString&, QString& value) override {
        value = "memo " + QString::number(++memos);
        return true;
    }
    int memos = 0;
};

void Say(const char* line, int value = -1) {
    if (value >= 0)
        std::printf("%s %d\n", line, value);
    else
        std::printf("%s\n", line);
    std::fflush(stdout);
}

QStringList FileNames(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::Files);
    names.removeAll(StorageTexts::kLabelFile);
    return names;
}

// What is wrong with the calls as the table file holds them: a record that does not name where
// its recording is, a recording without its record, a used space that is not the folder's.
QStringList Check(const QString& tableFile, const TLiveSettings& s, const QString& medium) {
    const QStringList recordings = FileNames(s.edtFolder), area = FileNames(s.edtbackupFolder),
                      onMedium = FileNames(medium);
    TVolgaTable t;
    t.SetTableName(tableFile.toStdString());
    t.Open();
    QStringList wrong;
    QSet<QString> named;
    long long mainKb = 0;
    for (t.First(); !t.Eof(); t.Next()) {
        const QString name = QString::fromStdString(t.FieldByName("fileName").AsString());
        const QString label = QString::fromStdString(t.FieldByName("mediumLabel").AsString());
        named.insert(name);
        if (label == DatabaseTexts::kMainStorageMedium) {
            mainKb += t.FieldByName("fileSize").AsInteger();
            if (!recordings.contains(name)) wrong << "no recording on the main medium: " + name;
        } else if (t.FieldByName("mediumType").AsInteger() == 0) {
            wrong << "marked " + label + ": " + name;
        } else if (recordings.contains(name) ||
                   (!area.contains(name) && !onMedium.contains(name))) {
            wrong << "not where its label says: " + name;
        }
    }
    for (const QString& f : recordings + area)
        if (!named.contains(f)) wrong << "no record: " + f;
    const long long used = TPelmGlobals::Instance().UsedSpaceKb.load();
    if (used != TStorageRepair::UsedSpaceKb(s.edtFolder) || used != mainKb)
        wrong << QString("used space %1, folder %2, main medium records %3")
                     .arg(used)
                     .arg(TStorageRepair::UsedSpaceKb(s.edtFolder))
                     .arg(mainKb);
    return wrong;
}

// A recording of 22 KB: 8-bit PCM at 8000 Hz.
void WriteRecording(const QString& path) {
    const qint64 audio = 22 * 1024 - 44;
    QByteArray header;
    const auto put = [&header](quint32 v, int bytes) {
        for (int i = 0; i < bytes; ++i) header.append(char((v >> (8 * i)) & 0xFF));
    };
    header.append("RIFF");
    put(quint32(audio + 36), 4);
    header.append("WAVEfmt ");
    put(16, 4);  // the format chunk: PCM, mono, 8000 Hz, 8000 bytes a second, 1-byte blocks, 8 bits
    for (const auto& [v, bytes] :
         {std::pair{1u, 2}, {1u, 2}, {8000u, 4}, {8000u, 4}, {1u, 2}, {8u, 2}})
        put(v, bytes);
    header.append("data");
    put(quint32(audio), 4);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(header + QByteArray(audio, char(0x80)));
}

// Files calls with recordings until `count` are on the main medium, each a second after the
// latest recording anywhere, so that no name is taken twice.
void TopUp(TfmPelmorantDB& db, const TLiveSettings& s, const QString& medium, int count) {
    TDateTime latest = ToDateTime(QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    for (const QString& f :
         FileNames(s.edtFolder) + FileNames(s.edtbackupFolder) + FileNames(medium)) {
        int channel = 0;
        TDateTime start = 0;
        if (TCallRecovery::ParseRecordingName(f, channel, start)) latest = std::max(latest, start);
    }
    for (int i = FileNames(s.edtFolder).size(); i < count; ++i) {
        latest += 1.0 / 86400.0;
        Tchannel c;
        c.StartTime = latest;
        c.StopTime = latest + 3.0 / 86400.0;
        c.FileName = TCallCompletion::BaseName(0, latest) + ".wav";
        WriteRecording(s.edtFolder + c.FileName);
        db.Calls().AddCall(c);
    }
}

int StorageRuns(TPelmApplication& program, const QString& kind, const QString& medium) {
    TLiveSettings& s = TLiveSettings::Instance();
    const QStringList wrong = Check(TPelmGlobals::Instance().AppDataDir + "/Calls.d", s, medium);
    Say(wrong.isEmpty() ? "check ok" : qPrintable("check " + wrong.join("; ")));
    TopUp(*program.Database(), s, medium, 120);
    for (const QString& f : FileNames(s.edtbackupFolder)) {
        QFile::remove(medium + "/" + f);
        QFile::copy(s.edtbackupFolder + f, medium + "/" + f);
    }
    s.speBackupCap = 1;  // MB: a batch of some 45 calls
    TStorageRuns* runs = program.StorageRuns();
    runs->BackupRoot = [medium] { return medium; };
    QObject::connect(runs, &TStorageRuns::runEnded, [] { Say("ended"); });
    if (kind == "backup")
        runs->StartBackupRun();
    else
        runs->StartRecycleRun();
    Say("run");
    return QCoreApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    PrintedMessages messages;
    TMessages::Install(&messages);

    QStringList args = QCoreApplication::arguments().mid(1);
    int codec = -1;
    bool cycle = false;
    QString storage, medium;
    for (qsizetype i = args.size() - 1; i >= 0; --i) {
        if (args[i].startsWith("--storage=")) {
            storage = args.takeAt(i).mid(10);
        } else if (args[i].startsWith("--medium=")) {
            medium = args.takeAt(i).mid(9);
        } else if (args[i].startsWith("--codec=")) {
            codec = args.takeAt(i).mid(8).toInt();
        } else if (args[i] == "--cycle") {
            args.removeAt(i);
            cycle = true;
        }
    }
    TPelmApplication program(args);
    if (!program.Start()) return 1;
    if (codec >= 0) TLiveSettings::Instance().cbxCompression = codec;
    program.Run();
    if (!storage.isEmpty()) return StorageRuns(program, storage, medium);
    TChannelTable& channels = TChannelTable::Instance();
    for (int i = 0; i < channels.Count(); ++i) channels[i].Operation = true;
    TMainController* controller = program.MainController();
    TdmRecorder* recorder = program.Recorder();
    TfmPelmorantDB* db = program.Database();
    TfmPelmUsb* window = program.MainWindow();
    int calls = 0;
    // The calls of the folder the last call went into, moved to a folder picked at random.
    auto move = [&] {
        const QString from =
            db->DateInUse.FolderId.isEmpty() ? db->MainFolderId : db->DateInUse.FolderId;
        for (int i = 0; i < db->Tree.Count(); ++i)
            if (TFolderTree::FolderId(db->Tree.NodeAt(i)) == from)
                window->tree()->SelectNode(db->Tree.NodeAt(i));
        TCallsGrid* grid = window->gdLogger();
        if (grid->model()->rowCount() > 0) grid->setCurrentIndex(grid->model()->index(0, 0));
        grid->selectAll();
        const int rows = static_cast<int>(grid->TargetRows().size());
        window->Action("mmiMemo")->trigger();
        grid->selectAll();
        QStandardItem* to = db->Tree.NodeAt(QRandomGenerator::global()->bounded(db->Tree.Count()));
        emit program.TreeController()->callRowsDropped(TFolderTree::FolderId(to));
        Say("moved", rows);
    };

    std::function<void()> next = [&] {
        controller->Record();
        if (!recorder->CallActive()) {
            std::fprintf(stderr, "the call did not start\n");
            QCoreApplication::exit(1);
            return;
        }
        Say("begin", recorder->CurrentChannel);
        if (!cycle) return;
        QTimer::singleShot(QRandomGenerator::global()->bounded(200, 1500), [&] {
            controller->Record();
            Say("filed");
            if (++calls % 2 == 0) move();
            QTimer::singleShot(QRandomGenerator::global()->bounded(0, 300), next);
        });
    };
    QTimer::singleShot(0, next);
    return app.exec();
}
