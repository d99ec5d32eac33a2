/*
 * Builds the Alarms page and keeps its widgets and the session's live settings in step. The
 * constructor creates the widgets, then binds the plain flags, numbers and texts to their
 * settings. The e-mail check box instead goes through chkSmtpClick, which stores the flag and lets
 * the session decide which mail widgets are enabled. ShowSettings copies the settings into the
 * widgets under a loading guard, then calls chkSmtpClick once so the enabled state matches the
 * loaded flag.
 */
#include "TConfigAlarmsPage.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "AlarmsTexts.h"
#include "SettingsTexts.h"
#include "TLiveSettings.h"

using L = TLiveSettings;
using S = TConfigSession;

TConfigAlarmsPage::TConfigAlarmsPage(TConfigSession& session, QWidget* parent)
    : TConfigPage(session, "tsAlarms", parent) {
    // Build must run first, because every Bind call below takes the widget pointers it creates.
    Build();
    BindFlag(chkHardwareAl, &L::chkHardwareAl);
    BindFlag(chkHddFullAl, &L::chkHddFullAl);
    BindFlag(chkCalloverAl, &L::chkCalloverAl);
    BindFlag(chkSoftErrorAl, &L::chkSoftErrorAl);
    BindFlag(chkThreadAl, &L::chkThreadAl);
    BindFlag(chkAudioAlarm, &L::chkAudioAlarm);
    BindNumber(spnCallOvertime, &L::spnCallOvertime);
    BindNumber(spnAlarmDuration, &L::spnAlarmDuration);
    BindText(edtServerName, &L::edtServerName);
    BindText(edtSmtpUserID, &L::edtSmtpUserID);
    BindText(edtRecipient1, &L::edtRecipient1);
    BindText(edtRecipient2, &L::edtRecipient2);
    BindText(edtRecipient3, &L::edtRecipient3);
    // chkSmtp is not bound like the other flags: a toggle must also re-enable the mail widgets, so
    // it goes through chkSmtpClick. It is skipped while loading, since ShowSettings calls
    // chkSmtpClick itself afterwards.
    connect(chkSmtp, &QCheckBox::toggled, this, [this] {
        if (!Loading()) chkSmtpClick();
    });
    // TestServer is an optional callback, so the button is harmless when nobody has set it.
    connect(btnTestServer, &QPushButton::clicked, this, [this] {
        if (TestServer) TestServer();
    });
}

