/*
 * A window whose geometry is read from the "fmCallsdb" section when it is built and written back
 * when it is destroyed. It also shows the calls store's used-space progress in a dialog, created
 * on the first report and closed by a negative position.
 */
#include "TfmCallsDbWindow.h"

#include <QProgressDialog>
#include <cmath>

#include "DatabaseTexts.h"
#include "TIniFile.h"
#include "TfmPelmorantDB.h"

TfmCallsDbWindow::TfmCallsDbWindow(TfmPelmorantDB& db, TIniFile& ini, QWidget* parent)
    : QWidget(parent, Qt::Window), ini_(ini) {
    setWindowTitle("Calls database");
    setGeometry(ini.ReadInteger("fmCallsdb", "Left", 200), ini.ReadInteger("fmCallsdb", "Top", 120),
                ini.ReadInteger("fmCallsdb", "Width", 400),
                ini.ReadInteger("fmCallsdb", "Height", 300));
    connect(&db.Calls(), &TCallsStore::usedSpaceProgress, this, &TfmCallsDbWindow::ShowProgress);
}

TfmCallsDbWindow::~TfmCallsDbWindow() {
    ini_.BeginUpdate();
    ini_.WriteInteger("fmCallsdb", "Top", geometry().top());
    ini_.WriteInteger("fmCallsdb", "Left", geometry().left());
    ini_.WriteInteger("fmCallsdb", "Width", geometry().width());
    ini_.WriteInteger("fmCallsdb", "Height", geometry().height());
    ini_.EndUpdate();
}

void TfmCallsDbWindow::ShowProgress(int position, int total) {
    // A negative position destroys the dialog; the next report builds a new one.
    if (position < 0) {
        progress_.reset();
        return;
    }
    if (!progress_) {
        // The range is set once, from the first report's total; later totals only enter the
        // percentage. A minimum duration of 0 shows the box at once.
        progress_ =
            std::make_unique<QProgressDialog>(DatabaseTexts::kProgress, QString(), 0, total);
        progress_->setWindowTitle(DatabaseTexts::kLoadingDatabase);
        progress_->setMinimumDuration(0);
    }
    progress_->setValue(position);
    progress_->setLabelText(
        QString("%1 %2%").arg(DatabaseTexts::kProgress).arg(std::lround(100.0 * position / total)));
}
