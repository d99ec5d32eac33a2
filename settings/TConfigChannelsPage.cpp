/*
 * Builds the Channels page, which edits the session's selected channel and the line settings. Most
 * per-channel controls are wired through Live, so each edit goes at once to a session setter
 * unless the page is loading. lbxChannelsClick tells the session which row is selected, then
 * reloads every channel widget under a loading guard. Start and Stop act on the session and then
 * refresh the buttons and LED through ShowOperation. The TSpinEdit out-of-range signals turn into
 * session range messages shown to the user.
 */
#include "TConfigChannelsPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "SettingsTexts.h"
#include "TLedImage.h"
#include "TMessages.h"
#include "TPictures.h"
#include "TSpinEdit.h"

namespace T = SettingsTexts;
using S = TConfigSession;

// The signal's arguments are ignored. apply is copied into the connection and reads the current
// widget value itself.
template <class Sender, class Signal, class Apply>
void TConfigChannelsPage::Live(Sender* sender, Signal signal, Apply apply) {
    connect(sender, signal, this, [this, apply] {
        if (!Loading()) apply();
    });
}

TConfigChannelsPage::TConfigChannelsPage(TConfigSession& session, QWidget* parent)
    : TConfigPage(session, "tsChannels", parent) {
    lbxChannels = Named(new QListWidget(this), "lbxChannels");
    lbxChannels->setFixedWidth(110);
    lbChannelType = Named(new QLabel(this), "lbChannelType");
    edtTag = Named(new QLineEdit(this), "edtTag");
    // The tag edit is capped at the store's tag length.
    edtTag->setMaxLength(TConfigStore::kTagLength);
    btnStart = Named(new QPushButton("Start", this), "btnStart");
    btnStop = Named(new QPushButton("Stop", this), "btnStop");
    Led1 = Named(new TLedImage(this), "Led1");
    rbVox = Named(new QRadioButton("Vox", this), "rbVox");
    rbVoltage = Named(new QRadioButton("Voltage", this), "rbVoltage");
    rbOndemand = Named(new QRadioButton("On demand", this), "rbOndemand");
    spnLevelOn = Spin("spnLevelOn", S::kLevelOn);
    spnRunOn = SpinEdit("spnRunOn", S::kRunOn);
    spnRecGain = SpinEdit("spnRecGain", S::kGain);
    spnPlayGain = SpinEdit("spnPlayGain", S::kGain);
    spnDtrmVol = Spin("spnDtrmVol", S::kDtrmVoltage);
    cbxAgc = Named(new QCheckBox("Automatic gain control", this), "cbxAgc");

    cbxLineSource = Named(new QComboBox(this), "cbxLineSource");
    // The item order is the stored LineSource number: Simulator 0, adapter 1, softphone 2.
    cbxLineSource->addItems(
        {T::kLineSourceSimulator, T::kLineSourceAdapter, T::kLineSourceSoftphone});
    cbxLineSource->setAccessibleName(T::kLineSourceCaption);
    spnVoiceThreshold = Spin("spnVoiceThreshold", S::kVoiceThreshold);
    spnVoiceThreshold->setSuffix(" dBFS");
    spnHangUpTime = Spin("spnHangUpTime", S::kHangUpTime);
    spnHangUpTime->setSuffix(" s");
    spnVoiceThreshold->setAccessibleName(T::kVoiceThresholdCaption);
    spnHangUpTime->setAccessibleName(T::kHangUpTimeCaption);
    edtCallPrograms = Named(new QLineEdit(this), "edtCallPrograms");
    edtCallPrograms->setAccessibleName(T::kCallProgramsCaption);
    edtNeverRecorded = Named(new QLineEdit(this), "edtNeverRecorded");
    edtNeverRecorded->setAccessibleName(T::kNeverRecordedCaption);
    BindText(edtCallPrograms, &TLiveSettings::edtCallPrograms);
    BindText(edtNeverRecorded, &TLiveSettings::edtNeverRecorded);
    BindNumber(spnVoiceThreshold, &TLiveSettings::spnVoiceThreshold);
    BindNumber(spnHangUpTime, &TLiveSettings::spnHangUpTime);
    // Index -1 from an emptied combo is not stored.
    connect(cbxLineSource, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!Loading() && index >= 0) session_.SetNumber(&TLiveSettings::LineSource, index);
    });
    auto* lines = new QGroupBox(T::kLinesGroup, this);
    auto* lf = new QFormLayout(lines);
    lf->addRow(T::kLineSourceCaption, cbxLineSource);
    lf->addRow(T::kVoiceThresholdCaption, spnVoiceThreshold);
    lf->addRow(T::kHangUpTimeCaption, spnHangUpTime);
    lf->addRow(T::kCallProgramsCaption, edtCallPrograms);
    lf->addRow(T::kNeverRecordedCaption, edtNeverRecorded);

    auto* trigger = new QGroupBox("Trigger", this);
    auto* tl = new QVBoxLayout(trigger);
    tl->addWidget(rbVox);
    tl->addWidget(rbVoltage);
    tl->addWidget(rbOndemand);
    auto* form = new QFormLayout;
    form->addRow("Type", lbChannelType);
    form->addRow("Tag", edtTag);
    auto* op = new QHBoxLayout;
    op->addWidget(btnStart);
    op->addWidget(btnStop);
    op->addWidget(Led1);
    form->addRow("Operation", op);
    form->addRow("Level on", spnLevelOn);
    form->addRow("Run on", spnRunOn);
    form->addRow("Recording", spnRecGain);
    form->addRow("Play", spnPlayGain);
    form->addRow("Voltage threshold", spnDtrmVol);
    form->addRow(cbxAgc);
    auto* right = new QVBoxLayout;
    right->addLayout(form);
    right->addWidget(trigger);
    right->addWidget(lines);
    right->addStretch();
    auto* l = new QHBoxLayout(this);
    l->addWidget(lbxChannels);
    l->addLayout(right);

    // Any row change reselects and reloads the channel. FillChannelList blocks this signal and
    // selects the channel itself.
    connect(lbxChannels, &QListWidget::currentRowChanged, this, [this] { lbxChannelsClick(); });
    connect(btnStart, &QPushButton::clicked, this, &TConfigChannelsPage::btnStartClick);
    connect(btnStop, &QPushButton::clicked, this, &TConfigChannelsPage::btnStopClick);
    // These fire with the typed value when it is outside the spin box's range.
    connect(spnRunOn, &TSpinEdit::outOfRange, this, &TConfigChannelsPage::spnRunOnExit);
    connect(spnRecGain, &TSpinEdit::outOfRange, this, &TConfigChannelsPage::spnRecGainExit);
    connect(spnPlayGain, &TSpinEdit::outOfRange, this, &TConfigChannelsPage::spnPlayGainExit);

    // Every edit goes at once into the selected channel.
    Live(edtTag, &QLineEdit::textChanged, [this] { session_.SetTag(edtTag->text()); });
    // The trigger numbers 0, 1 and 2 must match the comparisons with Trigger in lbxChannelsClick.
    const std::pair<QRadioButton*, int> triggers[] = {{rbVox, 0}, {rbVoltage, 1}, {rbOndemand, 2}};
    for (const auto& [rb, trigger] : triggers)
        Live(rb, &QRadioButton::toggled, [this, rb, trigger] {
            if (rb->isChecked()) session_.SetTrigger(trigger);
        });
    Live(spnLevelOn, &QSpinBox::valueChanged, [this] { session_.SetLevelOn(spnLevelOn->value()); });
    Live(spnRunOn, &QSpinBox::valueChanged, [this] { session_.SetRunOn(spnRunOn->value()); });
    Live(spnRecGain, &QSpinBox::valueChanged,
         [this] { session_.SetRecordingGain(spnRecGain->value()); });
    Live(spnPlayGain, &QSpinBox::valueChanged,
         [this] { session_.SetPlayGain(spnPlayGain->value()); });
    Live(spnDtrmVol, &QSpinBox::valueChanged,
         [this] { session_.SetDtrmVoltage(spnDtrmVol->value()); });
    Live(cbxAgc, &QCheckBox::toggled, [this] { session_.SetAgc(cbxAgc->isChecked()); });
}

