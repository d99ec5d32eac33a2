/*
 * Builds the main window from pages made elsewhere and then acts as a view of TMainController.
 * Menu items, the tool bar, the navigation bar and the tray forward commands to the controller,
 * and the controller's signals drive the widgets back. Menu actions are found again by object name
 * through Action, so RefreshActions, ShowViewState and the toggles depend on the names set in the
 * tables and in BuildMenus. The constructor needs BuildPages to run before BuildToolbar, and it
 * applies the stored layout and column widths before the controller shows the Logger view. Closing
 * either hides the window or hands its layout to the controller and quits.
 */
#include "TfmPelmUsb.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QAudioDevice>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMediaDevices>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QSlider>
#include <QStackedWidget>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "CoreTexts.h"
#include "TChannelTable.h"
#include "TFolderTreeView.h"
#include "TMessages.h"
#include "TNavigationBar.h"
#include "TPictures.h"
#include "TfmAbout.h"
#include "TfmInstructions.h"

namespace {

// The index of each name is the view number passed to the controller, the navigation bar item
// index, and the suffix of its "mmi" action.
const char* const kViewNames[] = {"Logger", "Search", "Monitor", "Alarms"};
// Nine captions; BuildMenus reads indexes below TMainController::kTreeItems and names their
// actions mmiTree0, mmiTree1 and so on.
const char* const kTreeItems[] = {"Add node",       "Add child node", "Insert node",
                                  "Delete node...", "Rename node",    "Expand node",
                                  "Collapse node",  "Expand all",     "Collapse all"};

using FileCommand = IFileActions::Command;
using PlayerCommand = IPlayer::Command;

// One File menu row: action object name, caption, shortcut text (an empty string gives no
// shortcut) and the command given to the controller.
struct FileItem {
    const char* Name;
    const char* Caption;
    const char* Key;
    FileCommand Command;
};
// A row with a null Name marks a separator; BuildMenus and RefreshActions skip it, so its Command
// is never used.
const FileItem kFileItems[] = {
    {"mmiMemo", "Memo...", "Ctrl+M", FileCommand::Memo},
    {"mmiDelete", "Delete File(s)...", "Ctrl+D", FileCommand::DeleteFiles},
    {"mmiMoveTo", "Move to...", "", FileCommand::MoveTo},
    {"mmiCopyTo", "Copy to folder...", "", FileCommand::CopyTo},
    {nullptr, nullptr, nullptr, FileCommand::Memo},
    {"mmiPrintSetup", "Print Setup...", "", FileCommand::PrintSetup},
    {"mmiPrintPreview", "Print Preview", "", FileCommand::PrintPreview},
    {"mmiPrint", "Print...", "Ctrl+P", FileCommand::Print},
    {nullptr, nullptr, nullptr, FileCommand::Memo},
    {"mmiEmail", "Email wav file to...", "", FileCommand::EmailFile},
    {"mmiExport", "Export data", "", FileCommand::ExportData},
};

// Same shape as FileItem, but the player rows contain no separators.
struct PlayerItem {
    const char* Name;
    const char* Caption;
    const char* Key;
    PlayerCommand Command;
};
const PlayerItem kPlayerItems[] = {
    {"mmiPlay", "Play", "", PlayerCommand::Play},
    {"mmiPause", "Pause", "", PlayerCommand::Pause},
    {"mmiStop", "Stop", "Ctrl+S", PlayerCommand::Stop},
    {"mmiRewind", "Rewind", "", PlayerCommand::Rewind},
    {"mmiFastForward", "Fast forward", "", PlayerCommand::FastForward},
};

}  // namespace

