/*
 * Builds the progress window for one TBackgroundJob and ties its life to the job. The job's
 * progress signal moves the bar, and its finished or destroyed signal hides the window and deletes
 * it later. A single-shot timer shows the window only if the job is still running after
 * kShowAfterMs. Cancel, Escape and closing all go through reject, which asks the job to stop
 * instead of closing the window.
 */
#include "TfmJobProgress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <limits>

#include "CoreTexts.h"

TfmJobProgress::TfmJobProgress(TBackgroundJob& job, QWidget* parent) : QDialog(parent), job_(&job) {
    setObjectName("fmJobProgress");
    setWindowTitle(CoreTexts::kJobCaption);
    setWindowModality(Qt::WindowModal);
    lblJob = new QLabel(job.Title(), this);
    lblJob->setObjectName("lblJob");
    lblJob->setWordWrap(true);
    pbJob = new QProgressBar(this);
    pbJob->setObjectName("pbJob");
    pbJob->setAccessibleName(CoreTexts::kJobProgress);
    pbJob->setRange(0, 0);  // busy until the first report
    lblJob->setBuddy(pbJob);
    btnCancel = new QPushButton(CoreTexts::kJobCancel, this);
    btnCancel->setObjectName("btnCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblJob);
    layout->addWidget(pbJob);
    layout->addLayout(buttons);
    setMinimumWidth(360);

    connect(btnCancel, &QPushButton::clicked, this, &TfmJobProgress::reject);
    connect(&job, &TBackgroundJob::progress, this, &TfmJobProgress::Progress);
    // Hide first so the window disappears at once; deleteLater defers the deletion until control
    // returns to the event loop.
    auto go = [this] {
        hide();
        deleteLater();
    };
    connect(&job, &TBackgroundJob::finished, this, go);
    connect(&job, &QObject::destroyed, this, go);
    QTimer::singleShot(kShowAfterMs, this, [this] {
        // job_ is a QPointer, so it is null here if the job has already been destroyed.
        if (job_ && job_->Running()) show();
    });
}

void TfmJobProgress::Progress(qint64 done, qint64 total) {
    // A zero or negative total leaves the bar unchanged, so it stays busy.
    if (total <= 0) return;
    // The bar counts in ints: a larger count is shown in thousandths.
    const bool scaled = total > std::numeric_limits<int>::max();
    pbJob->setRange(0, scaled ? 1000 : static_cast<int>(total));
    pbJob->setValue(scaled ? static_cast<int>(done * 1000 / total) : static_cast<int>(done));
}

void TfmJobProgress::reject() {
    if (!job_ || !job_->Running()) return;  // it goes with the job
    job_->Cancel();
    btnCancel->setEnabled(false);
    lblJob->setText(CoreTexts::kJobCancelling);
}
