// The window of a long job (TBackgroundJob): what it does, a progress bar and Cancel. It is
// modal for the main window, so the window's commands wait for the job while the window repaints
// and the program goes on (calls are recorded meanwhile). It shows a quarter of a second after
// the job starts (a short job never shows it), and closes and goes when the job has finished or
// is destroyed. Cancel (also Escape and closing the window) asks the job to stop and says so
// until it has. Main thread only.
#pragma once

#include <QDialog>
#include <QPointer>

#include "TBackgroundJob.h"

class QLabel;
class QProgressBar;
class QPushButton;

class TfmJobProgress : public QDialog {
    Q_OBJECT
public:
    TfmJobProgress(TBackgroundJob& job, QWidget* parent);

    // Shown this long after the job's start, if it still runs (ms).
    static constexpr int kShowAfterMs = 250;

    QLabel* lblJob = nullptr;
    QProgressBar* pbJob = nullptr;
    QPushButton* btnCancel = nullptr;

    void reject() override;  // Cancel

private:
    void Progress(qint64 done, qint64 total);

    QPointer<TBackgroundJob> job_;
};
