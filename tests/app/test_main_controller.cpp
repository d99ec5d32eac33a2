// The main window's behaviour without a window: the stored defaults, the views and which
// commands are enabled, the guarded commands and their one password check, the developer keys,
// the two timers' duties in their order, the external tool and the orderly end.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <memory>

#include "CoreTexts.h"
#include "FakeMainFeatures.h"
#include "TChannelTable.h"
#include "TFreshUserDirs.h"
#include "TLiveSettings.h"
#include "TMessages.h"
#include "TPelmGlobals.h"
#include "TShell.h"
#include "TTestClock.h"

namespace {

using Kind = TPasswordCheck::Kind;
using FileCommand = IFileActions::Command;
using Grid = ICallGrids::Grid;

// Stands in for the program's message box while the fixture lives: it installs itself on
// construction, uninstalls on destruction, and keeps each shown text in Shown so tests can compare
// the exact texts and their order.
class TMessageLog : public TMessages {
public:
    TMessageLog() { TMessages::Install(this); }
    ~TMessageLog() override { TMessages::Install(nullptr); }
    void Show(const QString& text) override { Shown << text; }
    QStringList Shown;
};

// Stands in for the shell: nothing is opened or started. Each document path and each run is
// recorded, and both overrides return Result so a test can choose the outcome.
class TShellLog : public TShell {
public:
    TShellLog() { TShell::Install(this); }
    ~TShellLog() override { TShell::Install(nullptr); }
    int OpenDocument(const QString& path) override {
        Opened << path;
        return Result;
    }
    int Run(const QString& executable, const QStringList& args, const QString& dir) override {
        // Stored as executable, working folder, then the arguments, which is why the external
        // tool's expected run reads {"/usr/bin/player", "/rec/", "/rec/a.wav"}.
        Runs << (QStringList{executable, dir} + args);
        return Result;
    }
    // Returned by both overrides; the help test sets it to 2 and then 4 to drive the shell's
    // result handling.
    int Result = 33;
    QStringList Opened;
    QList<QStringList> Runs;
};

// Settings stores of their own in a temporary home, for each test.
class MainControllerTest : public ::testing::Test {
protected:
    MainControllerTest() {}
    // Makes a new TPelmGlobals for each controller, so a second Start in one test reads the stores
    // afresh from the temporary home. channels_, settings_ and the fakes stay shared across
    // controllers in that test.
    std::unique_ptr<TMainController> Start(const QStringList& args = {}) {
        globals_ = std::make_unique<TPelmGlobals>();
        return std::make_unique<TMainController>(*globals_, channels_, settings_, args);
    }
    // Ini and Registry reach into globals_, so they may only be called after Start.
    TIniFile& Ini() { return globals_->SettingsIni; }
    TIniFile& Registry() { return globals_->SettingsRegistry; }

