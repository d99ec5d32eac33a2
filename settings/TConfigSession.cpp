/*
 * Carries out the session's rules on the live settings, the channel table and a TConfigStore. The
 * lifecycle calls hand over to the store and then re-measure the capacity limit from the stored
 * save folder. Channel setters act through Edited() on the selected channel, clamp to the TRange
 * constants and do nothing while none is selected. Schedule calls act through Day() on the
 * schedule channel's ScheduleEdit, or on the unselected_ week when none is selected. Times cross
 * between QTime and the stored TDateTime day fraction in the two helpers below.
 */
#include "TConfigSession.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "AlarmsTexts.h"
#include "SettingsTexts.h"
#include "TAlarmMessage.h"
#include "TChannelTable.h"
#include "TLiveSettings.h"

namespace {

// Keeps only the fraction of the day, as a magnitude: 2.25 and -1.25 both give 06:00:00. A
// fraction that rounds up to a full day, such as 0.9999999999, is held at 23:59:59.999 instead of
// passing a whole day to QTime.
QTime TimeOf(TDateTime v) {
    const double frac = std::fabs(v - std::trunc(v));
    long long ms = std::llround(frac * 86400000.0);
    if (ms >= 86400000) ms = 86399999;
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
}

TDateTime DateTimeOf(const QTime& t) {
    // The inverse, with no date part: 06:00:00 gives 21600000 / 86400000 = 0.25.
    return t.msecsSinceStartOfDay() / 86400000.0;
}

// Out-of-range days are pulled to the nearest end: 0 reads Sunday, 9 reads Saturday.
size_t DayIndex(int d) {
    return static_cast<size_t>(std::clamp(d, 1, 7));
}

}  // namespace

int TConfigSession::TRange::Clamp(qint64 v) const {
    // Clamps at 64 bits before narrowing, so a typed 5000000000 against kRunOn comes back as
    // 100000 rather than being cut to int first.
    return static_cast<int>(std::clamp<qint64>(v, Min, Max));
}

TConfigSession::TConfigSession(TPelmGlobals& globals, TLiveSettings& settings,
                               TChannelTable& channels, TVolgaTable* channelsTable)
    : store_(globals, settings, channels, channelsTable),
      settings_(settings),
      channels_(channels) {}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void TConfigSession::Load() {
    store_.Load();
    // The channel pages start on the first channel, or on none when the table is empty.
    channel_ = channels_.Count() > 0 ? 0 : -1;
    scheduleChannel_ = channel_;
    MeasureCapacity(store_.StoredSaveFolder());
}

void TConfigSession::Begin() {
    store_.PrepareShow();
    MeasureCapacity(store_.StoredSaveFolder());
}

bool TConfigSession::Ok(QString* error) {
    const bool ok = store_.Commit(error);
    MeasureCapacity(store_.StoredSaveFolder());
    return ok;
}

void TConfigSession::Cancel() {
    // Leaves the selected channels and the capacity limit as they are.
    store_.Revert();
}

// ---------------------------------------------------------------------------------------------
// Channels

int TConfigSession::ChannelCount() const {
    return channels_.Count();
}

QString TConfigSession::ChannelItem(int index) const {
    return SettingsTexts::kChannelItem + QString::number(channels_[index].Number);
}

void TConfigSession::SelectChannel(int index) {
    channel_ = index >= 0 && index < channels_.Count() ? index : -1;
}

const Tchannel* TConfigSession::Channel() const {
    return channel_ >= 0 && channel_ < channels_.Count() ? &channels_[channel_] : nullptr;
}

Tchannel* TConfigSession::Edited() {
    // Writes through this pointer reach the entry held by the channel table, which the session
    // holds non-const. The pointer is null when no channel is selected.
    return const_cast<Tchannel*>(Channel());
}

bool TConfigSession::OperationOn() const {
    const Tchannel* c = Channel();
    return c && c->OperationEdit;
}

void TConfigSession::StartChannel() {
    if (Tchannel* c = Edited()) {
        c->OperationEdit = true;
        // Starting also sets Idle; stopping leaves Idle as it is.
        c->Idle = true;
    }
}

void TConfigSession::StopChannel() {
    if (Tchannel* c = Edited()) c->OperationEdit = false;
}

void TConfigSession::SetTag(const QString& tag) {
    if (Tchannel* c = Edited()) c->Tag = TConfigStore::CutTag(tag);
}

void TConfigSession::SetTrigger(int trigger) {
    // An out-of-range trigger is pulled into 0 to 2: 5 becomes 2, -1 becomes 0.
    if (Tchannel* c = Edited()) c->Trigger = static_cast<uint8_t>(std::clamp(trigger, 0, 2));
}