TfmPelmUsb::TfmPelmUsb(TMainController& controller, TMainPages pages, QWidget* parent)
    : QMainWindow(parent), controller_(controller), pages_(pages) {
    setObjectName("fmPelmUsb");
    setWindowTitle(CoreTexts::kAppTitle);
    setWindowIcon(TPictures::AppIcon());
    setMinimumSize(700, 645);

    // BuildPages must come first, because BuildToolbar wraps the central widget that BuildPages
    // sets.
    BuildPages();
    BuildMenus();
    BuildToolbar();
    // The player's Record button goes through RecordClicked, just like the menu item.
    connect(pages_.Player, &TPlayerPanel::recordClicked, this,
            [this] { RecordClicked(pages_.Player->RecordButton()); });
    statusBar_ = new TMainStatusBar(this);
    setStatusBar(statusBar_);

    // Geometry and the panels' sizes.
    const TMainController::Layout layout = controller_.StoredLayout();
    setGeometry(layout.Geometry);
    pages_.Logger->SetTreeWidth(layout.Panel13Width, layout.Geometry.width());
    // The stored height is never allowed below the panel's minimum size hint, so a small saved
    // value cannot clip the player.
    pages_.Player->setFixedHeight(
        std::max(layout.Panel2Height, pages_.Player->minimumSizeHint().height()));

    // The grids' context menus and their delete key.
    for (TCallsGrid* grid : {gdLogger(), gdSearch()}) {
        grid->SetContextActions(
            {Action("mmiMemo"), Action("mmiDelete"), Action("mmiMoveTo"), Action("mmiCopyTo")},
            {Action("mmiEmail")});
        connect(grid, &TCallsGrid::deleteRequested, this,
                [this] { controller_.Run(FileCommand::DeleteFiles); });
    }

    // Column widths.
    LoadGridLayout();
    connect(gdLogger()->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (!loadingWidths_) controller_.LoggerWidthsChanged = true;
    });
    connect(gdSearch()->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (!loadingWidths_) controller_.SearchWidthsChanged = true;
    });

    // External tool, volume, the Logger view.
    SetUpExternalTool();
    tbrVolume()->setValue(layout.Volume);
    // These connections are made before ShowView, so signals it emits already reach this window.
    connect(&controller_, &TMainController::viewChanged, this, &TfmPelmUsb::ShowViewState);
    connect(&controller_, &TMainController::commandsChanged, this, &TfmPelmUsb::RefreshActions);
    controller_.ShowView(vLogger);
    tree()->setFocus();

    // Tool bar and status bar.
    const bool toolbar = controller_.ToolbarShown();
    const bool statusBar = controller_.StatusBarShown();
    toolbar_->setVisible(toolbar);
    Action("mmiToolbar")->setChecked(toolbar);
    this->statusBar()->setVisible(statusBar);
    Action("mmiStatusBar")->setChecked(statusBar);

    pages_.Monitor->BuildMonitorTiles(controller_.Channels());

    // The playback device.
    if (QMediaDevices::audioOutputs().isEmpty()) ShowMessage(CoreTexts::kNoSoundCard);

    BuildTray();
    connect(&controller_, &TMainController::statusChanged, this, &TfmPelmUsb::RefreshStatusBar);
    connect(&controller_, &TMainController::monitorChanged, this,
            [this] { pages_.Monitor->Sync(controller_.Channels()); });
    connect(&controller_, &TMainController::externalToolChanged, this,
            &TfmPelmUsb::SetUpExternalTool);
    connect(&controller_, &TMainController::hideRequested, this, &QWidget::hide);
    connect(&controller_, &TMainController::showRequested, this, &TfmPelmUsb::ShowRestored);
    connect(&controller_, &TMainController::closeRequested, this, &QWidget::close);
    connect(&controller_, &TMainController::accessRefused, this,
            [this] { QTimer::singleShot(0, this, &TfmPelmUsb::EndWhenMessagesClosed); });
    connect(&controller_, &TMainController::logWindowRequested, this,
            &TfmPelmUsb::logWindowRequested);
    // An application-wide filter lets eventFilter see key presses aimed at the grids; the
    // destructor removes it.
    qApp->installEventFilter(this);
    // Sets the first enabled state before any commandsChanged signal arrives.
    RefreshActions();
}

TfmPelmUsb::~TfmPelmUsb() {
    qApp->removeEventFilter(this);
    if (tray_) tray_->hide();
}

// ---------------------------------------------------------------------------------------------
// Building the window

QAction* TfmPelmUsb::AddAction(QMenu* menu, const QString& name, const QString& caption,
                               const QKeySequence& key) {
    // The action is a child of the window, which is what lets Action find it by object name.
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    if (!key.isEmpty()) a->setShortcut(key);
    menu->addAction(a);
    return a;
}

// Recursive search among the window's children; returns nullptr when no child has that name.
QAction* TfmPelmUsb::Action(const QString& objectName) const {
    return findChild<QAction*>(objectName);
}

