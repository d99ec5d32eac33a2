#include "TPelmApplication.h"

#include <QDir>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "CoreTexts.h"
#include "IAudioInput.h"
#include "LineSourceTexts.h"
#include "RecordingTexts.h"
#include "StorageTexts.h"
#include "TAlarmMailer.h"
#include "TAlarmQueue.h"
#include "TAlarms.h"
#include "TAlarmsPage.h"
#include "TAudioInputChoice.h"
#include "TBackgroundJob.h"
#include "TCAudioRecorder.h"
#include "TCallCompletion.h"
#include "TCallExport.h"
#include "TCallGridsFeature.h"
#include "TCallListPrinting.h"
#include "TCallRecovery.h"
#include "TCallSearch.h"
#include "TCallsGrid.h"
#include "TChannelTable.h"
#include "TDatasetGrid.h"
#include "TDatasetModel.h"
#include "TDbBackupSchedule.h"
#include "TEventLog.h"
#include "TFileActions.h"
#include "TFileActionsFeature.h"
#include "TFiledCallLog.h"
#include "TFilteredNumbers.h"
#include "TFolderTreeView.h"
#include "TLineAdapterSource.h"
#include "TLineSourceChoice.h"
#include "TLiveSettings.h"
#include "TLoggerModel.h"
#include "TMainController.h"
#include "TMainPages.h"
#include "TMessageBoxes.h"
#include "TPelmGlobals.h"
#include "TPlayer.h"
#include "TPlayerFeature.h"
#include "TPulseMixer.h"
#include "TQtLineInput.h"
#include "TQtWaveOutput.h"
#include "TRecorderFeature.h"
#include "TSearchPage.h"
#include "TSoftphoneSource.h"
#include "TStorageRepair.h"
#include "TStorageRuns.h"
#include "TSupervisionFeature.h"
#include "TTreeController.h"
#include "TTreeFeature.h"
#include "TVisualSql.h"
#include "TdmRecorder.h"
#include "TfmCallsDbWindow.h"
#include "TfmConfig.h"
#include "TfmFilterNums.h"
#include "TfmGetFolder.h"
#include "TfmJobProgress.h"
#include "TfmLog.h"
#include "TfmMoveTo.h"
#include "TfmPasswords.h"
#include "TfmPelmUsb.h"
#include "TfmPelmorantDB.h"
#include "TfmTestPelmorant.h"

TPelmApplication::TPelmApplication(const QStringList& args, QObject* parent)
    : QObject(parent), args_(args), messageBoxes_(std::make_unique<TMessageBoxes>()) {
    TMessages::SetDefault(messageBoxes_.get());
}

TPelmApplication::~TPelmApplication() {
    // A storage run still walking the calls is stopped first; its record steps need the tables.
    if (storageRuns_) storageRuns_->Shutdown();
    if (controller_) {
        controller_->SetTree(nullptr);
        controller_->SetSupervision(nullptr);
        controller_->SetRecorder(nullptr);
        controller_->SetGrids(nullptr);
        controller_->SetFileActions(nullptr);
        controller_->SetPlayer(nullptr);
    }
    playerFeature_.reset();
    player_.reset();
    waveOutput_.reset();
    gridsFeature_.reset();
    fileActionsFeature_.reset();
    printing_.reset();
    fileActions_.reset();
    callExport_.reset();
    recorderFeature_.reset();
    supervisionFeature_.reset();
    dbBackups_.reset();
    treeFeature_.reset();
    lineAdapter_.reset();
    softphones_.reset();
    recorder_.reset();
    completion_.reset();
    storageRuns_.reset();
    micRec_.reset();
    mixer_.reset();
    passProtection_.reset();
    newPassword_.reset();
    filterNums_.reset();
    config_.reset();
    filtered_.reset();
    tree_.reset();
    testsWindow_.reset();
    alarms_.reset();
    mailer_.reset();
    alarmsModel_.reset();
    search_.reset();
    searchModel_.reset();
    loggerModel_.reset();
    filedCallLog_.reset();
    dbWindow_.reset();
    db_.reset();
    logWindow_.reset();
    main_.reset();
    controller_.reset();
    if (TEventLog::Instance() == log_.get()) TEventLog::SetInstance(nullptr);
    TMessages::SetDefault(nullptr);
    TBackgroundJob::SetWindow(nullptr);
    // Nothing more is written to the data folder: the next program may have it.
    TPelmGlobals::Instance().ReleaseDataFolder();
}

