// The file actions in the running program, driven through the File menu by the texts it shows:
// their enabled states for no records, an "SMDR" row and an ordinary row; a memo; a move through
// the "Move" dialog; a copy through the save dialog, which asks before it replaces a file; a
// mail through xdg-email (a stand-in on PATH); a delete with its question, the recordings and
// the used space going with the rows. Actions in a row act on the row the user sees as current.
// A copy that takes long shows its window, whose Cancel stops it and leaves no partial file.
#include <sys/stat.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <fstream>

#include "BrowsingTexts.h"
#include "CallSupport.h"
#include "CallsTableGenerator.h"
#include "GuiSupport.h"
#include "TCallsGrid.h"
#include "TFakeXdgEmail.h"
#include "TFileActions.h"
#include "TFolderTree.h"
#include "TfmJobProgress.h"
#include "TfmMoveTo.h"

class TestFileActions : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TFreshUserDirs> dirs_;
    std::unique_ptr<TRecordingMessages> messages_;

    // The logger grid's rows, top to bottom, by their recordings' names.
    static QStringList Files(TPelmApplication& p) {
        QStringList files;
        TVolgaTable& t = p.Database()->Calls().ForTests().Calls;
        for (int row = 0; row < t.RecordCount(); ++row)
            files << QString::fromStdString(t.TextAt(row, t.FieldByName("fileName").FieldNo()));
        return files;
    }
    static void SelectRows(TCallsGrid* grid, const QList<int>& rows) {
        grid->setFocus();
        grid->clearSelection();
        for (int r : rows)
            grid->selectionModel()->select(grid->model()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

private slots:
    void initTestCase() { SetSystemFormat(TVolgaFormatSettings::Iso()); }
    void init() {
        dirs_ = std::make_unique<TFreshUserDirs>();
        messages_ = std::make_unique<TRecordingMessages>();
        dirs_->Seed("General", "demoInstructions", "0");
        dirs_->Seed("General", "outFilter", "0");  // every call is kept, however short
    }
    void cleanup() {
        messages_.reset();
        dirs_.reset();
    }

    void theFileMenuWorksOnTheLoggerGrid() {
        auto p = StartProgram({"--audio-input=tone"});
        QVERIFY(p);
        TfmPelmUsb* w = p->MainWindow();
        TCallsGrid* grid = w->gdLogger();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(EnabledFileActions(w), QStringList());  // no records

        // Three calls with recordings, and one kept as a record only ("SMDR").
        TLiveSettings& settings = TLiveSettings::Instance();
        for (int i = 0; i < 3; ++i) {
            RecordCall(*p, 400);
            QTest::qWait(1100);  // recordings are named by the second they start
        }
        settings.cbxRecordCalls = 3;
        RecordCall(*p, 400);
        settings.cbxRecordCalls = 2;
        QStringList files = Files(*p);
        QCOMPARE(files.size(), 4);
        const int smdr = files.indexOf("SMDR");
        QVERIFY(smdr >= 0);
        QList<int> ordinary;
        for (int r = 0; r < 4; ++r)
            if (r != smdr) ordinary << r;

        grid->setCurrentIndex(grid->model()->index(smdr, 0));
        QCOMPARE(EnabledFileActions(w), kEditItems);
        grid->setCurrentIndex(grid->model()->index(ordinary[0], 0));
        QCOMPARE(EnabledFileActions(w), kEditItems + kCopyMailItems);

        // A memo for two rows; the third keeps its own.
        TVolgaTable& calls = p->Database()->Calls().ForTests().Calls;
        const int memo = calls.FieldByName("Memo").FieldNo();
        const std::string untouched = calls.TextAt(ordinary[1], memo);
        SelectRows(grid, {ordinary[0], smdr});
        messages_->InputAnswer = "call back";
        MenuItem(w, "Memo...")->trigger();
        QCOMPARE(QString::fromStdString(calls.TextAt(ordinary[0], memo)), QString("call back"));
        QCOMPARE(QString::fromStdString(calls.TextAt(smdr, memo)), QString("call back"));
        QCOMPARE(calls.TextAt(ordinary[1], memo), untouched);

        // A copy of two recordings through the save dialog.
        QTemporaryDir out;
        grid->setCurrentIndex(grid->model()->index(ordinary[0], 0));
        SelectRows(grid, {ordinary[0], ordinary[1]});
        WhenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            dialog->selectFile(out.path() + "/Selected Files");
            static_cast<QDialog*>(dialog)->accept();  // the file dialog checks the path
        });
        MenuItem(w, "Copy to folder...")->trigger();
        QVERIFY(JobsFinished());
        QStringList copied{files[ordinary[0]], files[ordinary[1]]};
        copied.sort();
        QCOMPARE(QDir(out.path()).entryList(QDir::Files, QDir::Name), copied);
        // Again, onto the copy of the suggested name: the save dialog asks before it is
        // replaced, and the file actions do not ask a second time.
        const QString again = out.filePath(files[ordinary[0]]);
        QFile shorter(again);
        QVERIFY(shorter.resize(1));
        grid->setCurrentIndex(grid->model()->index(ordinary[0], 0));
        SelectRows(grid, {ordinary[0]});
        const qsizetype asked = messages_->Asked.size();
        bool dialogAsked = false;
        WhenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            dialog->selectFile(again);
            WhenModal<QMessageBox>([&](QMessageBox* box) {
                dialogAsked = true;
                box->button(QMessageBox::Yes)->click();
            });
            static_cast<QDialog*>(dialog)->accept();
        });
        MenuItem(w, "Copy to folder...")->trigger();
        QVERIFY(JobsFinished());
        QVERIFY(dialogAsked);
        QCOMPARE(QFileInfo(again).size(),
                 QFileInfo(settings.edtFolder + files[ordinary[0]]).size());
        QCOMPARE(messages_->Asked.size(), asked);

        // A mail with the SMDR row and a recording gone since: the others are attached.
        QFile::remove(settings.edtFolder + files[ordinary[1]]);
        grid->setCurrentIndex(grid->model()->index(ordinary[0], 0));
        SelectRows(grid, {ordinary[0], smdr, ordinary[1], ordinary[2]});
        {
            TFakeXdgEmail mail;
            messages_->Shown.clear();
            MenuItem(w, "Email wav file to...")->trigger();
            QTRY_VERIFY(!mail.Arguments().isEmpty());  // xdg-email is not waited for
            QCOMPARE(mail.Arguments().mid(0, 1), QStringList{"--body"});
            QCOMPARE(mail.Arguments().mid(mail.Arguments().size() - 4),
                     (QStringList{"--attach", settings.edtFolder + files[ordinary[0]], "--attach",
                                  settings.edtFolder + files[ordinary[2]]}));
            QCOMPARE(messages_->Shown, QStringList{"file " + files[ordinary[1]] + " not found"});
        }

        // A move to another folder through the "Move" dialog: the rows leave Main's list.
        QStandardItem* other =
            p->Database()->Tree.AddChild(p->Database()->Tree.NodeAt(0), "Customers", "CUSTOMER");
        SelectRows(grid, {ordinary[2]});
        WhenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<TfmMoveTo*>(modal);
            QVERIFY(dialog);
            dialog->Tree()->setCurrentIndex(other->index());
            dialog->OkButton()->click();
        });
        MenuItem(w, "Move to...")->trigger();
        QCOMPARE(calls.RecordCount(), 3);
        QVERIFY(!Files(*p).contains(files[ordinary[2]]));

        // A delete: asked first, then the rows and their recordings go, and the used space.
        const int usedBefore = TPelmGlobals::Instance().UsedSpaceKb;
        files = Files(*p);
        const QString doomed = files[0] == "SMDR" ? files[1] : files[0];
        const int doomedRow = files.indexOf(doomed);
        const qint64 doomedKb = QFileInfo(settings.edtFolder + doomed).size() / 1024;
        messages_->ConfirmAnswer = false;
        SelectRows(grid, {doomedRow});
        MenuItem(w, "Delete File(s)...")->trigger();
        QCOMPARE(messages_->Asked.last(), QString(BrowsingTexts::kDeleteQuestion));
        QCOMPARE(calls.RecordCount(), 3);  // not confirmed: nothing goes
        messages_->ConfirmAnswer = true;
        SelectRows(grid, {doomedRow});
        MenuItem(w, "Delete File(s)...")->trigger();
        QCOMPARE(calls.RecordCount(), 2);
        QVERIFY(!QFileInfo::exists(settings.edtFolder + doomed));
        QVERIFY(!Files(*p).contains(doomed));
        QVERIFY(TPelmGlobals::Instance().UsedSpaceKb <= usedBefore - doomedKb);
    }

    // A memo, a move and a delete in a row, each on the row the user sees as current: after
    // each, the view's current row is the dataset's record (after the move and the delete, the
    // row that took its place), and the next action acts on it, not on none or on the first.
    void actionsInARowActOnTheCurrentRow() {
        // Eight calls in Main and an empty folder "Customers", there before the program starts.
        QDir().mkpath(dirs_->DataDir());
        callsgen::CallsGenerator gen(7);
        std::vector<callsgen::CallRow> rows(8);
        for (callsgen::CallRow& r : rows) {
            r = gen.Next();
            r.FolderId = "MAIN";
        }
        std::ofstream(dirs_->DataDir().toStdString() + "/Calls.d", std::ios::binary)
            << callsgen::CallsImage(rows);
        QFile tree(dirs_->DataDir() + "/Tree.ini");
        QVERIFY(tree.open(QIODevice::WriteOnly));
        tree.write("[Tree]\nz=Main\na=#Customers\n[Folders]\nNode0=MAIN\nNode1=CUSTOMER\n");
        tree.close();
        auto p = StartProgram({"--audio-input=tone"});
        QVERIFY(p);
        TfmPelmUsb* w = p->MainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        TCallsGrid* grid = w->gdLogger();
        TVolgaTable& calls = p->Database()->Calls().ForTests().Calls;
        QCOMPARE(grid->model()->rowCount(), 8);
        auto ids = [&calls] {
            QStringList list;
            for (int row = 0; row < calls.RecordCount(); ++row)
                list << QString::fromStdString(
                    calls.TextAt(row, calls.FieldByName("callID").FieldNo()));
            return list;
        };
        auto where = [&] {
            QStringList targets;
            for (int r : grid->TargetRows()) targets << QString::number(r);
            return QString("row %1, record %2, acts on %3")
                .arg(grid->currentIndex().row())
                .arg(calls.RecNo() - 1)
                .arg(targets.join(','));
        };
        const QString onRow5("row 5, record 5, acts on 5");

        // The user clicks the sixth row and gives it a memo.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(5, 1)).center());
        QCOMPARE(where(), onRow5);
        QStringList before = ids();
        messages_->InputAnswer = "call back";
        MenuItem(w, "Memo...")->trigger();
        QCOMPARE(where(), onRow5);
        QCOMPARE(grid->model()->index(5, 7).data().toString(), QString("call back"));

        // "Move to..." takes that call to Customers.
        WhenModal<TfmMoveTo>([&](TfmMoveTo* dialog) {
            dialog->Tree()->setCurrentIndex(p->Database()->Tree.NodeAt(1)->index());
            dialog->OkButton()->click();
        });
        MenuItem(w, "Move to...")->trigger();
        QStringList expected = before;
        expected.removeAt(5);
        QCOMPARE(ids(), expected);
        QCOMPARE(where(), onRow5);

        // Delete takes the call that came up in its place.
        expected.removeAt(5);
        MenuItem(w, "Delete File(s)...")->trigger();
        QCOMPARE(ids(), expected);
        QCOMPARE(where(), onRow5);
    }

    void aLongCopyShowsItsWindowAndItsCancelLeavesNoPartialFile() {
        auto p = StartProgram({"--audio-input=tone"});
        QVERIFY(p);
        TfmPelmUsb* w = p->MainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        RecordCall(*p, 400);
        // The recording is a pipe: the copy waits in it for its data, as on a slow medium.
        const QString recording = FiledCalls(*p).at(0).Path;
        QVERIFY(QFile::remove(recording));
        QCOMPARE(::mkfifo(QFile::encodeName(recording).constData(), 0600), 0);
        QTemporaryDir out;
        TCallsGrid* grid = w->gdLogger();
        grid->setCurrentIndex(grid->model()->index(0, 0));
        messages_->Shown.clear();
        WhenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            dialog->selectFile(out.filePath(QFileInfo(recording).fileName()));
            static_cast<QDialog*>(dialog)->accept();
        });
        MenuItem(w, "Copy to folder...")->trigger();
        QFile pipe(recording);
        QVERIFY(pipe.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        QCOMPARE(pipe.write(QByteArray(1000, 'p')), 1000);
        // The window: what it does, its progress and Cancel, over the main window.
        TfmJobProgress* window = nullptr;
        QTRY_VERIFY((window = w->findChild<TfmJobProgress*>()) && window->isVisible());
        QCOMPARE(QApplication::activeModalWidget(), window);
        QCOMPARE(window->lblJob->text(),
                 QString(BrowsingTexts::kCopyingJob).arg(QFileInfo(out.path()).absoluteFilePath()));
        QCOMPARE(window->pbJob->accessibleName(), QString("Progress"));
        QCOMPARE(window->btnCancel->text(), QString("Cancel"));
        QTest::mouseClick(window->btnCancel, Qt::LeftButton);
        QCOMPARE(pipe.write(QByteArray(1000, 'q')), 1000);
        QVERIFY(JobsFinished());
        QTRY_VERIFY(!w->findChild<TfmJobProgress*>());
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(messages_->Shown, QStringList());
    }
};

PELM_GUI_TEST_MAIN(TestFileActions)
#include "tst_file_actions.moc"
