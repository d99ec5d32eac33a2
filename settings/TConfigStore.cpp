/*
 * Keeps the program's settings in SettingsIni, the per-channel settings in the Channels table and
 * the two passwords in SettingsRegistry, and copies them into and out of the live settings and the
 * channel list. Three key tables drive both the read in ReadIntoSettings and the write in Commit
 * through pointers to TLiveSettings members, while the folders, capacity, compression, backup
 * device and start-up have their own code. Load runs once at start: it generates the cipher key,
 * imports any old "channel N" sections, loads each channel, writes the default of any missing key
 * and loads the passwords. PrepareShow copies each channel's values into its working copies before
 * the dialog shows. Commit writes those copies and the settings back, and Revert reads everything
 * back from the stores.
 */
#include "TConfigStore.h"

#include <QDir>
#include <algorithm>
#include <cmath>
#include <limits>

#include "SettingsTexts.h"
#include "SystemFormat.h"
#include "TChannelTable.h"
#include "TEventLog.h"
#include "TLiveSettings.h"
#include "TPelmGlobals.h"
#include "TStartupRegistration.h"
#include "TVolgaTable.h"
#include "TVolumeSpace.h"
#include "Tchannel.h"

namespace {

// The SettingsIni keys with a plain control behind them. The others (the compression, the two
// folders, the capacity, the backup medium and start-up) have rules of their own below.
struct BoolKey {
    const char* Section;
    const char* Key;
    // This pointer to a member lets one loop read each entry into TLiveSettings and another write
    // it back, so adding a row here covers both load and commit.
    bool TLiveSettings::*Member;
    bool Default;
};
struct IntKey {
    const char* Section;
    const char* Key;
    int TLiveSettings::*Member;
    // Min and Max apply only when a value is read. Commit writes the member as it stands.
    int Default, Min, Max;
};
struct StringKey {
    const char* Section;
    const char* Key;
    QString TLiveSettings::*Member;
    const char* Default;
};

using S = TLiveSettings;

// For every entry, Load writes Default when the key is absent, ReadIntoSettings reads it with
// Default as fallback, and Commit writes it unchanged.
const BoolKey kBoolKeys[] = {
    {"General", "PostByDate", &S::cbxPostByDate, true},
    {"General", "saveCallerName", &S::cbxSaveCallerName, true},
    {"General", "cbxTrimDigits", &S::cbxTrimDigits, false},
    {"General", "InFilter", &S::cbxInboundFilter, false},
    {"General", "outFilter", &S::cbxOutboundFilter, true},
    {"Alarms", "Hardware failure", &S::chkHardwareAl, true},
    {"Alarms", "HDD full", &S::chkHddFullAl, true},
    {"Alarms", "Call overtime", &S::chkCalloverAl, true},
    {"Alarms", "Software error", &S::chkSoftErrorAl, true},
    {"Alarms", "Thread failure", &S::chkThreadAl, true},
    {"Alarms", "AudioEnable", &S::chkAudioAlarm, true},
    {"Alarms", "smtpServerEnable", &S::chkSmtp, false},
    {"External tool", "ToolEnable", &S::cbExtTool, false},
    {"Backup", "RecycleHdd", &S::chkRecycleHdd, true},
    {"Backup", "backupDB", &S::chkBackupDb, true},
};

// A stored value outside Min to Max is clamped on read, so a "Call overtime value" of 900 reads as
// 600 and a "Voice threshold" of -80 reads as -60.
const IntKey kIntKeys[] = {
    {"General", "selectiveRec", &S::cbxRecordCalls, 2, 0, 3},
    {"General", "InFilterDuration", &S::spnInboundTime, 10, 0, 100},
    {"General", "outFilterDuration", &S::spnOutboundTime, 2, 0, 100},
    {"General", "Export Format", &S::rdExportFormat, 1, 0, 3},
    {"Alarms", "Call overtime value", &S::spnCallOvertime, 180, 1, 600},
    {"Channels", "Line source", &S::LineSource, 0, 0, 2},
    {"Channels", "Voice threshold", &S::spnVoiceThreshold, -40, -60, -10},
    {"Channels", "Hang-up time", &S::spnHangUpTime, 6, 1, 60},
    {"Alarms", "spnAlarmDuration", &S::spnAlarmDuration, 30, 10, 300},
    {"Backup", "backupCapacity", &S::speBackupCap, 100, 10, 100000},
    {"Backup", "backupDBperiod", &S::speBackupdb, 5, 1, 30},
};

// Strings are read and written as they are, with no trimming, except for the on-demand keys in
// Commit and TrimDigits, which is cleared when its box is off.
const StringKey kStringKeys[] = {
    {"General", "onDemStart", &S::edtStart, "*1"},
    {"General", "onDemStop", &S::edtStop, "*2"},
    {"General", "TrimDigits", &S::edtTrimDigits, ""},
    {"Alarms", "smtpServer", &S::edtServerName, ""},
    {"Alarms", "smtpServerUserID", &S::edtSmtpUserID, ""},
    {"Alarms", "Recipient1", &S::edtRecipient1, ""},
    {"Alarms", "Recipient2", &S::edtRecipient2, ""},
    {"Alarms", "Recipient3", &S::edtRecipient3, ""},
    {"External tool", "caption", &S::edtToolCaption, ""},
    {"External tool", "comLine", &S::edtToolComline, ""},
    {"External tool", "Executable", &S::ToolExecutable, ""},
    {"Channels", "Programs that make calls", &S::edtCallPrograms, ""},
    {"Channels", "Programs never recorded", &S::edtNeverRecorded, S::kNeverRecordedDefault},
};

constexpr qint64 kReserveBytes = 104857600;  // 100 MB kept free below the capacity
// This is the number of bytes per MB used when free space is turned into a capacity in MB.
constexpr qint64 kMb = 1048576;
// This capacity in MB is written on a first start when the volume's free space cannot be read
// (FreeBytes is negative).
constexpr int kUnknownCapacity = 1000;

// An empty folder stays empty, and "D:/rec" becomes "D:/rec/", so callers can append file names
// directly.
QString WithSlash(QString folder) {
    if (!folder.isEmpty() && !folder.endsWith('/')) folder += '/';
    return folder;
}

// This keeps only the fraction of a day: 45000.375 gives 0.375 (09:00), and -1.25 gives trunc -1,
// then -0.25, and fabs turns it into 0.25.
double TimeOfDay(TDateTime v) { return std::fabs(v - std::trunc(v)); }

// A legacy time: a time of day, or a date-time of which only the time counts.
TDateTime ReadLegacyTime(const TIniFile& ini, const QString& section, const QString& key,
                         TDateTime def) {
    // An absent key returns the default without parsing. Otherwise a plain time is tried first and
    // then a full date-time, and text matching neither also gives the default.
    if (!ini.ValueExists(section, key)) return def;
    std::string text = ini.ReadString(section, key, QString()).trimmed().toStdString();
    TDateTime v = 0;
    const TVolgaFormatSettings& fmt = SystemFormat();
    if (fmt.ParseTime(text, v) || fmt.ParseDateTime(text, v)) return TimeOfDay(v);
    return def;
}

// For example, DayField(3, "Start") gives "D3Start", the field name of day 3's start time in the
// Channels table.
std::string DayField(int day, const char* what) {
    return "D" + std::to_string(day) + what;
}

// Int1..4, Bool1..4, st1..4 and real1..4 are written as 0, false, " " and 0 on every record write,
// so each posted record has them set.
void WriteReservedFields(TVolgaTable& t) {
    for (int i = 1; i <= 4; ++i) {
        const std::string n = std::to_string(i);
        t.FieldByName("Int" + n).SetAsInteger(0);
        t.FieldByName("Bool" + n).SetAsBoolean(false);
        t.FieldByName("st" + n).SetAsString(" ");
        t.FieldByName("real" + n).SetAsFloat(0);
    }
}

}  // namespace