void TConfigSession::SetLevelOn(int v) {
    if (Tchannel* c = Edited()) c->LevelOn = kLevelOn.Clamp(v);
}

void TConfigSession::SetRunOn(int v) {
    if (Tchannel* c = Edited()) c->RunOn = kRunOn.Clamp(v);
}

void TConfigSession::SetRecordingGain(int v) {
    if (Tchannel* c = Edited()) c->RecordingGain = kGain.Clamp(v);
}

void TConfigSession::SetPlayGain(int v) {
    if (Tchannel* c = Edited()) c->PlayGain = kGain.Clamp(v);
}

void TConfigSession::SetDtrmVoltage(int v) {
    if (Tchannel* c = Edited()) c->DtrmVoltage = kDtrmVoltage.Clamp(v);
}

void TConfigSession::SetAgc(bool on) {
    if (Tchannel* c = Edited()) c->Agc = on;
}

QString TConfigSession::RunOnRangeMessage(qint64 typed) {
    if (typed >= kRunOn.Min && typed <= kRunOn.Max) return QString();
    return SettingsTexts::kValueOutOfLimits;
}

QString TConfigSession::GainRangeMessage(qint64 typed) {
    // Unlike RunOnRangeMessage, this names the limit the field fell back to: a typed 9 gives
    // kMaximumSetTo followed by 6.
    if (typed > kGain.Max) return SettingsTexts::kMaximumSetTo + QString::number(kGain.Max);
    if (typed < kGain.Min) return SettingsTexts::kMinimumSetTo + QString::number(kGain.Min);
    return QString();
}

// ---------------------------------------------------------------------------------------------
// Schedule

void TConfigSession::SelectScheduleChannel(int index) {
    scheduleChannel_ = index >= 0 && index < channels_.Count() ? index : -1;
}

const TScheduleDay& TConfigSession::Day(int d) const {
    if (scheduleChannel_ >= 0 && scheduleChannel_ < channels_.Count())
        return channels_[scheduleChannel_].ScheduleEdit[DayIndex(d)];
    // With no schedule channel, reads and edits go to this spare week, so no channel's copy
    // changes.
    return unselected_[DayIndex(d)];
}

TScheduleDay& TConfigSession::EditedDay(int d) {
    return const_cast<TScheduleDay&>(Day(d));
}

QTime TConfigSession::DayStart(int d) const {
    return TimeOf(Day(d).Start);
}
QTime TConfigSession::DayStop(int d) const {
    return TimeOf(Day(d).Stop);
}
void TConfigSession::SetDayEnabled(int d, bool on) {
    EditedDay(d).En = on;
}
void TConfigSession::SetFullDay(int d, bool on) {
    EditedDay(d).FullTime = on;
}
void TConfigSession::SetDayStart(int d, const QTime& t) {
    EditedDay(d).Start = DateTimeOf(t);
}
void TConfigSession::SetDayStop(int d, const QTime& t) {
    EditedDay(d).Stop = DateTimeOf(t);
}

// ---------------------------------------------------------------------------------------------
// General settings and alarms

void TConfigSession::SetCompressionItem(int item) {
    if (item < 0 || item > 4) return;  // a-Law, u-Law, IMA ADPCM, GSM, MP3
    // A valid item sets the index and its CompressionTag together, so both always move as one;
    // other items change neither.
    settings_.cbxCompression = item;
    settings_.CompressionTag = TLiveSettings::CompressionTagOf(item);
}

void TConfigSession::SetStartKey(const QString& text) {
    settings_.edtStart = FilterKeys(text);
}
void TConfigSession::SetStopKey(const QString& text) {
    settings_.edtStop = FilterKeys(text);
}

void TConfigSession::SetTrimDigits(bool on) {
    settings_.cbxTrimDigits = on;
    // Switching off clears the digits, so switching on again starts from an empty field.
    if (!on) settings_.edtTrimDigits.clear();
}

void TConfigSession::SetExternalTool(bool on) {
    settings_.cbExtTool = on;
}

QString TConfigSession::ExecutableStart() const {
    // With no program chosen, the picker opens in the home folder; otherwise it opens in the
    // program's own folder.
    return settings_.ToolExecutable.isEmpty() ? QDir::homePath()
                                              : QFileInfo(settings_.ToolExecutable).absolutePath();
}

QString TConfigSession::ExecutableName() const {
    return QFileInfo(settings_.ToolExecutable).fileName();
}

void TConfigSession::ChooseExecutable(const QString& path) {
    if (!path.isEmpty()) settings_.ToolExecutable = path;
}

