/*
 * Builds the Medium management page and links it to the session. The capacity spin box is bound to
 * its setting, and the drive combo stores its index in cbxDrive1. The recycle box goes through
 * chkRecycleHddClick, which stores the flag and lets the session enable the capacity and folder
 * controls. ShowSettings rebuilds the drive list from the current volumes each time, then calls
 * chkRecycleHddClick after the loading guard so the enabled state matches.
 */
#include "TConfigBackupPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "SettingsTexts.h"
#include "TLiveSettings.h"
#include "TVolumeSpace.h"

namespace T = SettingsTexts;
using L = TLiveSettings;

TConfigBackupPage::TConfigBackupPage(TConfigSession& session, QWidget* parent)
    : TConfigPage(session, "tsBackup", parent) {
    chkRecycleHdd = Named(new QCheckBox(T::kRecycleHdd, this), "chkRecycleHdd");
    speBackupCap = Spin("speBackupCap", TConfigSession::kBackupCapacity);
    edtbackupFolder = Named(new QLineEdit(this), "edtbackupFolder");
    // Read-only, so the folder changes only through the button and the session's
    // ChooseBackupFolder.
    edtbackupFolder->setReadOnly(true);
    btnBackupFolder = Named(new QPushButton("...", this), "btnBackupFolder");
    cbxDrive1 = Named(new QComboBox(this), "cbxDrive1");
    auto* form = new QFormLayout;
    form->addRow(chkRecycleHdd);
    form->addRow("Capacity (Mb)", speBackupCap);
    auto* folder = new QHBoxLayout;
    folder->addWidget(edtbackupFolder, 1);
    folder->addWidget(btnBackupFolder);
    form->addRow("Temporary folder", folder);
    form->addRow("Backup medium", cbxDrive1);
    auto* l = new QVBoxLayout(this);
    l->addLayout(form);
    l->addStretch();

    BindNumber(speBackupCap, &L::speBackupCap);
    connect(cbxDrive1, &QComboBox::currentIndexChanged, this, [this](int i) {
        // Index -1, which the combo reports while empty, is never stored.
        if (!Loading() && i >= 0) session_.SetNumber(&L::cbxDrive1, i);
    });
    connect(chkRecycleHdd, &QCheckBox::toggled, this, [this] {
        if (!Loading()) chkRecycleHddClick();
    });
    connect(btnBackupFolder, &QPushButton::clicked, this, &TConfigBackupPage::btnBackupFolderClick);
}

void TConfigBackupPage::ShowSettings() {
    const TLiveSettings& s = session_.Settings();
    {
        const TLoading loading(*this);
        chkRecycleHdd->setChecked(s.chkRecycleHdd);
        speBackupCap->setValue(s.speBackupCap);
        edtbackupFolder->setText(s.edtbackupFolder);
        cbxDrive1->clear();
        cbxDrive1->addItems(TVolumeSpace::Instance().Volumes());
        // The stored index is applied only if that many volumes still exist. Otherwise the combo
        // keeps the first item, which Qt selects when items are added to an empty list.
        if (s.cbxDrive1 < cbxDrive1->count()) cbxDrive1->setCurrentIndex(s.cbxDrive1);
    }
    chkRecycleHddClick();
}

void TConfigBackupPage::chkRecycleHddClick() {
    session_.SetRecycleHdd(chkRecycleHdd->isChecked());
    speBackupCap->setEnabled(session_.BackupFieldsEnabled());
    btnBackupFolder->setEnabled(session_.BackupFieldsEnabled());
}

void TConfigBackupPage::btnBackupFolderClick() {
    // PickFolder is an optional callback; when unset, the button does nothing.
    if (!PickFolder) return;
    session_.ChooseBackupFolder(PickFolder(session_.BackupFolderStart()));
    // Shows whatever the session kept after ChooseBackupFolder, not the picker's raw result.
    edtbackupFolder->setText(session_.Settings().edtbackupFolder);
}