// The three references must outlive the store. channelsTable may be null, and every table access
// first goes through TableUsable.
TConfigStore::TConfigStore(TPelmGlobals& globals, TLiveSettings& settings,
                           TChannelTable& channels, TVolgaTable* channelsTable)
    : globals_(globals), settings_(settings), channels_(channels), table_(channelsTable) {}

// ---------------------------------------------------------------------------------------------
// Field rules

QString TConfigStore::FilterKeys(const QString& text) {
    // Every character not in the set is dropped, so "*1 a#" becomes "*1#" and an empty text stays
    // empty.
    static const QString allowed = "0123456789*#";
    QString out;
    for (QChar c : text)
        if (allowed.contains(c)) out += c;
    return out;
}

// A tag of 24 characters or fewer is returned unchanged.
QString TConfigStore::CutTag(const QString& tag) { return tag.left(kTagLength); }

QString TConfigStore::DefaultSaveFolder() const { return globals_.AppDataDir + "/wav/"; }
QString TConfigStore::DefaultBackupFolder() const { return globals_.AppDataDir + "/backup/"; }

// A missing key gives the default folder, and either way the result ends in '/'.
QString TConfigStore::StoredSaveFolder() const {
    return WithSlash(globals_.SettingsIni.ReadString("General", "SaveFolder", DefaultSaveFolder()));
}

