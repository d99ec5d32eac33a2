// The real window driven by a random walk of user actions, as a hurried user or a screen reader
// would drive it: any enabled menu item, tool button, grid context item, navigator button or
// page, and the controls of whatever dialog or message box is open, in any order (a screen
// reader acts on the main window while a box is open). Answers are random: OK, Cancel, typed
// text, files in a temporary folder. Calls are recorded on the tone input meanwhile. Afterwards
// every table loads and every recording has its record. The walk is the same for a seed:
// PELM_WALK_SEED (1) and PELM_WALK_STEPS (2000) change it.
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "GuiSupport.h"
#include "TFakeXdgEmail.h"
#include "TMainController.h"
#include "TVolgaTable.h"
#include "TdmRecorder.h"

namespace {

int EnvNumber(const char* name, int fallback) {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue(name, &ok);
    return ok ? n : fallback;
}

// What a user cannot do by mistake in a walk: end the program.
bool Excluded(const QAction* a) {
    return a->objectName() == "mmiExit" || a->text().remove('&').contains("Exit");
}

template <typename T>
QList<T*> Usable(const QWidget* in) {
    QList<T*> found;
    for (T* w : in->findChildren<T*>())
        if (w->isVisible() && w->isEnabled()) found << w;
    return found;
}

}  // namespace

class TestRandomWalk : public QObject {
    Q_OBJECT

private slots:
    void aLongRandomWalkBreaksNothing() {
        TFreshUserDirs home;
        home.Seed("General", "demoInstructions", "0");
        home.Seed("General", "outFilter", "false");
        TRecordingShell shell;  // help pages and external tools are not opened
        TFakeXdgEmail mail;
        QTemporaryDir answers;  // files and folders the walk chooses; also its working folder
        const QString oldCurrent = QDir::currentPath();
        QDir::setCurrent(answers.path());
        seed_ = static_cast<quint32>(EnvNumber("PELM_WALK_SEED", 1));
        rng_.seed(seed_);
        steps_ = EnvNumber("PELM_WALK_STEPS", 2000);
        answers_ = answers.path();

        auto p = StartProgram({"--audio-input=tone"});
        QVERIFY(p);
        program_ = p.get();
        p->MainWindow()->show();
        QTimer::singleShot(0, this, &TestRandomWalk::Step);
        QTRY_VERIFY_WITH_TIMEOUT(ended_ && depth_ == 0, 30 * 60 * 1000);
        qInfo("seed %u: %d actions", seed_, done_);

        // The call in progress is filed at the exit, as the program ends.
        const QString data = TPelmGlobals::Instance().AppDataDir;
        const QString recordings = TLiveSettings::Instance().edtFolder;
        p->MainController()->Exit();
        p.reset();
        QDir::setCurrent(oldCurrent);

        for (const QString& name : QDir(data).entryList({"*.d"}, QDir::Files)) {
            TVolgaTable t;
            t.SetTableName((data + "/" + name).toStdString());
            try {
                t.Open();
            } catch (const std::exception& e) {
                QFAIL(qPrintable(name + ": " + QString::fromUtf8(e.what())));
            }
        }
        TVolgaTable calls;
        calls.SetTableName((data + "/Calls.d").toStdString());
        calls.Open();
        QSet<QString> named;
        for (calls.First(); !calls.Eof(); calls.Next())
            named.insert(QString::fromStdString(calls.FieldByName("fileName").AsString()));
        for (const QString& f : QDir(recordings).entryList(QDir::Files))
            QVERIFY2(named.contains(f), qPrintable("no record: " + f));
    }

private:
    // One action, the next one scheduled first: an action may open a dialog whose event loop
    // the walk goes on in. Once the walk is done, the open dialogs are closed one by one until
    // every loop has returned.
    void Step() {
        if (ended_) return;
        if (done_ >= steps_) {
            if (QWidget* top = OpenDialog()) {
                if (auto* d = qobject_cast<QDialog*>(top))
                    d->reject();
                else
                    top->close();
                QTimer::singleShot(5, this, &TestRandomWalk::Step);
            } else {
                ended_ = true;
            }
            return;
        }
        ++done_;
        QTimer::singleShot(static_cast<int>(rng_.bounded(2, 12)), this, &TestRandomWalk::Step);
        ++depth_;
        Act();
        --depth_;
    }