void TfmPelmUsb::BuildMenus() {
    QMenuBar* bar = menuBar();
    QMenu* file = bar->addMenu("  &File  ");
    for (const FileItem& item : kFileItems) {
        // A null Name adds a separator instead of an action.
        if (!item.Name) {
            file->addSeparator();
            continue;
        }
        // The command is captured by value for the lambda.
        const FileCommand command = item.Command;
        connect(AddAction(file, item.Name, item.Caption, QKeySequence(item.Key)),
                &QAction::triggered, this, [this, command] { controller_.Run(command); });
    }
    file->addSeparator();
    connect(AddAction(file, "mmiExit", "Exit", QKeySequence("Ctrl+X")), &QAction::triggered, this,
            &TfmPelmUsb::ExitProgram);

    QMenu* view = bar->addMenu("  View  ");
    // Exclusive, so at most one view item is checked; ShowViewState also sets the checks from the
    // controller's view.
    auto* views = new QActionGroup(this);
    views->setExclusive(true);
    for (int i = 0; i < 4; ++i) {
        QAction* a = AddAction(view, QString("mmi") + kViewNames[i], kViewNames[i]);
        a->setCheckable(true);
        views->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] { controller_.ShowView(i); });
    }
    view->addSeparator();
    QAction* tb = AddAction(view, "mmiToolbar", "Toolbar");
    tb->setCheckable(true);
    connect(tb, &QAction::triggered, this, &TfmPelmUsb::ToggleToolbar);
    QAction* sb = AddAction(view, "mmiStatusBar", "Status bar");
    sb->setCheckable(true);
    connect(sb, &QAction::triggered, this, &TfmPelmUsb::ToggleStatusBar);

    QMenu* treeMenu = bar->addMenu("  &Tree  ");
    for (int i = 0; i < TMainController::kTreeItems; ++i) {
        // Separators go before indexes 4 and 5, giving the groups 0–3 (add, add child, insert,
        // delete), 4 (rename) and 5–8 (expand and collapse).
        if (i == 4 || i == 5) treeMenu->addSeparator();
        QAction* a = AddAction(treeMenu, QString("mmiTree%1").arg(i), kTreeItems[i]);
        connect(a, &QAction::triggered, this, [this, i] { controller_.TreeAction(i); });
    }

    QMenu* player = bar->addMenu("  &Player  ");
    for (const PlayerItem& item : kPlayerItems) {
        const PlayerCommand command = item.Command;
        connect(AddAction(player, item.Name, item.Caption, QKeySequence(item.Key)),
                &QAction::triggered, this, [this, command] { controller_.Run(command); });
    }
    player->addSeparator();
    QAction* record = AddAction(player, "mmiRecord", "Record");
    record->setCheckable(true);
    // Checkable, but RecordClicked resets its check from the call state.
    connect(record, &QAction::triggered, this, [this, record] { RecordClicked(record); });

    QMenu* tools = bar->addMenu("  &Tools  ");
    connect(AddAction(tools, "mmiSettings", "Settings..."), &QAction::triggered, this,
            &TfmPelmUsb::SettingsCommand);
    // The caption starts out empty; SetUpExternalTool fills in the text and visibility.
    connect(AddAction(tools, "mmiExternalTool", QString()), &QAction::triggered, &controller_,
            &TMainController::RunExternalTool);

    QMenu* help = bar->addMenu("  &Help  ");
    connect(AddAction(help, "mmiContents", "Contents..."), &QAction::triggered, &controller_,
            &TMainController::Help);
    connect(AddAction(help, "mmiFAQ", "FAQ"), &QAction::triggered, &controller_,
            &TMainController::OpenFaq);
    connect(AddAction(help, "mmiTroubleshooting", "Troubleshooting"), &QAction::triggered,
            &controller_, &TMainController::OpenTroubleshooting);
    help->addSeparator();
    connect(AddAction(help, "mmiAbout", "About..."), &QAction::triggered, this,
            &TfmPelmUsb::ShowAbout);
}