// ---------------------------------------------------------------------------------------------
// Storage figures

int TConfigStore::UsedMb() const { return globals_.UsedSpaceKb.load() / 1024; }

int TConfigStore::CapacityMaximum(const QString& folder) {
    // A negative FreeBytes means the space is unknown, and the maximum is then 0.
    const qint64 free = TVolumeSpace::Instance().FreeBytes(folder);
    if (free < 0) return 0;
    // With 5 GB free, (5368709120 - 104857600) / 1048576 = 5020 MB. Less than 100 MB free gives a
    // negative result, which the clamp raises to 0.
    const qint64 mb = (free - kReserveBytes) / kMb;
    return static_cast<int>(std::clamp<qint64>(mb, 0, std::numeric_limits<int>::max()));
}

// For example, capacity 500, used 620 and maximum 700 climb 500, 600, 700 and stop because 80 MB
// are free. With maximum 610 they climb 500, 600, 610, and the next step is min(710, 610) = 610,
// which is not above 610, so the loop ends with the capacity still short. A capacity already above
// the maximum is returned unchanged, never lowered.
int TConfigStore::ClimbCapacity(int capacity, int usedMb, int maximum) {
    while (capacity - usedMb < 1) {
        const int next = std::min(capacity + 100, maximum);
        if (next <= capacity) break;
        capacity = next;
    }
    return capacity;
}

// ---------------------------------------------------------------------------------------------
// Channel records

bool TConfigStore::TableUsable() const { return table_ && table_->Active(); }

// When the channel is found, its row becomes the table's current record, which the following
// RecordToChannel or Edit then acts on. Short-circuiting keeps a null or closed table from being
// touched.
bool TConfigStore::LocateChannel(int number) const {
    return TableUsable() && table_->Locate("Channel", TVolgaValue(number));
}

// Channel 5 gets the tag "#5". Days 1 to 7 of Schedule are reset and element 0 is left as it was.
void TConfigStore::SetChannelDefaults(Tchannel& c, int number) {
    c.Number = number;
    c.Operation = true;
    c.Tag = "#" + QString::number(number);
    c.Trigger = 1;
    c.LevelOn = 16;
    c.RunOn = 2000;
    c.RecordingGain = 0;
    c.PlayGain = 0;
    c.DtrmVoltage = 26;
    c.Agc = false;
    for (int d = 1; d <= 7; ++d) c.Schedule[static_cast<size_t>(d)] = TScheduleDay{};
}