std::vector<TDatasetModel::Column> TPelmApplication::LoggerColumns() {
    return TLoggerModel::LoggerColumns();
}

bool TPelmApplication::Start() {
    TPelmGlobals& g = TPelmGlobals::Instance();
    g.StartupAbort = false;
    g.StartupAbortReason.clear();
    log_ = std::make_unique<TEventLog>();
    TEventLog::SetInstance(log_.get());
    // The modules in the order they need one another. A step that aborts the start (the user
    // declined, a store or table could not be read) ends it there.
    using Step = void (TPelmApplication::*)();
    // One step a line.
    // clang-format off
    static constexpr Step kSteps[] = {
        &TPelmApplication::CreateMainWindow,  // its controller opens the stores first
        &TPelmApplication::CreateLogWindow,
        &TPelmApplication::OpenCallsDatabase,
        &TPelmApplication::CreateCallGrids,
        &TPelmApplication::CreateFolderTree,
        &TPelmApplication::CreateFileActions,
        &TPelmApplication::SetUpSearch,
        &TPelmApplication::CreatePlayer,
        &TPelmApplication::LoadConfiguration,  // every setting and the channels' records
        &TPelmApplication::OpenFilteredNumbers,
        &TPelmApplication::CreateAudioInput,
        &TPelmApplication::SetUpAlarms,
        &TPelmApplication::CreateStorageRuns,
        &TPelmApplication::CreateLineSource,
        &TPelmApplication::RepairAtStart,  // before any call can begin
        &TPelmApplication::StartListening,
        &TPelmApplication::CreatePasswordWindows,
        &TPelmApplication::CreateDatabaseCopies,
        &TPelmApplication::CreateTestsWindow,
        &TPelmApplication::CreateSupervision,
        &TPelmApplication::CountUsedSpace,
    };
    // clang-format on
    for (Step step : kSteps) {
        (this->*step)();
        if (g.StartupAbort) return false;
    }
    return true;
}

// The main window: its controller opens the stores and builds the channel table. The window sees
// the program's own arguments (STARTUP), not the audio-input and line-source switches.
void TPelmApplication::CreateMainWindow() {
    TPelmGlobals& g = TPelmGlobals::Instance();
    QStringList windowArgs;
    for (const QString& a : args_)
        if (!a.startsWith(TAudioInputChoice::kSwitch) && !a.startsWith(TLineSourceChoice::kSwitch))
            windowArgs << a;
    controller_ = std::make_unique<TMainController>(g, TChannelTable::Instance(),
                                                    TLiveSettings::Instance(), windowArgs);
    if (g.StartupAbort) return;
    // The window over the pages each layer builds.
    main_ = std::make_unique<TfmPelmUsb>(*controller_, TMainPages::Create());
    messageBoxes_->SetOwner(main_.get());
    // Long jobs (printing, copying, exporting) show their progress and Cancel over the window.
    TBackgroundJob::SetWindow(
        [this](TBackgroundJob& job) { new TfmJobProgress(job, main_.get()); });
}