    QWidget* OpenDialog() const {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top != program_->MainWindow() && !qobject_cast<QMenu*>(top))
                return top;
        return nullptr;
    }

    void Act() {
        QList<QWidget*> dialogs;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top != program_->MainWindow() && !qobject_cast<QMenu*>(top))
                dialogs << top;
        // With a dialog open, mostly its controls; now and then the main window all the same.
        if (!dialogs.isEmpty() && rng_.bounded(10) < 7) {
            QWidget* d = dialogs[static_cast<int>(rng_.bounded(dialogs.size()))];
            if (ActOn(d)) return;
        }
        ActOnMainWindow();
    }

    bool ActOn(QWidget* dialog) {
        QList<QWidget*> controls;
        for (auto* w : Usable<QAbstractButton>(dialog)) controls << w;
        for (auto* w : Usable<QLineEdit>(dialog))
            if (!w->isReadOnly()) controls << w;
        for (auto* w : Usable<QComboBox>(dialog)) controls << w;
        for (auto* w : Usable<QAbstractSpinBox>(dialog)) controls << w;
        if (controls.isEmpty()) return false;
        QWidget* c = controls[static_cast<int>(rng_.bounded(controls.size()))];
        // A user clicks into the dialog first; a screen reader acts on the main window as it is.
        QApplication::setActiveWindow(dialog);
        if (auto* b = qobject_cast<QAbstractButton*>(c)) {
            b->click();
        } else if (auto* e = qobject_cast<QLineEdit*>(c)) {
            static const QStringList words = {"",           "memo",  "50%",           "a_b",
                                              "0123456789", "ÄÖÜ €", "x@example.org", "\"quoted\""};
            const int pick = static_cast<int>(rng_.bounded(words.size() + 1));
            e->setText(pick == words.size() ? answers_ + "/walk" + QString::number(done_) + ".pdf"
                                            : words[pick]);
            if (rng_.bounded(2) == 0) QTest::keyClick(e, Qt::Key_Return);
        } else if (auto* box = qobject_cast<QComboBox*>(c)) {
            if (box->count() > 0)
                box->setCurrentIndex(static_cast<int>(rng_.bounded(box->count())));
        } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(c)) {
            spin->stepBy(static_cast<int>(rng_.bounded(7)) - 3);
        }
        return true;
    }

    void ActOnMainWindow() {
        QWidget* w = program_->MainWindow();
        QList<QAction*> actions;
        for (QAction* a : w->findChildren<QAction*>())
            if (a->isEnabled() && a->isVisible() && !a->isSeparator() && !a->menu() &&
                !a->text().isEmpty() && !Excluded(a))
                actions << a;
        const QList<QAbstractButton*> buttons = Usable<QAbstractButton>(w);
        const qsizetype n = actions.size() + buttons.size();
        if (n == 0) return;
        const auto pick = static_cast<qsizetype>(rng_.bounded(static_cast<quint32>(n)));
        if (pick < actions.size()) {
            actions[pick]->trigger();
        } else {
            buttons[pick - actions.size()]->click();
        }
    }

    TPelmApplication* program_ = nullptr;
    QRandomGenerator rng_;
    quint32 seed_ = 1;
    QString answers_;
    int steps_ = 0;
    int done_ = 0;
    int depth_ = 0;
    bool ended_ = false;
};

PELM_GUI_TEST_MAIN(TestRandomWalk)
#include "tst_random_walk.moc"
