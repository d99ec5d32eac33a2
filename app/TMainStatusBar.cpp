/*
 * Builds five sunken label panels in a row and lays a hidden progress bar over the fourth, keeping
 * it the panel's size through an event filter on that panel's resizes.
 */
#include "TMainStatusBar.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>

TMainStatusBar::TMainStatusBar(QWidget* parent) : QStatusBar(parent) {
    setObjectName("StatusBar1");
    // Pixel widths by panel index: minimums for the first three, fixed widths for the last two, so
    // panel 3 is always 120 wide.
    const int widths[] = {120, 100, 160, 120, 50};
    for (int i = 0; i < 5; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QString("StatusPanel%1").arg(i));
        // The text panels widen when their text does not fit (fonts differ from the design's).
        if (i < 3)
            l->setMinimumWidth(widths[i]);
        else
            l->setFixedWidth(widths[i]);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        addWidget(l);
        panels_ << l;
    }
    // A child of panel 3, so it moves with the panel; only its size has to be kept in step.
    progress_ = new QProgressBar(panels_[3]);
    progress_->setTextVisible(false);
    progress_->setStyleSheet(
        "QProgressBar { border: none; } QProgressBar::chunk { background: blue; }");
    progress_->hide();
    panels_[3]->installEventFilter(this);
    PlaceProgressBar();
}

void TMainStatusBar::PlaceProgressBar() {
    progress_->setGeometry(panels_[3]->rect());
}

bool TMainStatusBar::eventFilter(QObject* watched, QEvent* event) {
    // Each resize of panel 3 refits the bar to the panel's new rect; every event still goes on to
    // the base filter.
    if (watched == panels_[3] && event->type() == QEvent::Resize) PlaceProgressBar();
    return QStatusBar::eventFilter(watched, event);
}