    TFreshUserDirs home_;
    // Fixes the time to 15:30 on a known day, so the expected backup date and the three-day step
    // below are exact.
    TTestClock clock_{QDateTime(QDate(2026, 12, 9), QTime(15, 30)), TTestClock::Install::Yes};
    std::unique_ptr<TPelmGlobals> globals_;
    TChannelTable channels_;
    TLiveSettings settings_;
    TMessageLog messages_;
    TShellLog shell_;
    TFakeMainFeatures features_;
};

TEST_F(MainControllerTest, FirstStartWritesItsDefaultsAndLaterStartsReadThem) {
    {
        auto c = Start();
        // floor drops the time of day, so the expected value is the start of the fixed day.
        const TDateTime today = std::floor(ToDateTime(clock_.now));
        EXPECT_EQ(c->LastDbBackup, today);
        EXPECT_EQ(Ini().ReadDateTime("Backup", "backupDate", -1), today);
        EXPECT_TRUE(c->ToolbarShown());
        EXPECT_TRUE(c->StatusBarShown());
        EXPECT_EQ(Ini().ReadString("General", "Toolbar", ""), "1");
        EXPECT_EQ(Ini().ReadString("General", "statusBar", ""), "1");
        const TMainController::Layout l = c->StoredLayout();
        EXPECT_EQ(l.Geometry, QRect(257, 57, 949, 726));
        EXPECT_EQ(l.Panel13Width, 170);
        EXPECT_EQ(l.Panel2Height, 155);
        EXPECT_EQ(l.Volume, 2);
        EXPECT_EQ(channels_.Count(), 2);
        c->SetStatusBarShown(false);
        // Written through the same store the next start reads, so the second controller must clamp
        // it: the height comes back as 645.
        Ini().WriteInteger("fmPelmUsb", "height", 100);  // below the minimum
        // Likewise brought back into range by the next start: 40 is read as 16.
        Ini().WriteInteger("General", "Volume", 40);     // past the bar's end
    }
    // Three days later the stored backup date is read back unchanged rather than reset to the new
    // day.
    clock_.now = clock_.now.addDays(3);
    auto c = Start();
    EXPECT_EQ(c->LastDbBackup, std::floor(ToDateTime(clock_.now.addDays(-3))));
    EXPECT_TRUE(c->ToolbarShown());
    EXPECT_FALSE(c->StatusBarShown());
    EXPECT_EQ(c->StoredLayout().Geometry.height(), 645);
    EXPECT_EQ(c->StoredLayout().Volume, 16);
}

TEST_F(MainControllerTest, ViewsChooseTheGridAndThePrintItems) {
    auto c = Start();
    int updates = 0;
    bool playing = false;
    features_.OnPrint = features_.OnPrintPreview = features_.OnMemo = [] {};
    features_.OnUpdateFileActions = [&] { ++updates; };
    features_.OnPlaying = [&] { return playing; };
    // Gives the two grids different counts (5 and 7), so the records text shows which grid the
    // controller counts for each view.
    features_.OnRecordCount = [](Grid g) { return g == Grid::Logger ? 5 : 7; };
    features_.PlugInto(*c);
    QSignalSpy views(c.get(), &TMainController::viewChanged);

    struct Step {
        int view;
        Grid grid;
        bool printing;
        const char* records;
    };
    // vAlarms keeps the search grid and its count but turns printing off, so print enabling
    // follows the view, not the grid.
    const Step steps[] = {
        {TMainController::vMonitor, Grid::Logger, false, " Records 5"},
        {TMainController::vSearch, Grid::Search, true, " Records 7"},
        {TMainController::vAlarms, Grid::Search, false, " Records 7"},  // keeps the grid
        {TMainController::vLogger, Grid::Logger, true, " Records 5"},
    };
    for (const Step& s : steps) {
        c->ShowView(s.view);
        EXPECT_EQ(c->CurrentView(), s.view);
        EXPECT_EQ(c->ActiveGrid(), s.grid);
        EXPECT_EQ(c->Enabled(FileCommand::Print), s.printing);
        EXPECT_EQ(c->Enabled(FileCommand::PrintPreview), s.printing);
        EXPECT_TRUE(c->Enabled(FileCommand::Memo));  // not a print item
        EXPECT_FALSE(c->Enabled(FileCommand::ExportData));
        EXPECT_EQ(c->RecordsText(), s.records);
    }
    // One viewChanged and one file-action update for each of the four ShowView calls.
    EXPECT_EQ(views.count(), 4);
    EXPECT_EQ(updates, 4);
    // While the player plays the file actions are left alone; a view out of range is ignored.
    playing = true;
    c->ShowView(TMainController::vSearch);
    // Neither 4 nor -1 changes the view; the view stays vSearch.
    c->ShowView(4);
    c->ShowView(-1);
    EXPECT_EQ(updates, 4);
    EXPECT_EQ(c->CurrentView(), TMainController::vSearch);
}

TEST_F(MainControllerTest, CommandsOfMissingFeaturesAreDisabledAndDoNothing) {
    auto c = Start();
    int asked = 0;
    c->Passwords().SetPrompt([&](Kind) { return ++asked, true; });
    // The administrator's password is switched on, yet Settings must still ask nothing, because no
    // configuration feature is plugged in.
    Registry().WriteBool("General", "delato", true);
    for (auto cmd : {FileCommand::Memo, FileCommand::Print, FileCommand::EmailFile}) {
        EXPECT_FALSE(c->Enabled(cmd));
        c->Run(cmd);
    }
    EXPECT_FALSE(c->Enabled(IPlayer::Command::Play));
    EXPECT_FALSE(c->RecordEnabled());
    EXPECT_FALSE(c->SettingsEnabled());
    EXPECT_FALSE(c->TreeItemEnabled(0));
    EXPECT_FALSE(c->CallActive());
    c->Settings();
    c->Record();
    c->TreeAction(0);
    EXPECT_EQ(asked, 0);  // Settings without a configuration asks nothing
    EXPECT_EQ(c->RecordsText(), " Records 0");

    // The tree's items follow what the tree says of the selected node.
    std::vector<int> actions;
    features_.OnTreeAction = [&](int item) { actions.push_back(item); };
    // With the fake as tree, TreeAction forwards the item, and each item's enabling is whatever
    // was last set for it.
    c->SetTree(&features_);
    c->SetTreeItemEnabled(3, false);
    // An index past kTreeItems is ignored, so only item 3 ends up disabled.
    c->SetTreeItemEnabled(9, false);  // no such item
    for (int i = 0; i < TMainController::kTreeItems; ++i) EXPECT_EQ(c->TreeItemEnabled(i), i != 3);
    c->TreeAction(8);
    EXPECT_EQ(actions, std::vector<int>{8});
}

TEST_F(MainControllerTest, GuardedCommandsAskTheStoredPasswordOfTheirKind) {
    // "KUDOX" as first argument turns the developer keys on, so Alt+3 reaches the configuration
    // below.
    auto c = Start({"KUDOX"});
    std::vector<Kind> asked;
    bool right = false;
    c->Passwords().SetPrompt([&](Kind kind) {
        asked.push_back(kind);
        return right;
    });
    int configs = 0;
    features_.OnShowConfig = [&] { ++configs; };
    c->SetSupervision(&features_);
    QSignalSpy tool(c.get(), &TMainController::externalToolChanged);
    QSignalSpy shows(c.get(), &TMainController::showRequested);

    // Both off: nothing is asked.
    c->Settings();
    // With no password switched on, Restore emits externalToolChanged and showRequested once each
    // without any prompt.
    c->Restore();
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(configs, 1);
    EXPECT_EQ(tool.count(), 1);
    EXPECT_EQ(shows.count(), 1);

    // The access password guards the restore only.
    Registry().WriteBool("General", "zilota", true);
    // Reset so that a refused Restore can be seen leaving Shown false.
    c->Shown = false;
    c->Settings();
    c->DeveloperKey(Qt::Key_3, Qt::AltModifier);
    EXPECT_TRUE(asked.empty());
    // Settings and Alt+3 each show the configuration, taking the count from 1 to 3.
    EXPECT_EQ(configs, 3);
    c->Restore();
    EXPECT_EQ(asked, std::vector<Kind>{Kind::Access});
    EXPECT_FALSE(c->Shown);
    EXPECT_EQ(shows.count(), 1);
    EXPECT_EQ(messages_.Shown, QStringList{CoreTexts::kPasswordFailed});

    // The administrator's guards Settings and Alt+3, each with its own failure text.
    Registry().WriteBool("General", "delato", true);
    asked.clear();
    messages_.Shown.clear();
    const int toolBefore = tool.count();
    c->Settings();
    c->DeveloperKey(Qt::Key_3, Qt::AltModifier);
    // Both Settings and Alt+3 ask for the administrator's password, each once.
    EXPECT_EQ(asked, (std::vector<Kind>{Kind::Administrator, Kind::Administrator}));
    EXPECT_EQ(configs, 3);
    EXPECT_EQ(tool.count(), toolBefore);
    // Settings and Alt+3 show different failure texts: the shared CoreTexts one and a literal
    // "Password failed".
    EXPECT_EQ(messages_.Shown, (QStringList{CoreTexts::kPasswordFailed, "Password failed"}));

    // With the right answer, Settings shows the configuration (4), Restore emits the tool signal
    // once more, sets Shown and requests a second show.
    right = true;
    c->Settings();
    c->Restore();
    EXPECT_EQ(configs, 4);
    EXPECT_EQ(tool.count(), toolBefore + 1);
    EXPECT_TRUE(c->Shown);
    EXPECT_EQ(shows.count(), 2);
}

TEST_F(MainControllerTest, AWrongAccessPasswordAtTheFirstShowEndsTheProgram) {
    auto c = Start();
    int asked = 0;
    c->Passwords().SetPrompt([&](Kind) { return ++asked, false; });
    Registry().WriteBool("General", "zilota", true);
    QSignalSpy refused(c.get(), &TMainController::accessRefused);
    // The refused check returns false, sets CanExit and emits accessRefused once, so the caller
    // can end the program.
    EXPECT_FALSE(c->AskAccessAtFirstShow());
    EXPECT_TRUE(c->CanExit);
    EXPECT_EQ(refused.count(), 1);
    EXPECT_EQ(messages_.Shown, QStringList{CoreTexts::kPasswordFailed});
    // Asked once per run.
    EXPECT_TRUE(c->AskAccessAtFirstShow());
    EXPECT_EQ(asked, 1);
}

TEST_F(MainControllerTest, DeveloperKeysNeedTheSwitchFirstAndAltAlone) {
    struct Case {
        QStringList args;
        Qt::KeyboardModifiers modifiers;
        bool works;
    };
    // The switch is case-insensitive and must be the first argument; only Alt on its own, without
    // Ctrl, opens the windows.
    const Case cases[] = {
        {{"kudox"}, Qt::AltModifier, true},
        {{"KUDOX"}, Qt::AltModifier | Qt::ControlModifier, false},
        {{"KUDOX"}, Qt::NoModifier, false},
        {{}, Qt::AltModifier, false},
        {{"STARTUP", "KUDOX"}, Qt::AltModifier, false},
    };
    for (const Case& k : cases) {
        auto c = Start(k.args);
        int database = 0, tests = 0, configs = 0;
        features_.OnShowDatabaseWindow = [&] { ++database; };
        features_.OnShowTestsWindow = [&] { ++tests; };
        features_.OnShowConfig = [&] { ++configs; };
        c->SetSupervision(&features_);
        QSignalSpy log(c.get(), &TMainController::logWindowRequested);
        int handled = 0;
        // Of the five keys only four are handled, one each for the log window, configuration,
        // database window and tests window.
        for (int key : {Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5, Qt::Key_6})
            handled += c->DeveloperKey(key, k.modifiers);
        const int n = k.works ? 1 : 0;
        EXPECT_EQ(handled, 4 * n) << k.args.join(" ").toStdString();
        EXPECT_EQ(log.count(), n);
        EXPECT_EQ(configs, n);
        EXPECT_EQ(database, n);
        EXPECT_EQ(tests, n);
    }
}

TEST_F(MainControllerTest, TheFirstMonitorTickHidesAStartWithTheSystem) {
    struct Case {
        QStringList args;
        const char* startUp;
        int hides;
    };
    // Hides only when the startup argument (in any case) is given and the stored StartUp flag is
    // "1".
    const Case cases[] = {{{"startup"}, "1", 1}, {{"STARTUP"}, "0", 0}, {{}, "1", 0}};
    for (const Case& k : cases) {
        auto c = Start(k.args);
        Ini().WriteString("General", "StartUp", k.startUp);
        QSignalSpy hides(c.get(), &TMainController::hideRequested);
        c->Timer1Timer();
        // A second tick must not hide again: FirstTick is cleared by the first.
        c->Timer1Timer();
        EXPECT_FALSE(c->FirstTick);
        EXPECT_EQ(hides.count(), k.hides);
    }
    // A channel coming into operation changes its tile.
    auto c = Start();
    QSignalSpy monitor(c.get(), &TMainController::monitorChanged);
    c->Timer1Timer();
    // The first tick's signals are discarded so only the change to channel 0 below is counted.
    monitor.clear();
    channels_[0].Operation = true;
    c->Timer1Timer();
    EXPECT_EQ(monitor.count(), 1);
    // The fast monitor timer runs every 100 ms and the slow duty timer every second.
    EXPECT_EQ(c->Timer1()->interval(), 100);
    EXPECT_EQ(c->Timer2()->interval(), 1000);
}

TEST_F(MainControllerTest, TheSlowTickDoesItsDutiesInOrder) {
    auto c = Start();
    QStringList order;
    bool storeFails = false;
    features_.OnStoreTree = [&](QString* error) {
        order << "tree";
        if (storeFails) *error = "disk full";
        return !storeFails;
    };
    features_.OnPlayerTick = [&] { order << "player"; };
    features_.OnDrainAlarms = [&] { order << "alarms"; };
    features_.OnDbBackupTick = [&] { order << "backup"; };
    QObject::connect(c.get(), &TMainController::statusChanged, [&] { order << "status"; });
    features_.PlugInto(*c);

    // With TreeChanged false the tree step is skipped; the other four duties still run in fixed
    // order, status last.
    c->Timer2Timer();  // nothing edited: the tree is not stored
    EXPECT_EQ(order, (QStringList{"player", "alarms", "backup", "status"}));
    order.clear();
    c->TreeChanged = true;
    storeFails = true;
    c->Timer2Timer();
    EXPECT_EQ(order, (QStringList{"tree", "player", "alarms", "backup", "status"}));
    // The flag is cleared even though the store failed, and the failure is shown with the store's
    // error text appended.
    EXPECT_FALSE(c->TreeChanged);
    EXPECT_EQ(messages_.Shown, QStringList{"Error in TreeToVolgaTbl() -> disk full"});
    // Cleared before the failed store: stored again only after the next edit.
    order.clear();
    c->Timer2Timer();
    EXPECT_FALSE(order.contains("tree"));

    // 1541 kB / 1024 = 1.5049 Mb, shown to two decimals as "1.50".
    globals_->UsedSpaceKb = 1536 + 5;
    EXPECT_EQ(c->UsedSpaceText(), " Hard disk used  1.50 (Mb)");
    // The backup medium waited for, until it is back.
    c->SetNeededMedium("2026-12-09 10:11:12");
    EXPECT_EQ(c->UsedSpaceText(),
              " Hard disk used  1.50 (Mb)  Insert backup medium \"2026-12-09 10:11:12\"");
    c->SetNeededMedium(QString());
    EXPECT_EQ(c->UsedSpaceText(), " Hard disk used  1.50 (Mb)");
}

TEST_F(MainControllerTest, TheEndFilesTheCallStoresTheTreeAndSavesTheLayoutOnce) {
    auto c = Start();
    QStringList order;
    bool active = true;
    features_.OnCallActive = [&] { return active; };
    features_.OnRecord = [&] {
        order << "call ended";
        active = false;
    };
    features_.OnStoreTree = [&](QString*) { return order << "tree stored", true; };
    features_.OnClearTree = [&] { order << "tree cleared"; };
    features_.PlugInto(*c);
    // Both timers are started so the check below shows that the end stops them.
    c->Timer1()->start();
    c->Timer2()->start();
    QSignalSpy close(c.get(), &TMainController::closeRequested);
    // With a call active, Exit first ends it through Record, then stores and clears the tree, sets
    // CanExit and requests the close once.
    c->Exit();
    EXPECT_TRUE(c->CanExit);
    EXPECT_EQ(close.count(), 1);

    TMainController::Layout layout;
    layout.Geometry = QRect(10, 20, 800, 700);
    layout.Panel13Width = 200;
    layout.Panel2Height = 140;
    layout.Volume = 9;
    layout.LoggerWidths = {40, 50};
    layout.SearchWidths = {60};
    // Only the search grid's widths are saved, under "dbGrid1"; the logger grid's section
    // "dbGrid2" is not written at all.
    c->SearchWidthsChanged = true;  // only the search grid was resized
    c->Close(layout);
    // A second Close adds nothing: the order list shows each step once and no message appears.
    c->Close(layout);
    EXPECT_EQ(order, (QStringList{"call ended", "tree stored", "tree cleared"}));
    EXPECT_FALSE(c->Timer1()->isActive());
    EXPECT_FALSE(c->Timer2()->isActive());
    TIniFile saved(Ini().FileName());
    EXPECT_EQ(saved.ReadInteger("fmPelmUsb", "Left", 0), 10);
    EXPECT_EQ(saved.ReadInteger("fmPelmUsb", "Top", 0), 20);
    EXPECT_EQ(saved.ReadInteger("fmPelmUsb", "width", 0), 800);
    EXPECT_EQ(saved.ReadInteger("fmPelmUsb", "height", 0), 700);
    EXPECT_EQ(saved.ReadInteger("fmPelmUsb", "panel13Width", 0), 200);
    EXPECT_EQ(saved.ReadInteger("fmPelmUsb", "panel2Height", 0), 140);
    EXPECT_EQ(saved.ReadInteger("General", "Volume", 0), 9);
    EXPECT_FALSE(saved.SectionExists("dbGrid2"));
    EXPECT_EQ(saved.ReadInteger("dbGrid1", "dbGrid1.columns[0]", 0), 60);
    EXPECT_TRUE(messages_.Shown.isEmpty());
}

TEST_F(MainControllerTest, ExternalToolAndHelpGoThroughTheShell) {
    auto c = Start();
    EXPECT_FALSE(c->ExternalTool().Visible);
    EXPECT_TRUE(c->ExternalTool().Item.isEmpty());
    Ini().WriteBool("External tool", "ToolEnable", true);
    Ini().WriteString("External tool", "caption", "Open in the mixer");
    Ini().WriteString("External tool", "Executable", "/usr/bin/player");
    Ini().WriteString("External tool", "comLine", "%s");
    const TMainController::ExternalToolCaptions tool = c->ExternalTool();
    EXPECT_TRUE(tool.Visible);
    EXPECT_EQ(tool.Item, "Open in the mixer");
    // The button gets a shortened caption ending in "...", while the menu item keeps the full one.
    EXPECT_EQ(tool.Button, "Open in the ...");

    // "%s" stands for the current call of the grid in view; with none, nothing runs.
    settings_.edtFolder = "/rec/";
    features_.OnCurrentFileName = [](Grid g) { return g == Grid::Logger ? "a.wav" : ""; };
    c->SetGrids(&features_);
    // Runs with the logger's current file placed after edtFolder; in the search view the grid has
    // no current file, so the second call runs nothing.
    c->RunExternalTool();
    c->ShowView(TMainController::vSearch);
    c->RunExternalTool();
    ASSERT_EQ(shell_.Runs.size(), 1);
    EXPECT_EQ(shell_.Runs[0], (QStringList{"/usr/bin/player", "/rec/", "/rec/a.wav"}));

    globals_->ProgramDir = "/opt/pelmorant";
    shell_.Result = 2;
    c->Help();
    shell_.Result = 4;  // an error without a text of its own
    c->Help();
    // Both calls open the same contents page under ProgramDir, whatever result the shell returns.
    EXPECT_EQ(shell_.Opened, QStringList(2, "/opt/pelmorant/help/index.html"));
    EXPECT_EQ(messages_.Shown, QStringList{"The specified file was not found."});
}

// Installed, the pages lie in the data folder beside bin/; from the build folder (or a copied
// program folder) they lie in "help" beside the program. The Help menu's three pages follow.
TEST_F(MainControllerTest, HelpPagesComeFromTheInstalledFolderElseBesideTheProgram) {
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    const QString bin = prefix.path() + "/bin";
    // kInstalledHelpDir is relative to bin; cleaned, it must lie in the prefix but outside bin
    // itself.
    const QString installed = QDir::cleanPath(bin + "/" + TMainController::kInstalledHelpDir);
    EXPECT_TRUE(installed.startsWith(prefix.path() + "/"));
    EXPECT_FALSE(installed.startsWith(bin + "/"));
    ASSERT_TRUE(QDir().mkpath(bin + "/help"));
    ASSERT_TRUE(QFile(bin + "/help/index.html").open(QIODevice::WriteOnly));
    auto c = Start();
    globals_->ProgramDir = bin;
    EXPECT_EQ(c->HelpDir(), bin + "/help");

    // A folder without the contents page is not taken for the pages.
    ASSERT_TRUE(QDir().mkpath(installed));
    // An empty installed folder is passed over; it is chosen only once it holds index.html.
    EXPECT_EQ(c->HelpDir(), bin + "/help");
    ASSERT_TRUE(QFile(installed + "/index.html").open(QIODevice::WriteOnly));
    EXPECT_EQ(c->HelpDir(), installed);
    c->Help();
    c->OpenFaq();
    c->OpenTroubleshooting();
    EXPECT_EQ(shell_.Opened, (QStringList{installed + "/index.html", installed + "/faq.html",
                                          installed + "/troubleshooting.html"}));
}

TEST_F(MainControllerTest, InstructionsAtTheFirstActivationUntilTheUserSaysNo) {
    {
        auto c = Start();
        // The first activation offers the instructions and stores the flag as "1"; later calls in
        // the same run return false.
        EXPECT_TRUE(c->TakeInstructions());
        EXPECT_EQ(Ini().ReadString("General", "demoInstructions", ""), "1");
        EXPECT_FALSE(c->TakeInstructions());  // once per run
        // Closing without saying no keeps the flag, so the next start offers the instructions
        // again.
        c->InstructionsClosed(false);
    }
    {
        auto c = Start();
        EXPECT_TRUE(c->TakeInstructions());
        // Saying no turns them off for later starts, which then report InstructionsDone.
        c->InstructionsClosed(true);
    }
    auto c = Start();
    EXPECT_FALSE(c->TakeInstructions());
    EXPECT_TRUE(c->InstructionsDone);
}

}  // namespace
