/*
 * Raises alarms into the shared TAlarmQueue, writes them to the Alarms table once a second and
 * sounds one TAlarmBeep when new ones are written. Mail requests only emit signals for whatever
 * sends the mail. Each Queue and each drain first copies the audio alarm's Enable into the queue,
 * so alarms raised while it is off are not kept.
 */
#include "TAlarms.h"

#include <exception>

#include "AlarmsTexts.h"
#include "IWaveOutput.h"
#include "TAlarmQueue.h"
#include "TChannelTable.h"
#include "TClock.h"
#include "TDatasetModel.h"
#include "TLiveSettings.h"
#include "TMessages.h"
#include "TPelmGlobals.h"
#include "TVolgaDataset.h"

TAlarms::TAlarms(TLiveSettings& settings, TPelmGlobals& globals, TChannelTable& channels,
                 TVolgaDataset& table, TAlarmQueue& queue, QObject* parent)
    : QObject(parent),
      settings_(settings),
      globals_(globals),
      channels_(channels),
      table_(table),
      queue_(queue) {
    queue_.SetEnabled(settings_.chkAudioAlarm);
}

TAlarms::~TAlarms() {
    // Only the current beep is deleted here; a stopped one that is still playing is a child of
    // this object.
    delete beep_.data();
}

void TAlarms::Queue(uint8_t type, const QString& message) {
    queue_.SetEnabled(settings_.chkAudioAlarm);
    queue_.Add({NowDateTime(), type, message});
}

void TAlarms::QueueHardwareAlarm() {
    Queue(TAlarm::Hardware, AlarmsTexts::kHardwareAlarm);
}

void TAlarms::QueueHddFullAlarm() {
    Queue(TAlarm::HddFull, AlarmsTexts::kHddFullAlarm);
}

void TAlarms::QueueOverTimeAlarm(int channel) {
    Queue(TAlarm::OverTime, AlarmsTexts::kOverTimeAlarm + QString::number(channel));
}

void TAlarms::QueueSoftwareAlarm(int slot) {
    int number = slot;
    // A slot inside the channel table is shown by its channel's number, for example slot 2 as
    // channels_[2].Number; any other value is shown as it is.
    if (slot >= 0 && slot < TChannelTable::kCapacity) number = channels_[slot].Number;
    Queue(TAlarm::Software, AlarmsTexts::kSoftwareAlarm + globals_.SoftErrorText() +
                                AlarmsTexts::kOnChannel + QString::number(number));
}

void TAlarms::SendOverTimeMail(int channel) {
    emit overTimeMailDue(channel);
}

void TAlarms::SendSoftwareErrorMail() {
    emit softwareErrorMailDue();
}

void TAlarms::SendHddFullMail() {
    emit hddFullMailDue();
}

void TAlarms::DrainAlarms() {
    // Thread alarms see the audio alarm's "Enable" of this second.
    queue_.SetEnabled(settings_.chkAudioAlarm);
    std::vector<TAlarm> alarms = queue_.TakeAll();
    // With nothing new and nothing left unsaved, there is no table work and no beep.
    if (alarms.empty() && !unsaved_) return;
    size_t posted = 0;
    QString error;
    if (Model) Model->BeginUpdate();
    try {
        // posted counts the rows appended and posted. If the third of five alarms throws, posted
        // is 2 and the last three go back into the queue.
        for (; posted < alarms.size(); ++posted) {
            const TAlarm& a = alarms[posted];
            table_.Append();
            table_.FieldByName("Time").SetAsDateTime(a.Time);
            table_.FieldByName("Type").SetAsInteger(a.Type);
            table_.FieldByName("Msg").SetAsString(a.Msg.toStdString());
            table_.Post();
        }
        // Set before saving so that a failed save is tried again the next second, even when no new
        // alarms arrive.
        unsaved_ = true;
        table_.SaveChanges();
        unsaved_ = false;
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
        try {
            // Discards a record that was appended but not posted; a failure here is ignored.
            table_.Cancel();
        } catch (...) {
        }
    }
    if (Model) Model->EndUpdate();
    // What the table did not take waits for the next second; what it took in memory is written
    // with the next save.
    if (posted < alarms.size())
        queue_.PutBack(std::vector<TAlarm>(alarms.begin() + static_cast<std::ptrdiff_t>(posted),
                                           alarms.end()));
    if (!error.isEmpty()) {
        // A failing state is shown once, and shown again only after a drain has ended without an
        // error.
        if (!errorShown_) ShowMessage(error);
        errorShown_ = true;
    } else {
        errorShown_ = false;
    }
    // A beep starts only when this drain wrote at least one alarm and no beep is current.
    if (posted == 0 || beep_) return;
    auto* beep =
        new TAlarmBeep(MakeOutput ? MakeOutput() : nullptr, settings_.spnAlarmDuration, this);
    beep->HalfCycleMs = BeepHalfCycleMs;
    connect(beep, &TAlarmBeep::finished, this, [this, beep] {
        // StopAlarm clears beep_ and a later drain may start a new beep, so only the current beep
        // clears beep_ and emits beepEnded.
        const bool current = beep_ == beep;
        beep->deleteLater();
        if (current) {
            beep_ = nullptr;
            emit beepEnded();
        }
    });
    beep_ = beep;
    beep->Start();
}

void TAlarms::StopAlarm() {
    if (!beep_) return;
    beep_->Stop();
    beep_ = nullptr;
}

bool TAlarms::ClearMessages() {
    // Choose returns the index of the answer; only 0, Yes, clears the table.
    if (TMessages::Instance().Choose(AlarmsTexts::kClearMessages,
                                     {AlarmsTexts::kYes, AlarmsTexts::kNo}) != 0)
        return false;
    if (Model) Model->BeginUpdate();
    try {
        table_.EmptyTable();
        table_.SaveChanges();
    } catch (const std::exception& e) {
        if (Model) Model->EndUpdate();
        ShowMessage(QString::fromUtf8(e.what()));
        return false;
    }
    if (Model) Model->EndUpdate();
    return true;
}

bool TAlarms::HasMessages() const {
    return table_.Active() && table_.RecordCount() > 0;
}
