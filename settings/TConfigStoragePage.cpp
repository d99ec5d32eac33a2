/*
 * Builds the Storage settings page, which shows and edits the recordings folder and capacity held
 * by the TConfigSession, with the used and free space as labels and a pie chart. Every display
 * path (ShowSettings, a folder pick, a capacity change) ends in ShowCapacity, which reloads the
 * spin box's range and value from the session and then calls ShowFigures to redraw the labels and
 * the chart. Each field is set inside a TLoading guard, so the spin box's change signal, which
 * checks Loading(), does not feed the shown value back into the session.
 */
#include "TConfigStoragePage.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "SettingsTexts.h"
#include "TLiveSettings.h"
#include "TPieChart.h"

namespace T = SettingsTexts;

TConfigStoragePage::TConfigStoragePage(TConfigSession& session, QWidget* parent)
    : TConfigPage(session, "tsStorage", parent) {
    edtFolder = Named(new QLineEdit(this), "edtFolder");
    edtFolder->setReadOnly(true);
    edtFolder->setMinimumWidth(300);
    btnFolder = Named(new QPushButton("...", this), "btnFolder");
    speMainStorageCap = Spin("speMainStorageCap", {0, 0, 1});
    lbUsed = Named(new QLabel(this), "lbUsed");
    lbFree = Named(new QLabel(this), "lbFree");
    Chart1 = Named(new TPieChart(this), "Chart1");
    auto* form = new QFormLayout;
    auto* folder = new QHBoxLayout;
    folder->addWidget(edtFolder, 1);
    folder->addWidget(btnFolder);
    form->addRow("Recordings folder", folder);
    form->addRow("Capacity (Mb)", speMainStorageCap);
    form->addRow(lbUsed);
    form->addRow(lbFree);
    auto* l = new QVBoxLayout(this);
    l->addLayout(form);
    l->addWidget(Chart1, 1);
    connect(btnFolder, &QPushButton::clicked, this, &TConfigStoragePage::btnFolderClick);
    // Only a change the user makes reaches the session, because ShowCapacity sets the spin box
    // while Loading() holds.
    connect(speMainStorageCap, &QSpinBox::valueChanged, this, [this] {
        if (!Loading()) speMainStorageCapChange();
    });
}

void TConfigStoragePage::ShowSettings() {
    {
        const TLoading loading(*this);
        edtFolder->setText(session_.Settings().edtFolder);
    }
    ShowCapacity();
}

// The field's range and value as the session has them; no change handler runs.
void TConfigStoragePage::ShowCapacity() {
    {
        const TLoading loading(*this);
        // The range is set first because QSpinBox clamps setValue to its current range, so a new
        // limit must already be in place.
        speMainStorageCap->setRange(0, session_.CapacityLimit());
        speMainStorageCap->setValue(session_.Capacity());
    }
    ShowFigures();
}

void TConfigStoragePage::ShowFigures() {
    const int used = session_.UsedMb();
    const int free = session_.FreeMb();
    lbUsed->setText(T::kUsedSpace + QString::number(used) + T::kMbSuffix);
    lbFree->setText(T::kFreeSpace + QString::number(free) + T::kMbSuffix);
    Chart1->Clear();
    Chart1->AddSlice(free, T::kFreeDisk, Qt::green);
    Chart1->AddSlice(used, T::kUsedDisk, Qt::red);
}

void TConfigStoragePage::btnFolderClick() {
    if (!PickFolder) return;
    // The session takes the picked folder, and the field and capacity are then shown as the
    // session now holds them.
    session_.ChooseSaveFolder(PickFolder(session_.SaveFolderStart()));
    {
        const TLoading loading(*this);
        edtFolder->setText(session_.Settings().edtFolder);
    }
    ShowCapacity();
}

void TConfigStoragePage::speMainStorageCapChange() {
    // Afterwards the field shows the session's Capacity() and limit rather than the typed value,
    // so it shows whatever SetCapacity kept.
    session_.SetCapacity(speMainStorageCap->value());
    ShowCapacity();
}