void TPelmApplication::CreateLogWindow() {
    TPelmGlobals& g = TPelmGlobals::Instance();
    logWindow_ =
        std::make_unique<TfmLog>(log_.get(), &g.SettingsIni, g.AppDataDir + "/Pelmorant.log");
    for (const QString& note : controller_->StartupNotes) log_->LogGeneral(note);
    log_->LogGeneral(CoreTexts::kHelpPages + controller_->HelpDir());
    connect(main_.get(), &TfmPelmUsb::logWindowRequested, logWindow_.get(), [this] {
        logWindow_->show();
        logWindow_->raise();
    });
}

// The calls database and the folder tree, and what listens to filed calls.
void TPelmApplication::OpenCallsDatabase() {
    TPelmGlobals& g = TPelmGlobals::Instance();
    TLiveSettings& settings = TLiveSettings::Instance();
    // The recordings folder until the configuration loads its own.
    if (settings.edtFolder.isEmpty()) settings.edtFolder = g.AppDataDir + "/wav/";
    TPelmGlobals::MakePrivateDir(settings.edtFolder);
    db_ = std::make_unique<TfmPelmorantDB>(g, settings);
    dbWindow_ = std::make_unique<TfmCallsDbWindow>(*db_, g.SettingsIni);
    if (!db_->OpenDatabase()) {
        g.StartupAbort = true;
        return;
    }
    filedCallLog_ = std::make_unique<TFiledCallLog>(*db_);
    connect(&db_->Calls(), &TCallsStore::operationLost, this,
            [](int channel) { TChannelTable::Instance()[channel].Operation = false; });
}

// The logger's and the search's grids over the calls store's rows.
void TPelmApplication::CreateCallGrids() {
    TCallsStore& calls = db_->Calls();
    loggerModel_ = std::make_unique<TLoggerModel>(calls);
    TDatasetGrid::Attach(loggerModel_.get(), main_->gdLogger());
    searchModel_ = std::make_unique<TSearchModel>(calls);
    TDatasetGrid::Attach(searchModel_.get(), main_->gdSearch());
    main_->LoadGridLayout();
    gridsFeature_ = std::make_unique<TCallGridsFeature>(*main_->gdLogger(), *main_->gdSearch(),
                                                        calls.ShownCalls(), calls.SearchResult());
    controller_->SetGrids(gridsFeature_.get());
}

void TPelmApplication::CreateFolderTree() {
    TMainController* controller = controller_.get();
    tree_ = std::make_unique<TTreeController>(*db_, main_->tree(), main_->gdLogger());
    connect(tree_.get(), &TTreeController::treeChanged, controller,
            [controller] { controller->TreeChanged = true; });
    connect(tree_.get(), &TTreeController::itemEnabledChanged, controller,
            &TMainController::SetTreeItemEnabled);
    for (int i = 0; i < TTreeController::ItemCount; ++i)
        controller_->SetTreeItemEnabled(i, tree_->ActionEnabled(i));
    treeFeature_ = std::make_unique<TTreeFeature>(*tree_, *db_);
    controller_->SetTree(treeFeature_.get());
}

