/*
 * Builds the non-modal Tests window: a row with start, stop and the interval in seconds, then
 * three rows each with a label and an "ok" button. Start and stop drive an owned TTestSimulation,
 * and the spin box feeds its interval directly. The three "ok" buttons only re-emit signals. The
 * constructor ends by running the stop handler, so the window opens stopped.
 */
#include "TfmTestPelmorant.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "LineSourceTexts.h"
#include "TTestSimulation.h"

TfmTestPelmorant::TfmTestPelmorant(TChannelTable& channels, QWidget* parent)
    : QDialog(parent), simulation_(new TTestSimulation(channels, this)) {
    setObjectName("fmTestPelmorant");
    setWindowTitle(LineSourceTexts::kTestsCaption);
    setModal(false);
    auto* grid = new QGridLayout(this);
    btnStartTest = new QPushButton(LineSourceTexts::kStartSimulation, this);
    btnStartTest->setObjectName("btnStartTest");
    btnStopTest = new QPushButton(LineSourceTexts::kStopSimulation, this);
    btnStopTest->setObjectName("btnStopTest");
    spnTimer = new QSpinBox(this);
    spnTimer->setObjectName("spnTimer");
    // The range 1 to 50 matches the clamp in SetIntervalSeconds, and the default of 3 matches the
    // simulation's initial 3000 ms.
    spnTimer->setRange(1, 50);
    spnTimer->setValue(3);
    spnTimer->setAccessibleName("Interval");
    auto* timerRow = new QHBoxLayout;
    timerRow->addWidget(btnStartTest);
    timerRow->addWidget(btnStopTest);
    timerRow->addWidget(spnTimer);
    timerRow->addWidget(new QLabel(LineSourceTexts::kSeconds, this));
    // The control row spans both columns of the grid below it.
    grid->addLayout(timerRow, 0, 0, 1, 2);
    QPushButton** buttons[] = {&btn1, &btn2, &btn3};
    const char* const labels[] = {LineSourceTexts::kTestRecycle, LineSourceTexts::kTestBackup,
                                  LineSourceTexts::kTestResetLabels};
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(labels[i], this);
        auto* ok = new QPushButton(LineSourceTexts::kTestOk, this);
        ok->setObjectName(QString("btn%1").arg(i + 1));
        // All three buttons read "ok", so each one takes its row's label as its accessible name.
        ok->setAccessibleName(labels[i]);
        *buttons[i] = ok;
        grid->addWidget(label, i + 1, 0);
        grid->addWidget(ok, i + 1, 1);
    }
    connect(btnStartTest, &QPushButton::clicked, this, &TfmTestPelmorant::btnStartTestClick);
    connect(btnStopTest, &QPushButton::clicked, this, &TfmTestPelmorant::btnStopTestClick);
    // Connected straight to the simulation, so a new value changes the interval while it runs.
    connect(spnTimer, &QSpinBox::valueChanged, simulation_, &TTestSimulation::SetIntervalSeconds);
    connect(btn1, &QPushButton::clicked, this, &TfmTestPelmorant::recycleRunRequested);
    connect(btn2, &QPushButton::clicked, this, &TfmTestPelmorant::backupRunRequested);
    connect(btn3, &QPushButton::clicked, this, &TfmTestPelmorant::resetMediumLabelsRequested);
    // At creation this also runs Stop, which clears every channel's test command.
    btnStopTestClick();  // at creation: stopped
}

void TfmTestPelmorant::btnStartTestClick() {
    // The shown interval is applied again just before the timer starts.
    simulation_->SetIntervalSeconds(spnTimer->value());
    simulation_->Start();
    btnStartTest->setEnabled(false);
    btnStopTest->setEnabled(true);
}

void TfmTestPelmorant::btnStopTestClick() {
    btnStartTest->setEnabled(true);
    // The buttons change before Stop, which can process events for several seconds per busy
    // channel; Stop is already disabled while it waits.
    btnStopTest->setEnabled(false);
    simulation_->Stop();
}