void TfmPelmUsb::BuildToolbar() {
    toolbar_ = new TMainToolbar(this);
    connect(toolbar_, &TMainToolbar::emailClicked, this,
            [this] { controller_.Run(FileCommand::EmailFile); });
    connect(toolbar_, &TMainToolbar::settingsClicked, this, &TfmPelmUsb::SettingsCommand);
    connect(toolbar_, &TMainToolbar::hideClicked, this, &TfmPelmUsb::HideToTray);
    connect(toolbar_, &TMainToolbar::helpClicked, &controller_, &TMainController::Help);
    connect(toolbar_, &TMainToolbar::toolClicked, &controller_, &TMainController::RunExternalTool);
    // The tool bar sits above the page area.
    auto* central = centralWidget();
    auto* outer = new QWidget(this);
    auto* v = new QVBoxLayout(outer);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(toolbar_);
    v->addWidget(central, 1);
    setCentralWidget(outer);
}

// Lays out the navigation bar on the left and a stretching page stack on the right. The stack
// holds ts1 (the player panel above an inner stack of Logger and Search), then Monitor, then
// Alarms.
void TfmPelmUsb::BuildPages() {
    auto* body = new QWidget(this);
    auto* h = new QHBoxLayout(body);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    outlookBar_ = new TNavigationBar("Views", body);
    outlookBar_->setObjectName("OutlookBar1");
    // Navigation items are added in kViewNames order, so a clicked item index is the view number.
    for (int i = 0; i < 4; ++i) outlookBar_->AddItem(kViewNames[i], TPictures::ViewIcon(i));
    connect(outlookBar_, &TNavigationBar::itemClicked, this, &TfmPelmUsb::ShowView);
    h->addWidget(outlookBar_);

    pageControl_ = new QStackedWidget(body);
    pageControl_->setObjectName("PageControl1");
    h->addWidget(pageControl_, 1);

    // Page ts1: the player panel above the Logger and Search pages.
    ts1_ = new QWidget(pageControl_);
    ts1_->setObjectName("ts1");
    auto* v = new QVBoxLayout(ts1_);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(pages_.Player);
    innerPages_ = new QStackedWidget(ts1_);
    v->addWidget(innerPages_, 1);
    innerPages_->addWidget(pages_.Logger);
    innerPages_->addWidget(pages_.Search);
    pageControl_->addWidget(ts1_);

    pages_.Monitor->setObjectName("ts2");
    pageControl_->addWidget(pages_.Monitor);
    pageControl_->addWidget(pages_.Alarms);
    setCentralWidget(body);
}

void TfmPelmUsb::BuildTray() {
    // Read once here; HideToTray uses it to choose between hiding and minimizing.
    trayAvailable_ = QSystemTrayIcon::isSystemTrayAvailable();
    tray_ = new TMainTray(this);
    connect(tray_, &TMainTray::restoreRequested, this, &TfmPelmUsb::Restore);
    connect(tray_, &TMainTray::exitRequested, this, &TfmPelmUsb::ExitProgram);
    tray_->show();
}

// ---------------------------------------------------------------------------------------------
// Showing the controller's state

void TfmPelmUsb::RefreshActions() {
    // Names with no matching action are skipped.
    auto enable = [this](const QString& name, bool on) {
        if (QAction* a = Action(name)) a->setEnabled(on);
    };
    for (const FileItem& item : kFileItems)
        if (item.Name) enable(item.Name, controller_.Enabled(item.Command));
    for (int i = 0; i < TMainController::kTreeItems; ++i)
        enable(QString("mmiTree%1").arg(i), controller_.TreeItemEnabled(i));
    for (const PlayerItem& item : kPlayerItems)
        enable(item.Name, controller_.Enabled(item.Command));
    // The menu item and the player's Record button both take their state from RecordEnabled, and
    // Settings in the menu and the tool bar both take theirs from SettingsEnabled.
    enable("mmiRecord", controller_.RecordEnabled());
    enable("mmiSettings", controller_.SettingsEnabled());
    ToolbarButton("btnSettings")->setEnabled(controller_.SettingsEnabled());
    ToolbarButton("btnEmail")->setEnabled(controller_.Enabled(FileCommand::EmailFile));
    pages_.Player->RecordButton()->setEnabled(controller_.RecordEnabled());
}

// The Record button and menu item show the call state, not the click.
void TfmPelmUsb::RecordClicked(QObject* item) {
    // Only one of the two casts matches, depending on whether the click came from the button or
    // the menu item. Example: with no call active, a click that Qt toggled to checked is set back
    // to unchecked before Record runs; the pressed state then follows SetRecordDown.
    if (auto* b = qobject_cast<QToolButton*>(item)) b->setChecked(controller_.CallActive());
    if (auto* a = qobject_cast<QAction*>(item)) a->setChecked(controller_.CallActive());
    controller_.Record();
}