void TConfigSession::SetMail(bool on) {
    settings_.chkSmtp = on;
}

int TConfigSession::InvalidMailField() const {
    // With the mail off no field is checked, so OK is not refused for them.
    if (!settings_.chkSmtp) return -1;
    const QString* fields[] = {&settings_.edtSmtpUserID, &settings_.edtRecipient1,
                               &settings_.edtRecipient2, &settings_.edtRecipient3};
    // Fields are checked in page order, so the first failure wins: a valid user ID with recipients
    // 2 and 3 invalid returns 2.
    for (int i = 0; i < 4; ++i)
        if (!TAlarmMessage::IsValidAddress(*fields[i])) return i;
    return -1;
}

QString TConfigSession::MailFieldName(int field) {
    return field == 0 ? QString(AlarmsTexts::kMailUserIdField)
                      : QString(AlarmsTexts::kMailRecipientField).arg(field);
}

QString TConfigSession::InvalidMailFieldMessage(int field) {
    return QString(AlarmsTexts::kInvalidMailAddress).arg(MailFieldName(field));
}

// ---------------------------------------------------------------------------------------------
// Medium management and storage

QString TConfigSession::AsFolder(const QString& picked) {
    if (picked.isEmpty()) return QString();
    // Normalises the path and ends it with a slash: C:/rec/../data becomes C:/data/.
    QString folder = QDir::cleanPath(picked);
    if (!folder.endsWith('/')) folder += '/';
    return folder;
}

void TConfigSession::SetRecycleHdd(bool on) {
    settings_.chkRecycleHdd = on;
}

QString TConfigSession::BackupFolderStart() const {
    const QString current = settings_.edtbackupFolder;
    return QFileInfo(current).isDir() ? current : QDir::homePath();
}

void TConfigSession::ChooseBackupFolder(const QString& folder) {
    const QString chosen = AsFolder(folder);
    if (!chosen.isEmpty()) settings_.edtbackupFolder = chosen;
}

QString TConfigSession::SaveFolderStart() const {
    QString start = settings_.edtFolder;
    // Falls back first to the store's default folder, then to the home folder, each only if the
    // previous choice is not an existing directory.
    if (!QFileInfo(start).isDir()) start = store_.DefaultSaveFolder();
    if (!QFileInfo(start).isDir()) start = QDir::homePath();
    return start;
}

void TConfigSession::ChooseSaveFolder(const QString& folder) {
    const QString chosen = AsFolder(folder);
    if (chosen.isEmpty()) return;
    settings_.edtFolder = chosen;
    MeasureCapacity(chosen);  // the capacity is measured on the volume of the folder chosen
}

void TConfigSession::MeasureCapacity(const QString& folder) {
    // A volume offering 5000 MB with a capacity of 8000 already set gives a limit of 8000.
    capacityLimit_ = std::max(TConfigStore::CapacityMaximum(folder), Capacity());
}

int TConfigSession::Capacity() const {
    return std::max(0, settings_.speMainStorageCap);
}

void TConfigSession::SetCapacity(int mb) {
    // The request is first held to 0..capacityLimit_ (-5 gives 0), then handed to ClimbCapacity
    // with the used megabytes and the limit.
    const int v = std::clamp(mb, 0, capacityLimit_);
    settings_.speMainStorageCap = TConfigStore::ClimbCapacity(v, UsedMb(), capacityLimit_);
}

// ---------------------------------------------------------------------------------------------
// Filters and security

void TConfigSession::SetInboundFilter(bool on) {
    settings_.cbxInboundFilter = on;
}
void TConfigSession::SetOutboundFilter(bool on) {
    settings_.cbxOutboundFilter = on;
}

bool TConfigSession::PasswordOn(PasswordKind kind) const {
    return kind == Administrator ? settings_.cbxAdminPass : settings_.cbxAccessPass;
}

void TConfigSession::SetPasswordOn(PasswordKind kind, bool on) {
    // Binds to the live flag of this kind. Switching on when the ask fails, or when AskNewPassword
    // is unset, leaves the flag as it was.
    bool& live = kind == Administrator ? settings_.cbxAdminPass : settings_.cbxAccessPass;
    if (!on) {
        live = false;
        return;
    }
    // A password is only switched on once the user has given it.
    if (AskNewPassword && AskNewPassword(kind)) live = true;
}

void TConfigSession::ChangePassword(PasswordKind kind) {
    // Asks only while this password is on; whether a new password was given is not used.
    if (PasswordOn(kind) && AskNewPassword) AskNewPassword(kind);
}

void TConfigSession::SetBackupDb(bool on) {
    settings_.chkBackupDb = on;
}