// The file actions on the grid in view, the export of the call data and the printed call list.
void TPelmApplication::CreateFileActions() {
    TLiveSettings& settings = TLiveSettings::Instance();
    TMainController* controller = controller_.get();
    callExport_ = std::make_unique<TCallExport>(*db_, TPelmGlobals::Instance(), settings);
    fileActions_ =
        std::make_unique<TFileActions>(*db_, settings, *main_->gdLogger(), *main_->gdSearch());
    fileActions_->ViewInUse = [controller] {
        return controller->ActiveGrid() == ICallGrids::Grid::Search ? TFileActions::View::Search
                                                                    : TFileActions::View::Logger;
    };
    fileActions_->Progress = [this](int step, int steps) { ShowProgress(step, steps); };
    connect(fileActions_.get(), &TFileActions::statesChanged, controller,
            &TMainController::commandsChanged);
    // The logger grid's current row is the Calls table's current record.
    FollowCurrentRow(main_->gdLogger(), db_->Calls().ShownCalls());
    connect(tree_.get(), &TTreeController::folderShown, this, [this] {
        if (!PlayerPlaying()) fileActions_->UpdateFileActions();
    });
    connect(tree_.get(), &TTreeController::callRowsDropped, fileActions_.get(),
            &TFileActions::MoveTo);
    printing_ = std::make_unique<TCallListPrinting>(db_->Tree, main_.get());
    printing_->VisibleGrid = [this, controller] {
        if (controller->ActiveGrid() == ICallGrids::Grid::Search)
            return TCallListPrinting::Target{db_->Calls().SearchResult(), searchModel_.get(), true,
                                             main_->gdSearch()};
        return TCallListPrinting::Target{db_->Calls().ShownCalls(), loggerModel_.get(), false,
                                         main_->gdLogger()};
    };
    fileActionsFeature_ =
        std::make_unique<TFileActionsFeature>(*fileActions_, *callExport_, *printing_);
    fileActionsFeature_->ChooseFolder = [this] {
        TfmMoveTo dialog(db_->Tree, main_.get());
        return dialog.ChooseFolder();
    };
    fileActionsFeature_->ChooseCopyPath = [this](const QString& suggested) {
        // A save dialog: the recordings go into the chosen path's folder under their own names;
        // it asks before the chosen name replaces a file.
        return QFileDialog::getSaveFileName(main_.get(), QString(),
                                            QDir(QDir::homePath()).filePath(suggested));
    };
    controller_->SetFileActions(fileActionsFeature_.get());
    fileActions_->UpdateFileActions();
}

void TPelmApplication::ShowProgress(int step, int steps) {
    QProgressBar* bar = main_->ProgressBar();
    if (step < 0) {
        bar->hide();
        return;
    }
    bar->setMaximum(steps);
    bar->setValue(step);
    bar->show();
}

// The player of the current row's recording, on the sound card's output.
void TPelmApplication::CreatePlayer() {
    waveOutput_ = std::make_unique<TQtWaveOutput>();
    player_ = std::make_unique<TPlayer>(TLiveSettings::Instance(), *waveOutput_);
    player_->CurrentCall = [this] { return fileActions_->CurrentCall(); };
    player_->FocusGrid = [this] {
        if (TCallsGrid* grid = main_->ActiveGrid()) grid->setFocus();
    };
    connect(player_.get(), &TPlayer::stopped, fileActions_.get(), &TFileActions::UpdateFileActions);
    playerFeature_ =
        std::make_unique<TPlayerFeature>(*player_, *fileActions_, *main_->PlayerPanel());
    connect(playerFeature_.get(), &TPlayerFeature::commandsChanged, controller_.get(),
            &TMainController::commandsChanged);
    controller_->SetPlayer(playerFeature_.get());
}

void TPelmApplication::LoadConfiguration() {
    config_ =
        std::make_unique<TfmConfig>(TPelmGlobals::Instance(), TLiveSettings::Instance(),
                                    TChannelTable::Instance(), &db_->tblChannels, main_.get());
    config_->FormCreate();
}

void TPelmApplication::OpenFilteredNumbers() {
    filtered_ = std::make_unique<TFilteredNumbers>(&db_->dbPelmorant);
    filtered_->Open();
    filterNums_ = std::make_unique<TfmFilterNums>(*filtered_, main_.get());
    config_->OpenFilterList = [this](int direction) { filterNums_->ShowList(direction); };
}

// The capture from the chosen audio input (the simulator's and on-demand recordings').
void TPelmApplication::CreateAudioInput() {
    QString inputError;
    const TAudioInputChoice input = TAudioInputChoice::FromArguments(args_, &inputError);
    if (!inputError.isEmpty()) log_->LogGeneral(inputError);
    log_->LogGeneral(RecordingTexts::kAudioInput + input.Description());
    // The mixer belongs to the sound card; a stand-in input leaves the system's inputs alone.
    if (input.InputKind == TAudioInputChoice::Kind::Device)
        mixer_ = std::make_unique<TPulseMixer>();
    micRec_ = std::make_unique<TCAudioRecorder>(input.Create());
}