void TfmPelmUsb::SetRecordDown(bool down) {
    // Keeps the button and the menu item in step.
    pages_.Player->SetRecordDown(down);
    if (QAction* a = Action("mmiRecord")) a->setChecked(down);
}

TCallsGrid* TfmPelmUsb::ActiveGrid() const {
    // Any grid value other than Logger gives the Search grid.
    return controller_.ActiveGrid() == TMainController::Grid::Logger ? gdLogger() : gdSearch();
}

void TfmPelmUsb::ShowViewState(int view) {
    // Logger and Search share page ts1, so switching between them only changes the inner stack and
    // the player panel stays. An unknown value changes no page and unchecks every view item.
    switch (view) {
        case vLogger:
            pageControl_->setCurrentWidget(ts1_);
            innerPages_->setCurrentWidget(pages_.Logger);
            break;
        case vSearch:
            pageControl_->setCurrentWidget(ts1_);
            innerPages_->setCurrentWidget(pages_.Search);
            break;
        case vMonitor:
            pageControl_->setCurrentWidget(pages_.Monitor);
            break;
        case vAlarms:
            pageControl_->setCurrentWidget(pages_.Alarms);
            break;
    }
    for (int i = 0; i < 4; ++i)
        if (QAction* a = Action(QString("mmi") + kViewNames[i])) a->setChecked(i == view);
    outlookBar_->SetSelected(view);
}

// The argument is the item's new checked state; the controller records it, and the constructor
// reads it back through ToolbarShown.
void TfmPelmUsb::ToggleToolbar(bool on) {
    toolbar_->setVisible(on);
    Action("mmiToolbar")->setChecked(on);
    controller_.SetToolbarShown(on);
}

void TfmPelmUsb::ToggleStatusBar(bool on) {
    statusBar()->setVisible(on);
    Action("mmiStatusBar")->setChecked(on);
    controller_.SetStatusBarShown(on);
}

void TfmPelmUsb::RefreshStatusBar() {
    // Panels 1 and 2 are refreshed here; panel 0 is set in showEvent.
    StatusPanel(1)->setText(controller_.RecordsText());
    StatusPanel(2)->setText(controller_.UsedSpaceText());
}

// Runs at construction and on each externalToolChanged signal. The menu item and the tool bar
// button share one visibility.
void TfmPelmUsb::SetUpExternalTool() {
    const TMainController::ExternalToolCaptions tool = controller_.ExternalTool();
    QAction* item = Action("mmiExternalTool");
    item->setText(tool.Item);
    item->setVisible(tool.Visible);
    SpeedButton1()->setText(tool.Button);
    SpeedButton1()->setVisible(tool.Visible);
}

// ---------------------------------------------------------------------------------------------
// Commands that belong to the window

void TfmPelmUsb::HideToTray() {
    if (trayAvailable_)
        hide();
    else
        showMinimized();  // no tray to come back from: keep the window reachable
}

void TfmPelmUsb::ShowRestored() {
    // showNormal also brings back a window minimized by HideToTray; raise and activateWindow bring
    // it to the front.
    showNormal();
    raise();
    activateWindow();
}

void TfmPelmUsb::ShowAbout() {
    // open() is window-modal and returns at once; WA_DeleteOnClose frees the dialog after it
    // closes.
    auto* about = new TfmAbout(this);
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->open();
}

// ---------------------------------------------------------------------------------------------
// Grid widths

void TfmPelmUsb::LoadGridLayout() {
    loadingWidths_ = true;
    LoadGridWidths(gdLogger(), TMainController::Grid::Logger);
    LoadGridWidths(gdSearch(), TMainController::Grid::Search);
    loadingWidths_ = false;
}

void TfmPelmUsb::LoadGridWidths(QTableView* grid, TMainController::Grid which) {
    // A grid without a model has no columns, so nothing is set. The current width is passed as the
    // fallback for a column with no stored width.
    const int columns = grid->model() ? grid->model()->columnCount() : 0;
    for (int n = 0; n < columns; ++n)
        grid->setColumnWidth(n, controller_.StoredColumnWidth(which, n, grid->columnWidth(n)));
}