// This reads the table's current record, so LocateChannel must have selected it first. Number is
// not set here. Trigger is clamped to 0..2 (5 reads as 2), the tag is cut to 24 characters and the
// start and stop times are reduced to a time of day.
void TConfigStore::RecordToChannel(TVolgaTable& t, Tchannel& c) {
    c.Operation = t.FieldByName("Operation").AsBoolean();
    c.Tag = CutTag(QString::fromStdString(t.FieldByName("Tag").AsString()));
    c.Trigger = static_cast<uint8_t>(std::clamp<int64_t>(t.FieldByName("Trigger").AsInteger(), 0, 2));
    c.LevelOn = static_cast<int32_t>(t.FieldByName("LevelOn").AsInteger());
    c.RunOn = static_cast<int32_t>(t.FieldByName("RunOn").AsInteger());
    c.RecordingGain = static_cast<int32_t>(t.FieldByName("RecordingGain").AsInteger());
    c.PlayGain = static_cast<int32_t>(t.FieldByName("PlayGain").AsInteger());
    c.DtrmVoltage = static_cast<int32_t>(t.FieldByName("DtrmVoltage").AsInteger());
    c.Agc = t.FieldByName("AGC").AsBoolean();
    for (int d = 1; d <= 7; ++d) {
        TScheduleDay& day = c.Schedule[static_cast<size_t>(d)];
        day.En = t.FieldByName(DayField(d, "En")).AsBoolean();
        day.Start = TimeOfDay(t.FieldByName(DayField(d, "Start")).AsDateTime());
        day.Stop = TimeOfDay(t.FieldByName(DayField(d, "Stop")).AsDateTime());
        day.FullTime = t.FieldByName(DayField(d, "FullTime")).AsBoolean();
    }
}

// This does not write the "Channel" field. The caller must have called Edit or Append (setting
// "Channel" after Append) and must Post afterwards.
void TConfigStore::ChannelToRecord(const Tchannel& c, TVolgaTable& t) {
    t.FieldByName("Operation").SetAsBoolean(c.Operation);
    t.FieldByName("Tag").SetAsString(c.Tag.toStdString());
    t.FieldByName("Trigger").SetAsInteger(c.Trigger);
    t.FieldByName("LevelOn").SetAsInteger(c.LevelOn);
    t.FieldByName("RunOn").SetAsInteger(c.RunOn);
    t.FieldByName("RecordingGain").SetAsInteger(c.RecordingGain);
    t.FieldByName("PlayGain").SetAsInteger(c.PlayGain);
    t.FieldByName("DtrmVoltage").SetAsInteger(c.DtrmVoltage);
    t.FieldByName("AGC").SetAsBoolean(c.Agc);
    for (int d = 1; d <= 7; ++d) {
        const TScheduleDay& day = c.Schedule[static_cast<size_t>(d)];
        t.FieldByName(DayField(d, "En")).SetAsBoolean(day.En);
        t.FieldByName(DayField(d, "Start")).SetAsDateTime(TimeOfDay(day.Start));
        t.FieldByName(DayField(d, "Stop")).SetAsDateTime(TimeOfDay(day.Stop));
        t.FieldByName(DayField(d, "FullTime")).SetAsBoolean(day.FullTime);
    }
    WriteReservedFields(t);
}