// Storage management: recycling or backup runs when the recordings fill their medium.
void TPelmApplication::CreateStorageRuns() {
    storageRuns_ = std::make_unique<TStorageRuns>(
        *db_, TLiveSettings::Instance(), TPelmGlobals::Instance(), TChannelTable::Instance());
    connect(storageRuns_.get(), &TStorageRuns::mediumNeeded, mailer_.get(),
            &TAlarmMailer::SendMediumNeededMail);
    connect(storageRuns_.get(), &TStorageRuns::mediumStateChanged, controller_.get(),
            &TMainController::SetNeededMedium);
}

// The recording path (completion and filing into the calls store) and the line source that
// starts calls: the simulator, the telephone lines on the sound card's line input, or the
// softphones on this desktop.
void TPelmApplication::CreateLineSource() {
    TLiveSettings& settings = TLiveSettings::Instance();
    TChannelTable& channels = TChannelTable::Instance();
    completion_ = std::make_unique<TCallCompletion>(channels, settings, TPelmGlobals::Instance(),
                                                    db_->Calls(), filtered_.get(), alarms_.get(),
                                                    storageRuns_.get());
    recorder_ = std::make_unique<TdmRecorder>(channels, settings, *micRec_, mixer_.get(),
                                              *completion_, alarms_.get());
    TMainController* controller = controller_.get();
    recorder_->OnEndCall = [controller] { controller->Record(); };
    source_ = recorder_.get();
    switch (TLineSourceChoice::Choose(args_, settings.LineSource)) {
        case TLineSourceChoice::Kind::Adapter:
            lineAdapter_ = std::make_unique<TLineAdapterSource>(channels, settings, *recorder_,
                                                                std::make_unique<TQtLineInput>());
            source_ = lineAdapter_.get();
            break;
        case TLineSourceChoice::Kind::Softphone:
            softphones_ = std::make_unique<TSoftphoneSource>(channels, settings, *recorder_);
            source_ = softphones_.get();
            break;
        case TLineSourceChoice::Kind::Simulator:
            break;
    }
    TfmPelmUsb* main = main_.get();
    source_->OnCallStateChanged = [main](bool active) { main->SetRecordDown(active); };
    log_->LogGeneral(LineSourceTexts::kLineSource + source_->Name());
}

// What an interruption left: calls without their record are filed, the user is told once of
// damaged tables and what was recovered, and every record names where its recording is again
// after a storage run that was cut off.
void TPelmApplication::RepairAtStart() {
    TLiveSettings& settings = TLiveSettings::Instance();
    const TCallRecovery::Summary recovered =
        TCallRecovery(TChannelTable::Instance(), settings, *completion_, db_->Calls()).RecoverAll();
    const QStringList salvage = db_->SalvageReport(recovered.Recovered);
    if (!salvage.isEmpty()) {
        for (const QString& line : salvage) log_->LogGeneral(line);
        ShowMessage(salvage.join('\n'));
    }
    try {
        TStorageRepair(*db_, settings).Repair();
    } catch (const std::exception& e) {
        const QString text = StorageTexts::kRepairFailed + QString::fromUtf8(e.what());
        log_->LogGeneral(text);
        ShowMessage(text);
    }
}

void TPelmApplication::StartListening() {
    recorderFeature_ = std::make_unique<TRecorderFeature>(*source_);
    controller_->SetRecorder(recorderFeature_.get());
    source_->Listen();
}