void TConfigChannelsPage::FillChannelList() {
    // Without the blocker, clear and addItem would call lbxChannelsClick for every intermediate
    // row.
    const QSignalBlocker block(lbxChannels);
    lbxChannels->clear();
    for (int i = 0; i < session_.ChannelCount(); ++i) lbxChannels->addItem(session_.ChannelItem(i));
    if (session_.ChannelCount() > 0) lbxChannels->setCurrentRow(0);
    // With no channels the row stays -1, and -1 is passed to the session as is.
    session_.SelectChannel(lbxChannels->currentRow());
}

void TConfigChannelsPage::ShowOperation() {
    // The LED shows the idle tile with tag 1 when operation is on, otherwise the off tile with tag
    // 0. Start and Stop enabling is decided by the session.
    const bool on = session_.OperationOn();
    btnStop->setEnabled(session_.StopEnabled());
    btnStart->setEnabled(session_.StartEnabled());
    Led1->SetPicture(on ? TPictures::TileIdle() : TPictures::TileOff());
    Led1->SetTag(on ? 1 : 0);
}

void TConfigChannelsPage::ShowSettings() {
    {
        const TLoading loading(*this);
        const TLiveSettings& s = session_.Settings();
        // Only the line settings are loaded here; the per-channel fields follow in
        // lbxChannelsClick, which has its own guard.
        cbxLineSource->setCurrentIndex(s.LineSource);
        spnVoiceThreshold->setValue(s.spnVoiceThreshold);
        spnHangUpTime->setValue(s.spnHangUpTime);
        edtCallPrograms->setText(s.edtCallPrograms);
        edtNeverRecorded->setText(s.edtNeverRecorded);
    }
    lbxChannelsClick();
}

