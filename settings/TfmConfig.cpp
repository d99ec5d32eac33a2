/*
 * Builds the modal configuration dialog from eight tab pages that share one TConfigSession, and
 * drives that session through its lifecycle. The constructor creates the pages, lends them hooks
 * that forward to the window's own function members, and copies the pages' control pointers into
 * same-named window fields. FormCreate loads the session once. Every programmatic show restarts
 * the session with Begin and refills every page. Ok commits through the session's Ok, Cancel goes
 * through its Cancel, and destruction stores the window position.
 */
#include "TfmConfig.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "SettingsTexts.h"
#include "TConfigAlarmsPage.h"
#include "TConfigBackupPage.h"
#include "TConfigChannelsPage.h"
#include "TConfigFiltersPage.h"
#include "TConfigGeneralPage.h"
#include "TConfigSchedulePage.h"
#include "TConfigSecurityPage.h"
#include "TConfigStoragePage.h"
#include "TMessages.h"

namespace T = SettingsTexts;

TfmConfig::TfmConfig(TPelmGlobals& globals, TLiveSettings& settings, TChannelTable& channels,
                     TVolgaTable* channelsTable, QWidget* parent)
    : QDialog(parent), session_(globals, settings, channels, channelsTable) {
    setObjectName("fmConfig");
    setWindowTitle(T::kConfigCaption);
    setModal(true);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName("PageControl1");
    AddPages();
    btnOk = new QPushButton(T::kOk, this);
    btnOk->setObjectName("btnOk");
    btnCancel = new QPushButton(T::kCancel, this);
    btnCancel->setObjectName("btnCancel");
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &TfmConfig::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfmConfig::btnCancelClick);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* root = new QVBoxLayout(this);
    root->addWidget(PageControl);
    root->addLayout(buttons);
    // The dialog keeps the size its layout asks for and cannot be resized by the user.
    root->setSizeConstraint(QLayout::SetFixedSize);
    // The tab bar's preferred width plus 8 pixels becomes the least width of the page area, so the
    // row of tab labels fits.
    PageControl->setMinimumWidth(PageControl->tabBar()->sizeHint().width() + 8);

    // LendHooks and NameControls dereference the page pointers, so they must follow AddPages.
    LendHooks();
    NameControls();
    // These are default pickers. A caller may replace them after construction, and the pages still
    // use the new ones because LendHooks forwards through these members.
    PickFolder = [this](const QString& start) {
        return QFileDialog::getExistingDirectory(this, T::kSelectFolder, start);
    };
    PickExecutable = [this](const QString& start) {
        return QFileDialog::getOpenFileName(this, QString(), start);
    };
}

TfmConfig::~TfmConfig() {
    FormDestroy();
}

// The pages are created without a parent; addTab reparents each one to the tab widget, which then
// owns it. The ts* fields and the typed page pointers name the same widgets.
void TfmConfig::AddPages() {
    channelsPage_ = new TConfigChannelsPage(session_);
    generalPage_ = new TConfigGeneralPage(session_);
    alarmsPage_ = new TConfigAlarmsPage(session_);
    schedulePage_ = new TConfigSchedulePage(session_);
    backupPage_ = new TConfigBackupPage(session_);
    storagePage_ = new TConfigStoragePage(session_);
    filtersPage_ = new TConfigFiltersPage(session_);
    securityPage_ = new TConfigSecurityPage(session_);
    PageControl->addTab(tsChannels = channelsPage_, T::kTabChannels);
    PageControl->addTab(tsGeneral = generalPage_, T::kTabGeneral);
    PageControl->addTab(tsAlarms = alarmsPage_, T::kTabAlarms);
    PageControl->addTab(tsOperation = schedulePage_, T::kTabSchedule);
    PageControl->addTab(tsBackup = backupPage_, T::kTabBackup);
    PageControl->addTab(tsStorage = storagePage_, T::kTabStorage);
    PageControl->addTab(tsFilters = filtersPage_, T::kTabFilters);
    PageControl->addTab(tsSecurity = securityPage_, T::kTabSecurity);
}