void TPelmApplication::CreatePasswordWindows() {
    newPassword_ = std::make_unique<TfmNewPassword>(config_->Store().AdminPassword,
                                                    config_->Store().AccessPassword, config_.get(),
                                                    config_.get());
    config_->AskNewPassword = [this](int kind) { newPassword_->AskNewPassword(kind); };
    passProtection_ = std::make_unique<TfmPassProtection>(main_.get());
    controller_->Passwords().SetPrompt([this](TPasswordCheck::Kind kind) {
        return passProtection_->CheckPassword(kind == TPasswordCheck::Kind::Access
                                                  ? config_->Store().AccessPassword
                                                  : config_->Store().AdminPassword);
    });
}

// The copies of the database files: one now when there is none yet, then on schedule.
void TPelmApplication::CreateDatabaseCopies() {
    TPelmGlobals& g = TPelmGlobals::Instance();
    dbBackups_ = std::make_unique<TDbBackupSchedule>(
        TLiveSettings::Instance(), g.SettingsIni, controller_->LastDbBackup,
        g.AppDataDir + "/backupDB", [this] { db_->BackupDatabaseFiles(); });
    dbBackups_->CopyAtStart();
}

// The developer's Tests window: the simulator's test calls and the storage runs on request.
void TPelmApplication::CreateTestsWindow() {
    testsWindow_ = std::make_unique<TfmTestPelmorant>(TChannelTable::Instance(), main_.get());
    TStorageRuns* runs = storageRuns_.get();
    connect(testsWindow_.get(), &TfmTestPelmorant::recycleRunRequested, runs, [runs] {
        if (!runs->RecycleRunning()) runs->StartRecycleRun();
    });
    connect(testsWindow_.get(), &TfmTestPelmorant::backupRunRequested, runs, [runs] {
        if (!runs->BackupRunning()) runs->StartBackupRun();
    });
    connect(testsWindow_.get(), &TfmTestPelmorant::resetMediumLabelsRequested, this, [this] {
        try {
            db_->Calls().ResetMediumLabels();
        } catch (const std::exception& e) {
            ShowMessage(QString::fromUtf8(e.what()));
            return;
        }
        ShowMessage(LineSourceTexts::kOperationCompleted);
    });
}

// What the main window's Settings, database and Tests commands reach.
void TPelmApplication::CreateSupervision() {
    supervisionFeature_ = std::make_unique<TSupervisionFeature>(*config_, *dbWindow_, *dbBackups_,
                                                                *alarms_, *testsWindow_);
    controller_->SetSupervision(supervisionFeature_.get());
}

// The recordings' used space, counted from the recordings folder, before the timers start.
void TPelmApplication::CountUsedSpace() {
    TPelmGlobals::Instance().UsedSpaceKb =
        TStorageRepair::UsedSpaceKb(TLiveSettings::Instance().edtFolder);
}

void TPelmApplication::FollowCurrentRow(QAbstractItemView* grid, TDatasetRows dataset) {
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, dataset](const QModelIndex& current) mutable {
                if (current.isValid() && dataset.Active() && current.row() < dataset.RecordCount())
                    dataset.SetRecNo(current.row() + 1);
                if (fileActions_ && !PlayerPlaying()) fileActions_->UpdateFileActions();
            });
    // A reset of the grid's model (its display resumed after a file action, a search, a filed
    // call or a storage run's step) leaves the view without a current row: it is put back on the
    // dataset's record, so that the next action acts on the row the user sees, not on none or on
    // the first.
    connect(grid->model(), &QAbstractItemModel::modelReset, this, [grid, dataset] {
        if (dataset.Active() && dataset.RecordCount() > 0 && dataset.RecNo() > 0)
            grid->setCurrentIndex(grid->model()->index(dataset.RecNo() - 1, 0));
    });
}

bool TPelmApplication::PlayerPlaying() const {
    return playerFeature_ && playerFeature_->Playing();
}