std::vector<int> TfmPelmUsb::ColumnWidths(QTableView* grid) {
    std::vector<int> widths;
    // Index n of the result is the width of column n; the result is empty when there is no model.
    const int columns = grid->model() ? grid->model()->columnCount() : 0;
    for (int n = 0; n < columns; ++n) widths.push_back(grid->columnWidth(n));
    return widths;
}

// ---------------------------------------------------------------------------------------------
// Show, activation, keys and closing

void TfmPelmUsb::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // First-show work runs only once. If AskAccessAtFirstShow refuses, the method returns before
    // Shown is set, so the rest is skipped and the next show asks again.
    if (!controller_.Shown) {
        if (!controller_.AskAccessAtFirstShow()) return;
        controller_.Shown = true;
        // Selects the first tree row, when there is one.
        if (tree()->model() && tree()->model()->rowCount() > 0)
            tree()->setCurrentIndex(tree()->model()->index(0, 0));
    }
    controller_.Channels().RefreshTilesOnShow();
    pages_.Monitor->Sync(controller_.Channels());
    StatusPanel(0)->setText(CoreTexts::kModelDemo);
    RefreshStatusBar();
    statusBar_->PlaceProgressBar();
    // Everything from here runs on each show: tiles, status panels, progress bar placement and
    // Timer2.
    controller_.Timer2()->start();
    // Deferred by a zero timer, so the dialog opens after the window is on screen.
    if (!controller_.InstructionsDone) QTimer::singleShot(0, this, &TfmPelmUsb::FirstActivation);
}

// Ends the program, but only once no message box is left open, so that the user has read why.
void TfmPelmUsb::EndWhenMessagesClosed() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (box && box->isVisible()) {
            // Queued, so the check runs again after the box has finished closing, which also
            // catches another box still open.
            connect(box, &QDialog::finished, this, &TfmPelmUsb::EndWhenMessagesClosed,
                    Qt::QueuedConnection);
            return;
        }
    }
    // Hidden before ExitProgram asks the controller to end.
    hide();
    ExitProgram();
}

void TfmPelmUsb::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    // Activation is a second path to the instructions besides showEvent; FirstActivation's guards
    // decide whether a dialog actually opens.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && !controller_.InstructionsDone)
        FirstActivation();
}

void TfmPelmUsb::FirstActivation() {
    if (controller_.InstructionsDone || !isVisible()) return;
    // The dialog opens only if the controller's TakeInstructions agrees, so it is not opened twice
    // by both paths.
    if (!controller_.TakeInstructions()) return;
    auto* dlg = new TfmInstructions(this);
    dlg->setObjectName("fmInstructions");
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    connect(dlg, &QDialog::finished, this,
            [this, dlg] { controller_.InstructionsClosed(dlg->DontShowAgain()->isChecked()); });
    dlg->open();
}

void TfmPelmUsb::keyPressEvent(QKeyEvent* e) {
    // A key the controller takes as a developer key goes no further.
    if (controller_.DeveloperKey(e->key(), e->modifiers())) return;
    QMainWindow::keyPressEvent(e);
}

bool TfmPelmUsb::eventFilter(QObject* watched, QEvent* event) {
    // The two call grids pass every key to the window first.
    if (event->type() == QEvent::KeyPress &&
        (watched == gdLogger() || watched == gdSearch() || watched == gdLogger()->viewport() ||
         watched == gdSearch()->viewport())) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (controller_.DeveloperKey(key->key(), key->modifiers())) return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfmPelmUsb::closeEvent(QCloseEvent* e) {
    // While the controller forbids exiting, a close request hides the window instead (or minimizes
    // it when there is no tray).
    if (!controller_.CanExit) {
        e->ignore();
        HideToTray();
        return;
    }
    TMainController::Layout layout;
    // normalGeometry keeps the restored size of a maximized window; geometry is used when it is
    // invalid.
    layout.Geometry = normalGeometry().isValid() ? normalGeometry() : geometry();
    layout.Panel13Width = pages_.Logger->TreeWidth();
    layout.Panel2Height = pages_.Player->height();
    layout.Volume = tbrVolume()->value();
    layout.LoggerWidths = ColumnWidths(gdLogger());
    layout.SearchWidths = ColumnWidths(gdSearch());
    controller_.Close(layout);
    e->accept();
    // Quit is deferred so this close event finishes first.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}