void TConfigAlarmsPage::Build() {
    chkHardwareAl = Named(new QCheckBox("Hardware failure", this), "chkHardwareAl");
    chkHddFullAl = Named(new QCheckBox("HDD full", this), "chkHddFullAl");
    chkCalloverAl = Named(new QCheckBox("Call overtime", this), "chkCalloverAl");
    spnCallOvertime = Spin("spnCallOvertime", S::kCallOvertime);
    chkSoftErrorAl = Named(new QCheckBox("Software error", this), "chkSoftErrorAl");
    chkThreadAl = Named(new QCheckBox("Thread failure", this), "chkThreadAl");
    chkAudioAlarm = Named(new QCheckBox(SettingsTexts::kEnable, this), "chkAudioAlarm");
    spnAlarmDuration = Spin("spnAlarmDuration", S::kAlarmDuration);
    chkSmtp = Named(new QCheckBox(SettingsTexts::kEnable, this), "chkSmtp");
    edtServerName = Named(new QLineEdit(this), "edtServerName");
    edtSmtpUserID = Named(new QLineEdit(this), "edtSmtpUserID");
    edtRecipient1 = Named(new QLineEdit(this), "edtRecipient1");
    edtRecipient2 = Named(new QLineEdit(this), "edtRecipient2");
    edtRecipient3 = Named(new QLineEdit(this), "edtRecipient3");
    btnTestServer = Named(new QPushButton("Test server", this), "btnTestServer");

    auto* alarms = new QGroupBox("Alarms", this);
    auto* ag = new QGridLayout(alarms);
    ag->addWidget(chkHardwareAl, 0, 0);
    ag->addWidget(chkHddFullAl, 1, 0);
    ag->addWidget(chkCalloverAl, 2, 0);
    ag->addWidget(spnCallOvertime, 2, 1);
    ag->addWidget(new QLabel("min", alarms), 2, 2);
    ag->addWidget(chkSoftErrorAl, 3, 0);
    ag->addWidget(chkThreadAl, 4, 0);
    // The beep: "Enable", then "Beep for" before its seconds.
    auto* audio = new QGroupBox(SettingsTexts::kAudioAlarmGroup, this);
    auto* bg = new QGridLayout(audio);
    // Spans three columns so the Enable box sits above the label, spin box and unit row.
    bg->addWidget(chkAudioAlarm, 0, 0, 1, 3);
    auto* beepFor = new QLabel(SettingsTexts::kBeepFor, audio);
    // The buddy gives the label's mnemonic focus to the seconds spin box.
    beepFor->setBuddy(spnAlarmDuration);
    bg->addWidget(beepFor, 1, 0);
    bg->addWidget(spnAlarmDuration, 1, 1);
    bg->addWidget(new QLabel("sec", audio), 1, 2);
    auto* left = new QVBoxLayout;
    left->addWidget(alarms);
    left->addWidget(audio);
    left->addStretch();
    auto* mail = new QGroupBox("E-mail", this);
    auto* mf = new QFormLayout(mail);
    mf->addRow(chkSmtp);
    mf->addRow(AlarmsTexts::kMailServerField, edtServerName);
    // Fields 0 to 3 are the user ID and the three recipients. Their labels come from the session
    // and their widgets from MailField, so both must use the same order.
    for (int field = 0; field <= 3; ++field) mf->addRow(S::MailFieldName(field), MailField(field));
    mf->addRow(btnTestServer);
    auto* l = new QHBoxLayout(this);
    l->addLayout(left);
    l->addWidget(mail);
}

void TConfigAlarmsPage::ShowSettings() {
    const TLiveSettings& s = session_.Settings();
    {
        // While this guard lives, Loading() is true, so the handlers connected in the constructor
        // do not write these values back into the session.
        const TLoading loading(*this);
        chkHardwareAl->setChecked(s.chkHardwareAl);
        chkHddFullAl->setChecked(s.chkHddFullAl);
        chkCalloverAl->setChecked(s.chkCalloverAl);
        spnCallOvertime->setValue(s.spnCallOvertime);
        chkSoftErrorAl->setChecked(s.chkSoftErrorAl);
        chkThreadAl->setChecked(s.chkThreadAl);
        chkAudioAlarm->setChecked(s.chkAudioAlarm);
        spnAlarmDuration->setValue(s.spnAlarmDuration);
        chkSmtp->setChecked(s.chkSmtp);
        edtServerName->setText(s.edtServerName);
        edtSmtpUserID->setText(s.edtSmtpUserID);
        edtRecipient1->setText(s.edtRecipient1);
        edtRecipient2->setText(s.edtRecipient2);
        edtRecipient3->setText(s.edtRecipient3);
    }
    // Runs after the guard closes, because the toggle fired during loading was ignored. This
    // stores the mail flag and sets the enabled state.
    chkSmtpClick();
}

QLineEdit* TConfigAlarmsPage::MailField(int field) const {
    QLineEdit* const fields[] = {edtSmtpUserID, edtRecipient1, edtRecipient2, edtRecipient3};
    // Out-of-range indexes are clamped to the nearest end. For example, -1 gives the user ID field
    // and 7 gives the third recipient, so the result is never out of the array.
    return fields[std::clamp(field, 0, 3)];
}

void TConfigAlarmsPage::chkSmtpClick() {
    session_.SetMail(chkSmtp->isChecked());
    // The enabled state is read back from the session rather than taken straight from the check
    // box.
    const bool on = session_.MailFieldsEnabled();
    for (QWidget* w : std::initializer_list<QWidget*>{edtServerName, edtSmtpUserID, edtRecipient1,
                                                      edtRecipient2, edtRecipient3, btnTestServer})
        w->setEnabled(on);
}