void TPelmApplication::SetUpAlarms() {
    TLiveSettings& settings = TLiveSettings::Instance();
    alarms_ =
        std::make_unique<TAlarms>(settings, TPelmGlobals::Instance(), TChannelTable::Instance(),
                                  db_->tblAlarms, TAlarmQueue::Instance());
    // Each beep on an output of its own (a stopping beep may still sound while the next starts).
    alarms_->MakeOutput = [] { return std::make_unique<TQtWaveOutput>(); };
    TAlarms* alarms = alarms_.get();
    // The alarm e-mails go out on the mailer's own thread.
    mailer_ = std::make_unique<TAlarmMailer>(settings);
    TAlarmMailer* mailer = mailer_.get();
    connect(alarms, &TAlarms::overTimeMailDue, mailer, &TAlarmMailer::SendOverTimeMail);
    connect(alarms, &TAlarms::softwareErrorMailDue, mailer, &TAlarmMailer::SendSoftwareErrorMail);
    connect(alarms, &TAlarms::hddFullMailDue, mailer, &TAlarmMailer::SendHddFullMail);
    config_->TestServer = [mailer] { mailer->TestServer(); };
    connect(mailer, &TAlarmMailer::testCompleted, this,
            [](const QString& message) { ShowMessage(message); });
    connect(&db_->Calls(), &TCallsStore::softwareError, alarms, [alarms](int channel) {
        alarms->QueueSoftwareAlarm(channel);
        alarms->SendSoftwareErrorMail();
    });
    TAlarmsPage* page = main_->Pages().Alarms;
    alarmsModel_ = std::make_unique<TDatasetModel>();
    alarmsModel_->SetDataset(&db_->tblAlarms, TAlarmsPage::AlarmColumns());
    TDatasetGrid::Attach(alarmsModel_.get(), page->Grid());
    alarms_->Model = alarmsModel_.get();
    connect(page, &TAlarmsPage::shown, alarms,
            [page, alarms] { page->ClearButton()->setEnabled(alarms->HasMessages()); });
    connect(page, &TAlarmsPage::stopAlarmClicked, alarms, &TAlarms::StopAlarm);
    connect(page, &TAlarmsPage::clearMessagesClicked, alarms, [page, alarms] {
        if (alarms->ClearMessages()) page->ClearButton()->setEnabled(false);
    });
    connect(page, &TAlarmsPage::overtimeSampleClicked, alarms,
            [alarms] { alarms->QueueOverTimeAlarm(1); });
    connect(page, &TAlarmsPage::hardwareSampleClicked, alarms, &TAlarms::QueueHardwareAlarm);
    connect(page, &TAlarmsPage::softwareSampleClicked, alarms,
            [alarms] { alarms->QueueSoftwareAlarm(3); });
}

void TPelmApplication::SetUpSearch() {
    TSearchPage* page = main_->Pages().Search;
    TVisualSql* criteria = page->VisualSql();
    criteria->ChannelCount = [] { return TChannelTable::Instance().Count(); };
    criteria->PickFolder = [this] {
        TfmGetFolder picker(db_->Tree, main_.get());
        return picker.GetFolder();
    };
    search_ = std::make_unique<TCallSearch>(*db_);
    connect(search_.get(), &TCallSearch::resultChanged, fileActions_.get(),
            &TFileActions::UpdateFileActions);
    connect(page, &TSearchPage::searchClicked, search_.get(),
            [this, page] { search_->Search(page->VisualSql()->BuildSql(page->Conjunction())); });
    connect(page, &TSearchPage::clearClicked, search_.get(), [this, page] {
        page->VisualSql()->ClearRows();
        search_->Clear();
    });
    // The search grid's current row is the result's current record.
    FollowCurrentRow(main_->gdSearch(), db_->Calls().SearchResult());
}

void TPelmApplication::Run() {
    // The access password is asked before any window is shown; a wrong one ends the program.
    if (!controller_->AskAccessAtFirstShow()) return;
    main_->show();
    if (QStandardItem* first = db_ ? db_->Tree.NodeAt(0) : nullptr)
        main_->tree()->SelectNode(first);
    controller_->Timer1()->start();
}