// The pages call the hooks the program (or a test) has set on the window at the time.
void TfmConfig::LendHooks() {
    // Given a pointer to one of the window's picker members, this makes a forwarder that reads
    // that member at call time, so a picker set or cleared later is honoured. An empty member
    // yields an empty path, the same as a cancelled dialog.
    auto picker = [this](std::function<QString(const QString&)> TfmConfig::*hook) {
        return [this, hook](const QString& start) {
            return this->*hook ? (this->*hook)(start) : QString();
        };
    };
    generalPage_->PickExecutable = picker(&TfmConfig::PickExecutable);
    backupPage_->PickFolder = picker(&TfmConfig::PickFolder);
    storagePage_->PickFolder = picker(&TfmConfig::PickFolder);
    filtersPage_->OpenFilterList = [this](int direction) {
        if (OpenFilterList) OpenFilterList(direction);
    };
    alarmsPage_->TestServer = [this] {
        if (TestServer) TestServer();
    };
    // Unlike the other hooks, this one reports back. False tells the session that no password
    // window exists; true only means the window was asked, not that a password was set.
    session_.AskNewPassword = [this](TConfigSession::PasswordKind kind) {
        if (!AskNewPassword) return false;  // no password window: it cannot be switched on
        AskNewPassword(kind);
        return true;
    };
}

void TfmConfig::NameControls() {
    // These fields are plain pointer copies of widgets owned by the pages. They stay valid only as
    // long as the pages do, and reassigning one does not change the page.
    const TConfigChannelsPage& ch = *channelsPage_;
    lbxChannels = ch.lbxChannels;
    edtTag = ch.edtTag;
    btnStart = ch.btnStart;
    btnStop = ch.btnStop;
    Led1 = ch.Led1;
    rbVox = ch.rbVox;
    spnLevelOn = ch.spnLevelOn;
    spnRunOn = ch.spnRunOn;
    spnRecGain = ch.spnRecGain;
    spnPlayGain = ch.spnPlayGain;
    cbxLineSource = ch.cbxLineSource;
    spnVoiceThreshold = ch.spnVoiceThreshold;
    spnHangUpTime = ch.spnHangUpTime;
    edtCallPrograms = ch.edtCallPrograms;
    edtNeverRecorded = ch.edtNeverRecorded;
    const TConfigGeneralPage& ge = *generalPage_;
    cbxCompression = ge.cbxCompression;
    cbxRecordCalls = ge.cbxRecordCalls;
    edtStart = ge.edtStart;
    edtStop = ge.edtStop;
    cbxStartup = ge.cbxStartup;
    cbxPostByDate = ge.cbxPostByDate;
    cbxTrimDigits = ge.cbxTrimDigits;
    edtTrimDigits = ge.edtTrimDigits;
    rdExportFormatItems = ge.rdExportFormatItems;
    cbExtTool = ge.cbExtTool;
    edtToolCaption = ge.edtToolCaption;
    stxExe = ge.stxExe;
    sbExeTool = ge.sbExeTool;
    const TConfigAlarmsPage& al = *alarmsPage_;
    chkSmtp = al.chkSmtp;
    spnCallOvertime = al.spnCallOvertime;
    edtServerName = al.edtServerName;
    edtSmtpUserID = al.edtSmtpUserID;
    edtRecipient2 = al.edtRecipient2;
    edtRecipient3 = al.edtRecipient3;
    btnTestServer = al.btnTestServer;
    const TConfigSchedulePage& sc = *schedulePage_;
    lbxChannelsSched = sc.lbxChannelsSched;
    // Each of the four schedule arrays is copied element by element into the window's eight-slot
    // arrays.
    std::copy(std::begin(sc.cbxDay), std::end(sc.cbxDay), cbxDay);
    std::copy(std::begin(sc.Start), std::end(sc.Start), Start);
    std::copy(std::begin(sc.Stop), std::end(sc.Stop), Stop);
    std::copy(std::begin(sc.cbxFull), std::end(sc.cbxFull), cbxFull);
    chkRecycleHdd = backupPage_->chkRecycleHdd;
    speBackupCap = backupPage_->speBackupCap;
    edtbackupFolder = backupPage_->edtbackupFolder;
    btnBackupFolder = backupPage_->btnBackupFolder;
    edtFolder = storagePage_->edtFolder;
    btnFolder = storagePage_->btnFolder;
    speMainStorageCap = storagePage_->speMainStorageCap;
    lbUsed = storagePage_->lbUsed;
    lbFree = storagePage_->lbFree;
    Chart1 = storagePage_->Chart1;
    cbxInboundFilter = filtersPage_->cbxInboundFilter;
    spnInboundTime = filtersPage_->spnInboundTime;
    spnOutboundTime = filtersPage_->spnOutboundTime;
    btnInList = filtersPage_->btnInList;
    btnOutList = filtersPage_->btnOutList;
    cbxAdminPass = securityPage_->cbxAdminPass;
    cbxAccessPass = securityPage_->cbxAccessPass;
    btnChangeAdm = securityPage_->btnChangeAdm;
    btnChangeAcc = securityPage_->btnChangeAcc;
    chkBackupDb = securityPage_->chkBackupDb;
    speBackupdb = securityPage_->speBackupdb;
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void TfmConfig::FormCreate() {
    // The position saved by FormDestroy is applied first, so the window opens where the last one
    // stood.
    move(session_.Store().DialogPosition());
    // Load must come before the list fills and ShowSettings, because they read the session's
    // values.
    session_.Load();
    // Only the channel lists are filled here. The channel and schedule pages show their settings
    // in FormShow, after Begin.
    channelsPage_->FillChannelList();
    schedulePage_->FillChannelList();
    ShowSettings();
}

// The settings pages; the two channel pages are filled from the selected channels at a show.
void TfmConfig::ShowSettings() {
    generalPage_->ShowSettings();
    alarmsPage_->ShowSettings();
    backupPage_->ShowSettings();
    storagePage_->ShowSettings();
    filtersPage_->ShowSettings();
    securityPage_->ShowSettings();
}

int TfmConfig::Execute() {
    return exec();
}

void TfmConfig::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A spontaneous show comes from the window system, such as restoring a minimised window.
    // Skipping it keeps the user's unsaved edits instead of restarting the session.
    if (!e->spontaneous()) FormShow();
}