void TConfigChannelsPage::lbxChannelsClick() {
    session_.SelectChannel(lbxChannels->currentRow());
    const Tchannel* c = session_.Channel();
    // With no selected channel, such as row -1, the channel widgets keep their old contents.
    if (!c) return;
    const TLoading loading(*this);
    lbChannelType->setText(T::kDemoChannel);
    edtTag->setText(c->Tag);
    ShowOperation();
    rbVox->setChecked(c->Trigger == 0);
    rbVoltage->setChecked(c->Trigger == 1);
    rbOndemand->setChecked(c->Trigger == 2);
    spnLevelOn->setValue(c->LevelOn);
    spnRunOn->setValue(c->RunOn);
    spnRecGain->setValue(c->RecordingGain);
    spnPlayGain->setValue(c->PlayGain);
    spnDtrmVol->setValue(c->DtrmVoltage);
    cbxAgc->setChecked(c->Agc);
}

void TConfigChannelsPage::btnStartClick() {
    // Start and Stop do nothing without a selected channel.
    if (!session_.Channel()) return;
    session_.StartChannel();
    ShowOperation();
}

void TConfigChannelsPage::btnStopClick() {
    if (!session_.Channel()) return;
    session_.StopChannel();
    ShowOperation();
}

void TConfigChannelsPage::ShowRangeMessage(const QString& text) {
    // An empty message means the typed value needs no warning.
    if (!text.isEmpty()) ShowMessage(text);
}

void TConfigChannelsPage::spnRunOnExit(qint64 typed) {
    // The session builds the text from the typed value; the spin box itself is not changed here.
    ShowRangeMessage(TConfigSession::RunOnRangeMessage(typed));
}

void TConfigChannelsPage::spnRecGainExit(qint64 typed) {
    ShowRangeMessage(TConfigSession::GainRangeMessage(typed));
}

void TConfigChannelsPage::spnPlayGainExit(qint64 typed) {
    ShowRangeMessage(TConfigSession::GainRangeMessage(typed));
}