void TConfigStore::ImportLegacyChannelSections() {
    TIniFile& ini = globals_.SettingsIni;
    // Without a "Channel 0" section the whole import is skipped.
    if (!ini.SectionExists("Channel 0")) return;
    // The section erasures are batched and written once at EndUpdate.
    ini.BeginUpdate();
    bool appended = false;
    for (int i = 0; i < channels_.Count(); ++i) {
        const QString section = "channel " + QString::number(i);
        // A channel the table already holds keeps its record: the table is the newer layout.
        if (TableUsable() && !LocateChannel(i)) {
            Tchannel c;
            // SetChannelDefaults runs first, and the legacy keys then override it with defaults of
            // their own: Operation false and "Run on" 5000 rather than 2000.
            SetChannelDefaults(c, i);
            c.Operation = ini.ReadBool(section, "Operation", false);
            c.Trigger = static_cast<uint8_t>(std::clamp(ini.ReadInteger(section, "Trigger", 1), 0, 2));
            c.LevelOn = ini.ReadInteger(section, "Level on", 16);
            c.RunOn = ini.ReadInteger(section, "Run on", 5000);
            c.RecordingGain = ini.ReadInteger(section, "Recording gain", 0);
            c.PlayGain = ini.ReadInteger(section, "Play gain", 0);
            c.DtrmVoltage = ini.ReadInteger(section, "Dtrm Voltage", 26);
            c.Agc = ini.ReadBool(section, "AGC", false);
            for (int d = 1; d <= 7; ++d) {
                TScheduleDay& day = c.Schedule[static_cast<size_t>(d)];
                const QString n = QString::number(d);
                // Day d uses the keys "d", "dstart", "dstop" and "dFullTime". A missing start is
                // 9/24 of a day (09:00) and a missing stop is 17/24 (17:00).
                day.En = ini.ReadBool(section, n, true);
                day.Start = ReadLegacyTime(ini, section, n + "start", 9.0 / 24.0);
                day.Stop = ReadLegacyTime(ini, section, n + "stop", 17.0 / 24.0);
                day.FullTime = ini.ReadBool(section, n + "FullTime", true);
            }
            table_->Append();
            table_->FieldByName("Channel").SetAsInteger(i);
            ChannelToRecord(c, *table_);
            table_->Post();
            appended = true;
        }
        // The section is erased whether or not a record was appended, so its values are read at
        // most once.
        ini.EraseSection(section);
    }
    ini.EndUpdate();
    // The table is saved only when a record was added. Erasing sections alone needs no table save.
    if (appended) table_->SaveChanges();
}

// Each channel takes its table record when one exists. Otherwise it gets the defaults, which are
// appended as a new record when the table is usable and stay in memory only when it is not.
void TConfigStore::LoadChannels() {
    bool appended = false;
    for (int i = 0; i < channels_.Count(); ++i) {
        Tchannel& c = channels_[i];
        if (LocateChannel(i)) {
            RecordToChannel(*table_, c);
            continue;
        }
        SetChannelDefaults(c, i);
        if (!TableUsable()) continue;
        table_->Append();
        table_->FieldByName("Channel").SetAsInteger(i);
        ChannelToRecord(c, *table_);
        table_->Post();
        appended = true;
    }
    if (appended) table_->SaveChanges();
}

// ---------------------------------------------------------------------------------------------
// Settings

void TConfigStore::ApplyCompressionTag(int tag) {
    // The tag is kept even when the item lookup fails, so it is written back unchanged by Commit.
    settings_.CompressionTag = tag;
    const int item = TLiveSettings::ItemOfCompressionTag(tag);
    if (item >= 0) settings_.cbxCompression = item;  // an unknown tag leaves the item as it was
}

