/*
 * Builds a fixed-height row of auto-raised tool buttons, each relaying its click as a signal of
 * its own, followed by a stretch that keeps the buttons packed to the left.
 */
#include "TMainToolbar.h"

#include <QHBoxLayout>
#include <QToolButton>

TMainToolbar::TMainToolbar(QWidget* parent) : QWidget(parent) {
    setObjectName("Panel9");
    setFixedHeight(40);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    // Creates, names and adds one button in layout order, and returns it so the caller can connect
    // or keep it.
    auto add = [&](const QString& name, const QString& caption) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(caption);
        b->setAutoRaise(true);
        b->setMinimumHeight(34);
        layout->addWidget(b);
        return b;
    };
    connect(add("btnEmail", "Email file "), &QToolButton::clicked, this,
            &TMainToolbar::emailClicked);
    connect(add("btnSettings", "Settings"), &QToolButton::clicked, this,
            &TMainToolbar::settingsClicked);
    connect(add("btnHide", "Hide"), &QToolButton::clicked, this, &TMainToolbar::hideClicked);
    connect(add("btnHelp", "Help"), &QToolButton::clicked, this, &TMainToolbar::helpClicked);
    // This button gets an empty caption, so its accessible name is what assistive tools announce
    // for it.
    tool_ = add("SpeedButton1", QString());
    tool_->setAccessibleName("External tool");
    connect(tool_, &QToolButton::clicked, this, &TMainToolbar::toolClicked);
    layout->addStretch(1);
}

QToolButton* TMainToolbar::Button(const QString& objectName) const {
    // Searches direct children only, where the buttons made by add live; an unknown name gives
    // null.
    return findChild<QToolButton*>(objectName, Qt::FindDirectChildrenOnly);
}