void TfmConfig::FormShow() {
    PageControl->setCurrentWidget(tsChannels);
    // Begin runs before any page reads the session, so every page shows the state that Begin sets
    // up.
    session_.Begin();
    channelsPage_->ShowSettings();
    schedulePage_->ShowSettings();
    ShowSettings();
}

void TfmConfig::btnOkClick() {
    // An address the alarm mail could not carry is not stored: the dialog stays open on it.
    const int field = session_.InvalidMailField();
    // A negative index means every mail field passed the check.
    if (field >= 0) {
        ShowMessage(TConfigSession::InvalidMailFieldMessage(field));
        PageControl->setCurrentWidget(tsAlarms);
        alarmsPage_->MailField(field)->setFocus();
        return;
    }
    QString error;
    try {
        // A false result only reports that the settings were not saved, and the dialog still
        // closes below. Only an exception keeps the dialog open.
        if (!session_.Ok(&error)) ShowMessage(T::kSettingsNotSaved + error);
    } catch (const std::exception& e) {
        ShowMessage(QString::fromUtf8(e.what()));
        return;  // the table refused: the dialog stays open
    }
    // The pages are refilled from the session so that they show what Ok left there.
    ShowSettings();
    accept();
}

void TfmConfig::btnCancelClick() {
    // An exception from Cancel is shown, but the dialog is rejected regardless.
    try {
        session_.Cancel();
    } catch (const std::exception& e) {
        ShowMessage(QString::fromUtf8(e.what()));
    }
    reject();
}

void TfmConfig::FormDestroy() {
    // This saves where the window stands at destruction; the next FormCreate moves its window
    // there.
    session_.Store().SaveDialogPosition(pos());
}