// With writeMissing false (ReadSettings), missing() is always false and nothing is written: absent
// keys just read as their defaults.
void TConfigStore::ReadIntoSettings(bool writeMissing) {
    TIniFile& ini = globals_.SettingsIni;
    auto missing = [&](const char* section, const char* key) {
        return writeMissing && !ini.ValueExists(section, key);
    };
    for (const BoolKey& k : kBoolKeys) {
        if (missing(k.Section, k.Key)) ini.WriteBool(k.Section, k.Key, k.Default);
        settings_.*k.Member = ini.ReadBool(k.Section, k.Key, k.Default);
    }
    for (const IntKey& k : kIntKeys) {
        if (missing(k.Section, k.Key)) ini.WriteInteger(k.Section, k.Key, k.Default);
        settings_.*k.Member = std::clamp(ini.ReadInteger(k.Section, k.Key, k.Default), k.Min, k.Max);
    }
    for (const StringKey& k : kStringKeys) {
        if (missing(k.Section, k.Key)) ini.WriteString(k.Section, k.Key, k.Default);
        settings_.*k.Member = ini.ReadString(k.Section, k.Key, k.Default);
    }
    // With trimming off, the digits are cleared in memory while the stored TrimDigits value is
    // left as it is.
    if (!settings_.cbxTrimDigits) settings_.edtTrimDigits.clear();

    // The recordings and backup folders: written and created when their keys are missing; a
    // stored folder that has gone is made again, so that recording can go on.
    if (missing("General", "SaveFolder")) ini.WriteString("General", "SaveFolder", DefaultSaveFolder());
    settings_.edtFolder = StoredSaveFolder();
    if (missing("Backup", "backupFolder"))
        ini.WriteString("Backup", "backupFolder", DefaultBackupFolder());
    settings_.edtbackupFolder =
        WithSlash(ini.ReadString("Backup", "backupFolder", DefaultBackupFolder()));
    if (writeMissing) {
        TPelmGlobals::MakePrivateDir(settings_.edtFolder);
        TPelmGlobals::MakePrivateDir(settings_.edtbackupFolder);
    }

    if (missing("Backup", "BackupDevice")) ini.WriteInteger("Backup", "BackupDevice", 0);
    // A negative stored device reads as 0.
    settings_.cbxDrive1 = std::max(0, ini.ReadInteger("Backup", "BackupDevice", 0));

    // The capacity: the free space of the recordings volume less 100 MB when missing. A stored
    // value is taken as it is (only a negative one becomes 0), so that a fuller disk never
    // lowers it behind the user's back.
    if (missing("General", "StorageCapacity")) {
        const qint64 free = TVolumeSpace::Instance().FreeBytes(settings_.edtFolder);
        // A readable volume gets its current maximum, so 5 GB free gives 5020. An unreadable one
        // gets 1000.
        const int capacity = free < 0 ? kUnknownCapacity : CapacityMaximum(settings_.edtFolder);
        ini.WriteInteger("General", "StorageCapacity", capacity);
    }
    // With writeMissing the key was just written above, so the fallback is used only on a plain
    // read. An absent key then shows the volume's current maximum.
    const int fallback = writeMissing ? kUnknownCapacity : CapacityMaximum(settings_.edtFolder);
    settings_.speMainStorageCap = std::max(0, ini.ReadInteger("General", "StorageCapacity", fallback));

    // Start-up registration is attempted only when the key is first written. Later reads just take
    // the stored flag.
    if (missing("General", "StartUp")) {
        ini.WriteBool("General", "StartUp", true);
        RegisterStartup(true);
    }
    settings_.cbxStartup = ini.ReadBool("General", "StartUp", true);
}

void TConfigStore::ReadSettings() { ReadIntoSettings(false); }

// Success and failure are both logged, with the error text appended on failure. The caller gets no
// result, and the stored StartUp flag is written whatever the outcome.
void TConfigStore::RegisterStartup(bool on) {
    QString error;
    TStartupRegistration& reg = TStartupRegistration::Instance();
    if (on) {
        if (reg.Register(&error))
            LogGeneral(SettingsTexts::kProgramOnStartup);
        else
            LogGeneral(SettingsTexts::kStartupNotRegistered + error);
    } else {
        if (reg.Unregister(&error))
            LogGeneral(SettingsTexts::kProgramRemovedFromStartup);
        else
            LogGeneral(SettingsTexts::kStartupNotRemoved + error);
    }
}

// ---------------------------------------------------------------------------------------------
// Passwords

QString TConfigStore::Decipher(const QString& cipherText, const char* unreadableText) const {
    // A cipher failure is logged under the given caption and rethrown, so each caller chooses
    // between resetting the store (LoadPassword) and an empty password (Revert).
    try {
        return crypt1.DecryptText(cipherText);
    } catch (const ECipherError& e) {
        LogGeneral(unreadableText + QString::fromUtf8(e.what()));
        throw;
    }
}

void TConfigStore::LoadPassword(const char* flagKey, const char* cipherKey, QString& password,
                                bool& checkBox, const char* unreadableText) {
    TIniFile& reg = globals_.SettingsRegistry;
    // Both outputs are cleared first, so every early return leaves the password empty and its box
    // off.
    password.clear();
    checkBox = false;
    // On a first start, an encrypted empty password and a false flag are stored for this pair of
    // keys.
    if (!reg.ValueExists("General", flagKey)) {
        reg.WriteString("General", cipherKey, crypt1.EncryptText(QString()));
        reg.WriteBool("General", flagKey, false);
        return;
    }
    if (!reg.ReadBool("General", flagKey, false)) return;
    try {
        password = Decipher(reg.ReadString("General", cipherKey, QString()), unreadableText);
        checkBox = true;
    } catch (const ECipherError&) {
        // A password nobody can type any more would lock the user out: it is off from now on.
        reg.WriteString("General", cipherKey, crypt1.EncryptText(QString()));
        reg.WriteBool("General", flagKey, false);
    }
}

void TConfigStore::LoadPasswords() {
    // Both passwords' writes are batched into one update of the registry file.
    globals_.SettingsRegistry.BeginUpdate();
    LoadPassword("delato", "feroto", AdminPassword, settings_.cbxAdminPass,
                 SettingsTexts::kAdminPasswordUnreadable);
    LoadPassword("zilota", "adida", AccessPassword, settings_.cbxAccessPass,
                 SettingsTexts::kAccessPasswordUnreadable);
    globals_.SettingsRegistry.EndUpdate();
}

void TConfigStore::ReadPasswordFlags() {
    settings_.cbxAdminPass = globals_.SettingsRegistry.ReadBool("General", "delato", false);
    settings_.cbxAccessPass = globals_.SettingsRegistry.ReadBool("General", "zilota", false);
}

// ---------------------------------------------------------------------------------------------
// Load, show, commit, revert

QPoint TConfigStore::DialogPosition() const {
    // When the keys are absent the position defaults to (437, 231).
    const TIniFile& ini = globals_.SettingsIni;
    return QPoint(ini.ReadInteger("General", "ConfigLeft", 437),
                  ini.ReadInteger("General", "ConfigTop", 231));
}

void TConfigStore::SaveDialogPosition(const QPoint& topLeft) {
    TIniFile& ini = globals_.SettingsIni;
    ini.BeginUpdate();
    ini.WriteInteger("General", "ConfigTop", topLeft.y());
    ini.WriteInteger("General", "ConfigLeft", topLeft.x());
    ini.EndUpdate();
}

void TConfigStore::Load() {
    // The key must exist before LoadPasswords deciphers anything, so this runs first.
    crypt1.GenerateBuiltInKey();
    // The import comes before LoadChannels so that LoadChannels finds the imported records and
    // reads them into the channels.
    ImportLegacyChannelSections();
    LoadChannels();
    TIniFile& ini = globals_.SettingsIni;
    ini.BeginUpdate();
    // Compression is kept out of ReadIntoSettings, so PrepareShow and ReadSettings never reread
    // it. Only Load and Revert apply the stored tag.
    if (!ini.ValueExists("General", "Compression")) ini.WriteInteger("General", "Compression", 6);
    ApplyCompressionTag(ini.ReadInteger("General", "Compression", 6));
    ReadIntoSettings(true);
    ini.EndUpdate();
    LoadPasswords();
}

void TConfigStore::PrepareShow() {
    for (int i = 0; i < channels_.Count(); ++i) {
        Tchannel& c = channels_[i];
        // The page edits these working copies, and the values in force change only when Commit
        // copies them back.
        c.OperationEdit = c.Operation;
        c.ScheduleEdit = c.Schedule;
    }
    ReadSettings();
    ReadPasswordFlags();
}

bool TConfigStore::Commit(QString* error) {
    // 1. Channels.
    for (int i = 0; i < channels_.Count(); ++i) {
        Tchannel& c = channels_[i];
        c.Operation = c.OperationEdit;
        c.Schedule = c.ScheduleEdit;
        if (!TableUsable()) continue;
        // Found by its channel number, so that a table whose records are out of order never
        // gets one channel's settings written into another's record.
        if (LocateChannel(i)) {
            table_->Edit();
        } else {
            table_->Append();
            table_->FieldByName("Channel").SetAsInteger(i);
        }
        ChannelToRecord(c, *table_);
        table_->Post();
    }
    if (TableUsable()) table_->SaveChanges();

    TIniFile& ini = globals_.SettingsIni;
    TLiveSettings& s = settings_;
    ini.BeginUpdate();
    // 2-3. Compression, calls recorded, capacity, folder.
    ApplyCompressionTag(TLiveSettings::CompressionTagOf(s.cbxCompression));
    ini.WriteInteger("General", "Compression", s.CompressionTag);

    // 5. An emptied key field keeps the stored key (and shows it again).
    s.edtStart = s.edtStart.trimmed();
    s.edtStop = s.edtStop.trimmed();
    // A field left blank falls back to the stored value, or to "*1" and "*2" when those keys are
    // absent.
    if (s.edtStart.isEmpty()) s.edtStart = ini.ReadString("General", "onDemStart", "*1");
    if (s.edtStop.isEmpty()) s.edtStop = ini.ReadString("General", "onDemStop", "*2");
    // 6. Start-up registration follows the box.
    const bool stored = ini.ReadBool("General", "StartUp", true);
    if (s.cbxStartup && !stored) RegisterStartup(true);
    if (!s.cbxStartup && stored) RegisterStartup(false);
    ini.WriteBool("General", "StartUp", s.cbxStartup);
    // 7. Trimming.
    if (!s.cbxTrimDigits) s.edtTrimDigits.clear();

    for (const BoolKey& k : kBoolKeys) ini.WriteBool(k.Section, k.Key, s.*k.Member);
    for (const IntKey& k : kIntKeys) ini.WriteInteger(k.Section, k.Key, s.*k.Member);
    for (const StringKey& k : kStringKeys) ini.WriteString(k.Section, k.Key, s.*k.Member);
    // A negative capacity is written as 0.
    ini.WriteInteger("General", "StorageCapacity", std::max(0, s.speMainStorageCap));
    s.edtFolder = WithSlash(s.edtFolder);
    ini.WriteString("General", "SaveFolder", s.edtFolder);
    s.edtbackupFolder = WithSlash(s.edtbackupFolder);
    ini.WriteString("Backup", "backupFolder", s.edtbackupFolder);
    ini.WriteInteger("Backup", "BackupDevice", s.cbxDrive1);
    // The settings file's result is kept so the registry is still written even if this update
    // failed.
    bool ok = ini.EndUpdate();
    QString iniError = ini.LastError();

    // 4. Passwords.
    TIniFile& reg = globals_.SettingsRegistry;
    reg.BeginUpdate();
    // With a box off, an encrypted empty password is stored, so a disabled password is not kept.
    reg.WriteString("General", "feroto", crypt1.EncryptText(s.cbxAdminPass ? AdminPassword : QString()));
    reg.WriteBool("General", "delato", s.cbxAdminPass);
    reg.WriteString("General", "adida", crypt1.EncryptText(s.cbxAccessPass ? AccessPassword : QString()));
    reg.WriteBool("General", "zilota", s.cbxAccessPass);
    if (!reg.EndUpdate()) {
        // When both updates fail, the settings file's error is the one reported. The registry's
        // error is reported only when the settings file succeeded.
        if (ok) iniError = reg.LastError();
        ok = false;
    }
    if (!ok && error) *error = iniError;
    return ok;
}

void TConfigStore::Revert() {
    for (int i = 0; i < channels_.Count(); ++i)
        if (LocateChannel(i)) RecordToChannel(*table_, channels_[i]);
    TIniFile& ini = globals_.SettingsIni;
    // The compression is restored from the stored tag, 6 when the key is absent.
    ApplyCompressionTag(ini.ReadInteger("General", "Compression", 6));
    const TIniFile& reg = globals_.SettingsRegistry;
    // Unlike LoadPassword, an unreadable password here becomes empty without the store being
    // reset. Both passwords are deciphered whatever their flags say.
    auto stored = [&](const char* key, const char* unreadable) {
        try {
            return Decipher(reg.ReadString("General", key, QString()), unreadable);
        } catch (const ECipherError&) {
            return QString();
        }
    };
    AdminPassword = stored("feroto", SettingsTexts::kAdminPasswordUnreadable);
    AccessPassword = stored("adida", SettingsTexts::kAccessPasswordUnreadable);
    ReadSettings();
    ReadPasswordFlags();
}
