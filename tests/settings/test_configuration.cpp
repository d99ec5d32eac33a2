// The configuration: first start, legacy import, the channels' OK/Cancel/close, the general
// settings, the captions, the mail addresses, the storage page and start-up registration.
#include <QAccessible>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include "AlarmsTexts.h"
#include "SettingsFixture.h"
#include "SettingsTexts.h"
#include "TFullDisk.h"
#include "TLedImage.h"
#include "TPieChart.h"
#include "TSpinEdit.h"

namespace {

// Adds to the settings fixture two readers that fetch a channel's record straight from the table
// file, so a test can set what was stored against what is live in the channels.
class ConfigurationTest : public SettingsFixture {
protected:
    // The channel record of a channel number, as stored in the table file.
    QString StoredTag(int channel) {
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void; a failed locate is recorded and the read still goes on.
        EXPECT_TRUE(table->Locate("Channel", TVolgaValue(channel)));
        // The field comes back as a std::string and is turned into a QString, so it compares
        // directly with the channels' tags.
        return QString::fromStdString(table->FieldByName("Tag").AsString());
    }
    int StoredInt(int channel, const char* field) {
        EXPECT_TRUE(table->Locate("Channel", TVolgaValue(channel)));
        // The integers compared here, such as RunOn values of 2000 or 4500, fit in an int.
        return static_cast<int>(table->FieldByName(field).AsInteger());
    }
};

// Every key of the configuration, section by section.
const std::vector<std::pair<QString, QStringList>> kAllKeys = {
    {"General",
     {"Compression", "selectiveRec", "SaveFolder", "StorageCapacity", "onDemStart", "onDemStop",
      "StartUp", "PostByDate", "saveCallerName", "cbxTrimDigits", "TrimDigits", "InFilter",
      "InFilterDuration", "outFilter", "outFilterDuration", "Export Format"}},
    {"Alarms",
     {"Hardware failure", "HDD full", "Call overtime", "Call overtime value", "Software error",
      "Thread failure", "AudioEnable", "spnAlarmDuration", "smtpServerEnable", "smtpServer",
      "smtpServerUserID", "Recipient1", "Recipient2", "Recipient3"}},
    {"External tool", {"caption", "comLine", "Executable", "ToolEnable"}},
    {"Channels",
     {"Line source", "Voice threshold", "Hang-up time", "Programs that make calls",
      "Programs never recorded"}},
    {"Backup",
     {"RecycleHdd", "backupCapacity", "backupFolder", "BackupDevice", "backupDB",
      "backupDBperiod"}},
};

}  // namespace

// Starts with no configuration file, so creating the dialog alone must write every key, make both
// default folders and register the program for start-up.
TEST_F(ConfigurationTest, FirstStartWritesEveryKeyCreatesFoldersAndRegisters) {
    TStartupRegistration::Install(nullptr);  // the real autostart entry, in the test's folders
    // 5000 MB plus 12345 bytes: the odd bytes are dropped as a partial megabyte, and 5000 less the
    // 100 MB reserve gives the 4900 checked below.
    volume.Free = 5000LL * 1048576 + 12345;
    // The file must not exist yet, or the first-start path would not be taken.
    ASSERT_FALSE(QFileInfo::exists(IniPath()));
    TfmConfig& dlg = CreateConfig();

    TIniFile ini(IniPath());  // what is on disk
    // Each missing key is reported with its section/key path, so one run lists every gap rather
    // than only the first.
    for (const auto& [section, keys] : kAllKeys)
        for (const QString& key : keys)
            EXPECT_TRUE(ini.ValueExists(section, key)) << (section + "/" + key).toStdString();
    const QString data = globals->AppDataDir;
    // Both default folders lie under the application data folder and are stored with a trailing
    // slash.
    EXPECT_EQ(ini.ReadString("General", "SaveFolder", ""), data + "/wav/");
    EXPECT_EQ(ini.ReadString("Backup", "backupFolder", ""), data + "/backup/");
    // The folders are created on disk, not only named in the file.
    EXPECT_TRUE(QFileInfo(data + "/wav").isDir());
    EXPECT_TRUE(QFileInfo(data + "/backup").isDir());
    EXPECT_EQ(ini.ReadInteger("General", "StorageCapacity", -1), 4900);  // free less 100 MB
    // The last volume asked about is the save folder, so the capacity was measured where the
    // recordings go.
    EXPECT_EQ(volume.Asked.last(), data + "/wav/");
    EXPECT_EQ(ini.ReadInteger("General", "Compression", 0), 6);
    EXPECT_EQ(ini.ReadString("General", "outFilterDuration", ""), "2");
    EXPECT_EQ(ini.ReadString("General", "onDemStart", ""), "*1");

    // Start-up: the autostart entry runs this program with STARTUP.
    QFile entry(TStartupRegistration::EntryFileName());
    EXPECT_EQ(entry.fileName(), home.Root() + "/config/autostart/Pelmorant.desktop");
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    // The newlines on both sides make sure the Exec line is matched as a whole line, with the
    // quoted program path and STARTUP as its only argument.
    EXPECT_TRUE(
        text.contains("\nExec=\"" + QCoreApplication::applicationFilePath() + "\" STARTUP\n"))
        << text.toStdString();
    // The registration is also written to the log.
    EXPECT_TRUE(Logged(SettingsTexts::kProgramOnStartup));

    // Passwords off, each stored as the 12-character cipher text of the empty text.
    TIniFile reg(RegistryPath());
    // Both flags are stored as the text "0", which reads as false.
    EXPECT_EQ(reg.ReadString("General", "delato", ""), "0");
    EXPECT_EQ(reg.ReadString("General", "zilota", ""), "0");
    // Only the length is checked here; the next key is compared with the store's own encryption of
    // the empty text, so the cipher is only ever compared with itself.
    EXPECT_EQ(reg.ReadString("General", "feroto", "").size(), 12);
    EXPECT_EQ(reg.ReadString("General", "adida", ""), dlg.Store().crypt1.EncryptText(""));

    // The live values are the stored ones, and the controls show them.
    EXPECT_EQ(settings.cbxRecordCalls, 2);
    // The stored value is the index 2, and the box shows the item at that index.
    EXPECT_EQ(dlg.cbxRecordCalls->currentText(), "All");
    EXPECT_EQ(settings.spnOutboundTime, 2);
    EXPECT_EQ(dlg.spnOutboundTime->value(), 2);
    EXPECT_EQ(settings.spnInboundTime, 10);
    EXPECT_EQ(settings.edtFolder, data + "/wav/");
    // The live capacity is the 4900 just stored, not a fresh reading of the volume.
    EXPECT_EQ(settings.speMainStorageCap, 4900);
    EXPECT_TRUE(settings.cbxStartup);
    EXPECT_EQ(settings.CompressionTag, 6);
    EXPECT_EQ(settings.spnCallOvertime, 180);
    EXPECT_FALSE(settings.cbxAdminPass);

    // One record per channel with the defaults.
    EXPECT_EQ(table->RecordCount(), 2);
    EXPECT_EQ(StoredTag(1), "#1");
    // 2000 is the default RunOn, the same value Cancel brings back in the channel tests.
    EXPECT_EQ(StoredInt(1, "RunOn"), 2000);
    EXPECT_TRUE((*channels)[0].Operation);
    EXPECT_EQ((*channels)[1].Tag, "#1");
    // Every day of the schedule starts as a whole day.
    EXPECT_TRUE((*channels)[0].Schedule[3].FullTime);

    // A second start neither registers again nor rewrites what is there.
    startup.Registered = 0;
    TStartupRegistration::Install(&startup);
    Restart();
    EXPECT_EQ(startup.Registered, 0);
    // Still two records: the existing ones are read, none added.
    EXPECT_EQ(table->RecordCount(), 2);
    // The stored 4900 is read back rather than recomputed from the free space.
    EXPECT_EQ(settings.speMainStorageCap, 4900);
}

// The values are written before the stores open, so this start finds an existing configuration and
// reads it.
TEST_F(ConfigurationTest, StoredValuesAreReadAndHeldToTheirRanges) {
    {
        TIniFile ini(IniPath());
        ini.WriteString("General", "selectiveRec", "1");
        ini.WriteString("General", "InFilterDuration", "500");  // above 100
        ini.WriteString("Alarms", "Call overtime", "7");        // any non-zero is true
        ini.WriteString("Alarms", "smtpServer", "mail.example");
        ini.WriteString("External tool", "Executable", "/opt/tools/viewer");
        ini.WriteString("General", "StartUp", "0");
        ini.WriteString("General", "cbxTrimDigits", "1");
        ini.WriteString("General", "TrimDigits", "00");
    }
    // The stores are opened again so they read the file as just written.
    OpenStores();
    TfmConfig& dlg = CreateConfig();
    EXPECT_EQ(startup.Registered, 0);  // StartUp present: only the box follows it
    EXPECT_FALSE(dlg.cbxStartup->isChecked());
    // selectiveRec is the record-calls box's index, here 1.
    EXPECT_EQ(settings.cbxRecordCalls, 1);
    // 500 is brought down to the field's maximum of 100.
    EXPECT_EQ(settings.spnInboundTime, 100);
    EXPECT_TRUE(settings.chkCalloverAl);
    EXPECT_EQ(settings.edtServerName, "mail.example");
    EXPECT_EQ(settings.ToolExecutable, "/opt/tools/viewer");
    // The label shows only the file name of the stored executable path.
    EXPECT_EQ(dlg.stxExe->text(), "viewer");
    EXPECT_EQ(settings.edtTrimDigits, "00");
    // Trimming on in the file makes the digits field editable.
    EXPECT_TRUE(dlg.edtTrimDigits->isEnabled());
}

TEST_F(ConfigurationTest, LegacyChannelSectionsAreImportedOnceAndErased) {
    {
        TIniFile ini(IniPath());
        // Legacy channel keys: day numbers stand alone, a day's times and whole-day flag take the
        // day number as prefix, and line settings use spaced names such as "Run on".
        ini.WriteString("Channel 0", "Operation", "1");
        ini.WriteString("Channel 0", "Trigger", "2");
        ini.WriteString("Channel 0", "2", "0");  // Monday off
        ini.WriteString("Channel 0", "3start", "08:30:00");
        ini.WriteString("Channel 0", "3FullTime", "0");
        ini.WriteString("channel 1", "Level on", "20");
        ini.WriteString("channel 1", "Run on", "3000");
        ini.WriteString("channel 1", "AGC", "1");
    }
    // Removing the table file leaves no records, which is when the legacy sections are read (the
    // next test shows they are not read otherwise).
    QFile::remove(globals->AppDataDir + "/Channels.d");
    OpenStores();
    CreateConfig();

    // Both sections became one record each.
    ASSERT_EQ(table->RecordCount(), 2);
    const Tchannel& c0 = (*channels)[0];
    EXPECT_TRUE(c0.Operation);
    EXPECT_EQ(c0.Trigger, 2);
    EXPECT_EQ(c0.LevelOn, 16);  // missing keys take the legacy defaults
    EXPECT_EQ(c0.RunOn, 5000);
    EXPECT_EQ(c0.Tag, "#0");
    EXPECT_FALSE(c0.Schedule[2].En);
    EXPECT_FALSE(c0.Schedule[3].FullTime);
    EXPECT_EQ(FromDateTime(c0.Schedule[3].Start).time(), QTime(8, 30));
    // Day 3's stop was not given, so the legacy default of 17:00 applies.
    EXPECT_EQ(FromDateTime(c0.Schedule[3].Stop).time(), QTime(17, 0));
    const Tchannel& c1 = (*channels)[1];
    EXPECT_FALSE(c1.Operation);  // the legacy default
    EXPECT_EQ(c1.LevelOn, 20);
    EXPECT_EQ(c1.RunOn, 3000);
    // "1" read as true.
    EXPECT_TRUE(c1.Agc);

    TIniFile ini(IniPath());
    EXPECT_FALSE(ini.SectionExists("channel 0"));
    EXPECT_FALSE(ini.SectionExists("channel 1"));
    // The table holds them from now on.
    Restart();
    EXPECT_EQ(table->RecordCount(), 2);
    // The values survive a restart with the sections gone, so they now come from the table.
    EXPECT_EQ((*channels)[1].RunOn, 3000);
    EXPECT_EQ((*channels)[0].Trigger, 2);
}

// The table already holds both channels when the section appears, so it must be erased without
// being read.
TEST_F(ConfigurationTest, LegacySectionsNeverDuplicateRecordsTheTableHas) {
    CreateConfig();
    TIniFile(IniPath()).WriteString("Channel 0", "Run on", "9000");
    Restart();
    EXPECT_EQ(table->RecordCount(), 2);
    // 2000 is the table's value; the section's 9000 is ignored.
    EXPECT_EQ((*channels)[0].RunOn, 2000);
    // Erased although nothing was taken from it.
    EXPECT_FALSE(TIniFile(IniPath()).SectionExists("channel 0"));
}

TEST_F(ConfigurationTest, ChannelSettingsOkCancelAndTitleBarClose) {
    TfmConfig& dlg = CreateConfig();
    // Each show opens a fresh editing session from the values in force.
    Show();
    dlg.lbxChannels->setCurrentRow(1);
    dlg.edtTag->setText("Front desk");
    // Choosing voice makes the channel's Trigger 0.
    dlg.rbVox->click();
    dlg.spnLevelOn->setValue(20);
    // Stop only changes the working copy of the operation.
    dlg.btnStop->click();
    Tchannel& c1 = (*channels)[1];
    // Line settings are live at once; the operation only at OK.
    EXPECT_EQ(c1.Tag, "Front desk");
    EXPECT_EQ(c1.Trigger, 0);
    EXPECT_EQ(c1.LevelOn, 20);
    EXPECT_TRUE(c1.Operation);
    EXPECT_FALSE(dlg.btnStop->isEnabled());
    // The LED shows 0 while Operation is still true, so it follows the edit rather than the value
    // in force.
    EXPECT_EQ(dlg.Led1->Tag(), 0);

    // Cancel: everything back from the table.
    dlg.btnCancel->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(c1.Tag, "#1");
    EXPECT_EQ(c1.Trigger, 1);
    // 16 is the stored level, the edit of 20 is dropped.
    EXPECT_EQ(c1.LevelOn, 16);
    EXPECT_TRUE(c1.Operation);

    // Start then Cancel leaves the operation as it was.
    c1.Operation = false;
    Show();
    EXPECT_EQ(dlg.lbxChannels->currentRow(), 1);  // the last channel selected
    dlg.btnStart->click();
    EXPECT_TRUE(c1.OperationEdit);
    dlg.btnCancel->click();
    EXPECT_TRUE(c1.Operation);  // reverted to the stored value, not the edit

    // OK stores the edits.
    Show();
    dlg.lbxChannels->setCurrentRow(1);
    dlg.edtTag->setText("Front desk");
    dlg.spnRunOn->setValue(4500);
    dlg.btnStop->click();
    // OK writes the tag, the run-on time and the operation into channel 1's record.
    dlg.btnOk->click();
    EXPECT_FALSE(c1.Operation);
    EXPECT_EQ(StoredTag(1), "Front desk");
    EXPECT_EQ(StoredInt(1, "RunOn"), 4500);
    // Channel 0's record keeps its default tag.
    EXPECT_EQ(StoredTag(0), "#0");

    // The title-bar close runs neither: the edit stays in force, the table keeps the old value.
    Show();
    dlg.lbxChannels->setCurrentRow(1);
    dlg.edtTag->setText("Back office");
    dlg.close();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(c1.Tag, "Back office");
    EXPECT_EQ(StoredTag(1), "Front desk");

    // After a restart the stored values are in force.
    TfmConfig& again = Restart();
    EXPECT_EQ((*channels)[1].Tag, "Front desk");
    // The stopped operation was stored, so it is in force after the restart.
    EXPECT_FALSE((*channels)[1].Operation);
    EXPECT_EQ((*channels)[1].RunOn, 4500);
    again.show();
    again.lbxChannels->setCurrentRow(1);
    // The buttons follow the stored operation: off, so Start is offered and Stop is not.
    EXPECT_TRUE(again.btnStart->isEnabled());
    EXPECT_FALSE(again.btnStop->isEnabled());
}

TEST_F(ConfigurationTest, ChannelRecordsOutOfOrderKeepTheirOwnSettings) {
    CreateConfig();
    // Channel 0's record is lost: it is made again, after channel 1's.
    ASSERT_TRUE(table->Locate("Channel", TVolgaValue(0)));
    // Delete and SaveChanges together put the loss on disk before the restart.
    table->Delete();
    table->SaveChanges();
    // The restart makes channel 0's record again, now after channel 1's in the table.
    TfmConfig& dlg = Restart();
    Show();
    dlg.lbxChannels->setCurrentRow(0);
    dlg.edtTag->setText("zero");
    dlg.lbxChannels->setCurrentRow(1);
    dlg.edtTag->setText("one");
    // OK must find each channel's record by its Channel field; a write by position would put each
    // tag into the other channel's record.
    dlg.btnOk->click();
    Restart();
    EXPECT_EQ((*channels)[0].Tag, "zero");
    EXPECT_EQ((*channels)[1].Tag, "one");
}

TEST_F(ConfigurationTest, ChannelTagIsCutTo24AndStoredWith20) {
    TfmConfig& dlg = CreateConfig();
    Show();
    const QString typed = "ABCDEFGHIJKLMNOPQRSTUVWXY";  // 25 characters
    dlg.edtTag->clear();
    // Keys are typed one by one so the edit's own limit cuts the text at 24 characters.
    QTest::keyClicks(dlg.edtTag, typed);
    EXPECT_EQ(dlg.edtTag->text(), typed.left(24));
    // The live tag holds all 24.
    EXPECT_EQ((*channels)[0].Tag, typed.left(24));
    dlg.btnOk->click();
    // Storing keeps only the first 20, and that is what a restart shows.
    EXPECT_EQ(StoredTag(0), typed.left(20));
    Restart();
    EXPECT_EQ((*channels)[0].Tag, typed.left(20));
}

TEST_F(ConfigurationTest, CompressionIsLiveCancelRestoresOkStores) {
    TfmConfig& dlg = CreateConfig();
    Show();
    dlg.cbxCompression->setCurrentIndex(3);  // GSM
    // Both the tag of the item and its index change at once.
    EXPECT_EQ(settings.CompressionTag, 49);
    EXPECT_EQ(settings.cbxCompression, 3);
    dlg.btnCancel->click();
    EXPECT_EQ(settings.CompressionTag, 6);
    EXPECT_EQ(settings.cbxCompression, 0);

    // The title-bar close keeps the choice in force until the program ends.
    Show();
    // Cancel restored index 0, and the next show starts from it.
    EXPECT_EQ(dlg.cbxCompression->currentIndex(), 0);
    dlg.cbxCompression->setCurrentIndex(2);
    dlg.close();
    Show();
    // The closed dialog left index 2 in force, so the next show selects it again, with tag 17.
    EXPECT_EQ(dlg.cbxCompression->currentText(), "IMA ADPCM");
    EXPECT_EQ(settings.CompressionTag, 17);
    dlg.cbxCompression->setCurrentIndex(4);
    dlg.btnOk->click();
    // Index 4 is stored as its tag, 85.
    EXPECT_EQ(TIniFile(IniPath()).ReadInteger("General", "Compression", 0), 85);
    Restart();
    EXPECT_EQ(settings.CompressionTag, 85);
    EXPECT_EQ(settings.cbxCompression, 4);
}

TEST_F(ConfigurationTest, UnknownCompressionTagStaysUntilOk) {
    // 99 is a tag none of the items carries.
    TIniFile(IniPath()).WriteString("General", "Compression", "99");
    OpenStores();
    TfmConfig& dlg = CreateConfig();
    EXPECT_EQ(settings.CompressionTag, 99);
    Show();
    EXPECT_EQ(dlg.cbxCompression->currentIndex(), 0);  // the selection as it was
    EXPECT_EQ(settings.CompressionTag, 99);
    dlg.btnOk->click();
    // OK stores the tag of the selected item, so 99 is replaced by item 0's 6.
    EXPECT_EQ(settings.CompressionTag, 6);
    EXPECT_EQ(TIniFile(IniPath()).ReadInteger("General", "Compression", 0), 6);
}

TEST_F(ConfigurationTest, OtherSettingsCommitRevertAndTitleBarClose) {
    TfmConfig& dlg = CreateConfig();
    Show();
    dlg.cbxPostByDate->click();  // off
    dlg.spnCallOvertime->setValue(42);
    dlg.edtRecipient2->setText("ops@example.org");
    dlg.cbxRecordCalls->setCurrentIndex(0);
    // Leaving recycling switches to backup mode and makes the backup capacity editable.
    dlg.chkRecycleHdd->click();  // backup mode
    EXPECT_TRUE(dlg.speBackupCap->isEnabled());
    EXPECT_FALSE(settings.cbxPostByDate);  // in force at once
    dlg.btnCancel->click();
    EXPECT_TRUE(settings.cbxPostByDate);
    EXPECT_EQ(settings.spnCallOvertime, 180);
    EXPECT_TRUE(settings.edtRecipient2.isEmpty());
    // The record-calls index is back at 2.
    EXPECT_EQ(settings.cbxRecordCalls, 2);

    // Closed by the title bar: in force until the next show reads the store again.
    Show();
    dlg.cbxPostByDate->click();
    dlg.close();
    // The closed dialog leaves the edit in force.
    EXPECT_FALSE(settings.cbxPostByDate);
    Show();
    // The next show reads the store again, and the box follows.
    EXPECT_TRUE(settings.cbxPostByDate);
    EXPECT_TRUE(dlg.cbxPostByDate->isChecked());

    // OK writes them.
    dlg.spnCallOvertime->setValue(42);
    dlg.edtRecipient2->setText("ops@example.org");
    dlg.cbxRecordCalls->setCurrentIndex(0);
    // The button with id 3 in the format group is stored as the integer 3.
    dlg.rdExportFormatItems->button(3)->click();
    // Checks trimming so the digits field can be typed into.
    dlg.cbxTrimDigits->click();
    dlg.edtTrimDigits->setText("9");
    dlg.cbxLineSource->setCurrentIndex(2);
    dlg.edtCallPrograms->setText("Linphone, Zoom");
    dlg.spnVoiceThreshold->setValue(-35);
    dlg.spnHangUpTime->setValue(8);
    dlg.btnOk->click();
    TIniFile ini(IniPath());
    // Every value is read from the file on disk after OK.
    EXPECT_EQ(ini.ReadInteger("Channels", "Line source", -1), 2);
    EXPECT_EQ(ini.ReadString("Channels", "Programs that make calls", ""), "Linphone, Zoom");
    EXPECT_EQ(ini.ReadInteger("Channels", "Voice threshold", 0), -35);
    EXPECT_EQ(ini.ReadInteger("Channels", "Hang-up time", 0), 8);
    EXPECT_EQ(ini.ReadInteger("Alarms", "Call overtime value", 0), 42);
    EXPECT_EQ(ini.ReadString("Alarms", "Recipient2", ""), "ops@example.org");
    EXPECT_EQ(ini.ReadInteger("General", "selectiveRec", -1), 0);
    EXPECT_EQ(ini.ReadInteger("General", "Export Format", -1), 3);
    EXPECT_EQ(ini.ReadString("General", "TrimDigits", ""), "9");

    // Unchecking trimming clears and disables the digits, and stores "".
    Show();
    // Trimming was stored on at the previous OK, so this click turns it off.
    dlg.cbxTrimDigits->click();
    EXPECT_FALSE(dlg.edtTrimDigits->isEnabled());
    EXPECT_TRUE(dlg.edtTrimDigits->text().isEmpty());
    dlg.btnOk->click();
    EXPECT_EQ(TIniFile(IniPath()).ReadString("General", "TrimDigits", "x"), "");
}

TEST_F(ConfigurationTest, EnabledStatesFollowTheirCheckBoxes) {
    TfmConfig& dlg = CreateConfig();
    Show();
    EXPECT_FALSE(dlg.edtToolCaption->isEnabled());
    // Switching the tool on makes its executable picker usable.
    dlg.cbExtTool->click();
    EXPECT_TRUE(dlg.sbExeTool->isEnabled());
    // The inbound filter is off by default, the outbound one on.
    EXPECT_FALSE(dlg.spnInboundTime->isEnabled());
    EXPECT_TRUE(dlg.spnOutboundTime->isEnabled());
    dlg.cbxInboundFilter->click();
    EXPECT_TRUE(dlg.spnInboundTime->isEnabled());
    EXPECT_TRUE(dlg.speBackupdb->isEnabled());
    dlg.chkBackupDb->click();
    EXPECT_FALSE(dlg.speBackupdb->isEnabled());
    // The change button stays disabled while that password is off.
    EXPECT_FALSE(dlg.btnChangeAdm->isEnabled());
}

// "Medium mangagement": recycling leaves the backup capacity and folder alone; the folder is
// only ever chosen with the picker. Security: the copy period only while copies are kept.
TEST_F(ConfigurationTest, MediumAndDatabaseCopyFieldsFollowTheirCheckBoxes) {
    TfmConfig& dlg = CreateConfig();
    Show();
    ASSERT_TRUE(dlg.chkRecycleHdd->isChecked());
    EXPECT_FALSE(dlg.speBackupCap->isEnabled());
    EXPECT_FALSE(dlg.btnBackupFolder->isEnabled());
    // The folder field is read-only in both modes; only the picker changes it.
    EXPECT_TRUE(dlg.edtbackupFolder->isReadOnly());
    dlg.chkRecycleHdd->click();
    EXPECT_TRUE(dlg.speBackupCap->isEnabled());
    EXPECT_TRUE(dlg.btnBackupFolder->isEnabled());
    EXPECT_TRUE(dlg.edtbackupFolder->isReadOnly());
    // Turning recycling back on disables both fields again.
    dlg.chkRecycleHdd->click();
    EXPECT_FALSE(dlg.speBackupCap->isEnabled());
    EXPECT_FALSE(dlg.btnBackupFolder->isEnabled());

    ASSERT_TRUE(dlg.chkBackupDb->isChecked());
    EXPECT_TRUE(dlg.speBackupdb->isEnabled());
    dlg.chkBackupDb->click();
    EXPECT_FALSE(dlg.speBackupdb->isEnabled());
    dlg.chkBackupDb->click();
    EXPECT_TRUE(dlg.speBackupdb->isEnabled());
}

TEST_F(ConfigurationTest, MailFieldsFollowEnableAndTestServerRunsItsHook) {
    TfmConfig& dlg = CreateConfig();
    int tests = 0;
    // The hook is replaced by a counter, so the button's effect is seen without any server.
    dlg.TestServer = [&] { ++tests; };
    Show();
    QList<QWidget*> fields;
    for (const char* name : {"edtServerName", "edtSmtpUserID", "edtRecipient1", "edtRecipient2",
                             "edtRecipient3", "btnTestServer"}) {
        // Widgets are found by object name, so a renamed one fails the test with its name.
        QWidget* w = dlg.findChild<QWidget*>(name);
        ASSERT_NE(w, nullptr) << name;
        fields << w;
    }
    auto enabled = [&] {
        int n = 0;
        for (QWidget* w : fields) n += w->isEnabled() ? 1 : 0;
        return n;
    };
    EXPECT_EQ(enabled(), 0);  // mail off by default
    dlg.chkSmtp->click();
    // Mail on enables all six.
    EXPECT_EQ(enabled(), 6);
    dlg.btnTestServer->click();
    EXPECT_EQ(tests, 1);
    // Off disables them again.
    dlg.chkSmtp->click();
    EXPECT_EQ(enabled(), 0);
}

// The captions as a screen reader reads them: the export format's group, the audio alarm's
// check box, and the beep's seconds and the mail server by the labels before them.
TEST_F(ConfigurationTest, CaptionsOfTheExportFormatTheBeepAndTheMailServer) {
    TfmConfig& dlg = CreateConfig();
    Show();
    for (const auto& [object, caption] :
         {std::pair{"rdExportFormat", "  Export data format  "},
          std::pair{"chkAudioAlarm", "Enable"}, std::pair{"spnAlarmDuration", "Beep for"},
          std::pair{"edtServerName", "Server name"}}) {
        // This is the interface screen readers use; its Name text is the caption they read.
        QAccessibleInterface* named =
            QAccessible::queryAccessibleInterface(dlg.findChild<QWidget*>(object));
        ASSERT_NE(named, nullptr) << object;
        // The export group's caption keeps the spaces around its title.
        EXPECT_EQ(named->text(QAccessible::Name), caption) << object;
    }
}

// An address the alarm mail could not carry: OK names its field, shows it and stores nothing.
TEST_F(ConfigurationTest, OkRefusesAMailAddressTheMailCannotCarry) {
    TfmConfig& dlg = CreateConfig();
    Show();
    dlg.chkSmtp->click();
    for (const auto& [edit, key, name] :
         {std::tuple{dlg.edtRecipient3, "Recipient3", "Recipient 3"},
          std::tuple{dlg.edtSmtpUserID, "smtpServerUserID", "User ID"}}) {
        SCOPED_TRACE(name);
        messages.shown.clear();
        // Starting from the channels page shows that a refused OK moves to the page holding the
        // field.
        dlg.PageControl->setCurrentWidget(dlg.tsChannels);
        // A bracketed address followed by further text.
        edit->setText("rec3@example.org> AUTH=evil5@x.org");
        dlg.btnOk->click();
        // Exactly one message, naming the field.
        EXPECT_EQ(messages.shown, QStringList{QString(AlarmsTexts::kInvalidMailAddress).arg(name)});
        // The dialog stays open after the refusal.
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(dlg.PageControl->currentWidget(), dlg.tsAlarms);
        EXPECT_EQ(TIniFile(IniPath()).ReadString("Alarms", key, ""), "");
        // A display name with a bracketed address is accepted, so the next round reaches its own
        // field.
        edit->setText("Ops <ops@example.org>");
    }
    // With both fields valid, OK closes and stores.
    dlg.btnOk->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(TIniFile(IniPath()).ReadString("Alarms", "Recipient3", ""), "Ops <ops@example.org>");
}

TEST_F(ConfigurationTest, PickersAndListButtons) {
    TfmConfig& dlg = CreateConfig();
    QList<int> lists;
    // The hooks are replaced so no real dialogs open; the list buttons pass 0 for inbound and 1
    // for outbound.
    dlg.OpenFilterList = [&](int d) { lists << d; };
    QString startedAt;
    dlg.PickFolder = [&](const QString& start) {
        startedAt = start;
        return home.Root();
    };
    dlg.PickExecutable = [&](const QString&) { return QString("/usr/bin/tool"); };
    Show();
    dlg.btnInList->click();
    dlg.btnOutList->click();
    EXPECT_EQ(lists, (QList<int>{0, 1}));
    dlg.btnFolder->click();
    // The picker starts at the current save folder.
    EXPECT_EQ(startedAt, globals->AppDataDir + "/wav/");
    // The folder picked gets a trailing slash.
    EXPECT_EQ(dlg.edtFolder->text(), home.Root() + "/");
    dlg.cbExtTool->click();
    dlg.sbExeTool->click();
    // Only the file name of the picked executable is shown.
    EXPECT_EQ(dlg.stxExe->text(), "tool");
    // A cancelled picker changes nothing.
    dlg.PickFolder = [](const QString&) { return QString(); };
    dlg.btnBackupFolder->click();
    // An empty answer from the picker keeps the folder as it was.
    EXPECT_EQ(dlg.edtbackupFolder->text(), globals->AppDataDir + "/backup/");
    dlg.btnOk->click();
    TIniFile ini(IniPath());
    EXPECT_EQ(ini.ReadString("General", "SaveFolder", ""), home.Root() + "/");
    EXPECT_EQ(ini.ReadString("External tool", "Executable", ""), "/usr/bin/tool");
}

TEST_F(ConfigurationTest, OnDemandKeysKeepOnlyDigitsStarAndHash) {
    TfmConfig& dlg = CreateConfig();
    Show();
    dlg.edtStart->clear();
    // Letters and the space are dropped as they are typed.
    QTest::keyClicks(dlg.edtStart, "*1a2 #b");
    EXPECT_EQ(dlg.edtStart->text(), "*12#");
    EXPECT_EQ(settings.edtStart, "*12#");
    // setText stands for a paste, and it is filtered the same way.
    dlg.edtStop->setText("x#9y0");  // pasted
    EXPECT_EQ(dlg.edtStop->text(), "#90");
    dlg.btnOk->click();
    EXPECT_EQ(TIniFile(IniPath()).ReadString("General", "onDemStart", ""), "*12#");
    EXPECT_EQ(TIniFile(IniPath()).ReadString("General", "onDemStop", ""), "#90");
}

TEST_F(ConfigurationTest, ClearingTheStartKeyKeepsTheStoredOne) {
    TfmConfig& dlg = CreateConfig();
    Show();
    // An empty start key is not stored.
    dlg.edtStart->clear();
    dlg.edtStop->setText("#5");
    dlg.btnOk->click();
    TIniFile ini(IniPath());
    // The stored key stays, while the stop key is written.
    EXPECT_EQ(ini.ReadString("General", "onDemStart", ""), "*1");
    EXPECT_EQ(ini.ReadString("General", "onDemStop", ""), "#5");
    EXPECT_EQ(settings.edtStart, "*1");  // the live value is the stored one again
}

TEST_F(ConfigurationTest, RangeMessagesWhenLeavingASpinField) {
    TfmConfig& dlg = CreateConfig();
    Show();
    // The text is put straight into the editor and Leave runs the check made when the field loses
    // focus.
    dlg.spnRunOn->Editor()->setText("200000");
    dlg.spnRunOn->Leave();
    // 200000 is set back to the maximum 100000.
    EXPECT_EQ(dlg.spnRunOn->value(), 100000);
    EXPECT_EQ(messages.shown.value(0), SettingsTexts::kValueOutOfLimits);
    dlg.spnRecGain->Editor()->setText("9");
    dlg.spnRecGain->Leave();
    EXPECT_EQ(messages.shown.value(1), "Value out of limits. Maximum value is set to 6");
    dlg.spnPlayGain->Editor()->setText("-9");
    dlg.spnPlayGain->Leave();
    EXPECT_EQ(messages.shown.value(2), "Value out of limits. Minimum value is set to -6");
    // The clamped value is also the channel's live one.
    EXPECT_EQ((*channels)[0].PlayGain, -6);
    // A value inside the range says nothing.
    dlg.spnPlayGain->Editor()->setText("3");
    dlg.spnPlayGain->Leave();
    // No fourth message for a value within range.
    EXPECT_EQ(messages.shown.size(), 3);
    EXPECT_EQ((*channels)[0].PlayGain, 3);
}

TEST_F(ConfigurationTest, CapacityClimbsInStepsOf100UntilSpaceIsFree) {
    TIniFile(IniPath()).WriteString("General", "StorageCapacity", "500");
    OpenStores();
    TfmConfig& dlg = CreateConfig();
    // 480 MB used against a capacity of 500 leaves 20 free.
    globals->UsedSpaceKb = 480 * 1024;
    Show();
    EXPECT_EQ(dlg.lbUsed->text(), "Used space 480 Mb");
    EXPECT_EQ(dlg.lbFree->text(), "Free space 20 Mb");
    // 400 is 80 below the 480 used, so one step of 100 gives 500.
    dlg.speMainStorageCap->setValue(400);
    EXPECT_EQ(dlg.speMainStorageCap->value(), 500);
    EXPECT_EQ(dlg.lbFree->text(), "Free space 20 Mb");
    // Two slices: free first, then used.
    ASSERT_EQ(dlg.Chart1->Slices().size(), 2);
    EXPECT_EQ(dlg.Chart1->Slices()[0].Label, SettingsTexts::kFreeDisk);
    EXPECT_EQ(dlg.Chart1->Slices()[0].Value, 20);
    EXPECT_EQ(dlg.Chart1->Slices()[1].Value, 480);

    // Several steps: 150 -> 250 -> ... -> 850.
    globals->UsedSpaceKb = 780 * 1024 + 1023;  // 780 MB in whole MB
    dlg.speMainStorageCap->setValue(150);
    // 150 climbs by 100 until it is no longer below 780: 750 is still below, 850 is not.
    EXPECT_EQ(dlg.speMainStorageCap->value(), 850);
    EXPECT_EQ(settings.speMainStorageCap, 850);

    // The maximum stops the climb.
    EXPECT_EQ(TConfigStore::ClimbCapacity(100, 780, 600), 600);
    // 900 is not below 780, so it stays as given.
    EXPECT_EQ(TConfigStore::ClimbCapacity(900, 780, 600), 900);  // enough free already
}

TEST_F(ConfigurationTest, ShowingTheDialogNeverLowersTheCapacity) {
    TIniFile(IniPath()).WriteString("General", "StorageCapacity", "5000");
    // 50 MB less the 100 MB reserve gives a maximum of -50.
    volume.Free = 50LL * 1048576;  // 50 MB: the maximum would be negative
    OpenStores();
    TfmConfig& dlg = CreateConfig();
    // 6000 MB used against a capacity of 5000.
    globals->UsedSpaceKb = 6000 * 1024;  // more used than the capacity
    Show();
    // Showing neither climbs to the usage nor drops to the negative maximum.
    EXPECT_EQ(dlg.speMainStorageCap->value(), 5000);
    EXPECT_EQ(settings.speMainStorageCap, 5000);
    EXPECT_EQ(dlg.speMainStorageCap->minimum(), 0);
    // 5000 capacity less 6000 used gives -1000.
    EXPECT_EQ(dlg.lbFree->text(), "Free space -1000 Mb");
    dlg.btnOk->click();
    // OK stores the capacity unchanged.
    EXPECT_EQ(TIniFile(IniPath()).ReadInteger("General", "StorageCapacity", 0), 5000);
    dlg.btnCancel->click();
    // The capacity stays at the stored 5000.
    EXPECT_EQ(settings.speMainStorageCap, 5000);
}

TEST_F(ConfigurationTest, FirstStartOnAFullVolumeStoresNoNegativeCapacity) {
    // 30 MB less the reserve would be -70; 0 is stored instead.
    volume.Free = 30LL * 1048576;
    CreateConfig();
    EXPECT_EQ(TIniFile(IniPath()).ReadInteger("General", "StorageCapacity", -1), 0);
    EXPECT_EQ(settings.speMainStorageCap, 0);
}

TEST_F(ConfigurationTest, FreeSpaceIsMeasuredWhereTheRecordingsAre) {
    // A save folder that does not exist yet.
    const QString elsewhere = home.Root() + "/recordings/not/yet/made/";
    TIniFile(IniPath()).WriteString("General", "SaveFolder", elsewhere);
    OpenStores();
    CreateConfig();
    volume.Asked.clear();
    Show();
    // The fake volume keeps every path it is asked about.
    EXPECT_TRUE(volume.Asked.contains(elsewhere)) << volume.Asked.join(",").toStdString();

    // The real measurement takes the volume of the nearest folder that exists. A volume of the
    // test's own, so that no other test's writes change its free space between the two readings.
    // It needs root (as CI runs); elsewhere this part is left out.
    TFullDisk disk;
    // Without a real file system the measurement part is skipped.
    if (!disk.RealFileSystem()) return;
    TVolumeSpace real;
    const qint64 free = real.FreeBytes(disk.Path());
    EXPECT_GT(free, 0);
    // The test's own volume is small, at most 256 KB free.
    EXPECT_LE(free, 256 * 1024);
    // A missing folder is measured on its nearest existing parent, so the answer matches.
    EXPECT_EQ(real.FreeBytes(disk.Path() + "/no/such/folder/"), free);
}

TEST_F(ConfigurationTest, StartupRegistrationFollowsTheBoxAtOk) {
    TfmConfig& dlg = CreateConfig();
    // The first start registered once.
    EXPECT_EQ(startup.Registered, 1);
    Show();
    dlg.cbxStartup->click();
    dlg.btnOk->click();
    // Unchecking and OK removes the entry and stores false.
    EXPECT_EQ(startup.Removed, 1);
    EXPECT_TRUE(Logged(SettingsTexts::kProgramRemovedFromStartup));
    EXPECT_FALSE(TIniFile(IniPath()).ReadBool("General", "StartUp", true));
    Show();
    dlg.btnOk->click();  // unchanged: nothing happens
    EXPECT_EQ(startup.Removed, 1);
    EXPECT_EQ(startup.Registered, 1);
    Show();
    dlg.cbxStartup->click();
    dlg.btnOk->click();
    // Checking again registers a second time.
    EXPECT_EQ(startup.Registered, 2);

    // A failure is logged as one, not as success.
    startup.Fails = true;
    // The log is cleared so only this OK's lines are looked at.
    log.Clear();
    Show();
    dlg.cbxStartup->click();
    dlg.btnOk->click();
    // The failure is logged with the reason after the message text.
    EXPECT_TRUE(Logged(QString(SettingsTexts::kStartupNotRemoved) + "read-only"));
    EXPECT_FALSE(Logged(SettingsTexts::kProgramRemovedFromStartup));
}

TEST_F(ConfigurationTest, AutostartEntryQuotesThePath) {
    // A path with a space, a double quote and a dollar sign.
    const QByteArray text = TStartupRegistration::EntryText("/opt/my tools/Pel\"m$orant");
    // In the entry the quote and the dollar each come after two backslashes, and the whole path is
    // quoted.
    EXPECT_TRUE(text.contains("Exec=\"/opt/my tools/Pel\\\\\"m\\\\$orant\" STARTUP\n"))
        << text.constData();
    // A percent sign is doubled and the argument quoted.
    EXPECT_EQ(TStartupRegistration::QuoteExecArgument("/a%b"), "\"/a%%b\"");
    // Registering and removing the real entry.
    TStartupRegistration real;
    ASSERT_TRUE(real.Register());
    EXPECT_TRUE(real.IsRegistered());
    // Neither the group nor others may read the entry file.
    EXPECT_EQ(QFile(TStartupRegistration::EntryFileName()).permissions() &
                  (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
    ASSERT_TRUE(real.Unregister());
    EXPECT_FALSE(real.IsRegistered());
    EXPECT_TRUE(real.Unregister());  // nothing to remove is no failure
}

TEST_F(ConfigurationTest, DialogPositionIsKept) {
    TfmConfig& dlg = CreateConfig();
    // Where the dialog sits when first created.
    EXPECT_EQ(dlg.pos(), QPoint(437, 231));
    dlg.move(100, 120);
    Restart();
    // The moved position is restored after a restart.
    EXPECT_EQ(config->pos(), QPoint(100, 120));
    EXPECT_EQ(config->windowTitle(), "Configuration");
    // The caption of the tab at index 4.
    EXPECT_EQ(config->PageControl->tabText(4), "Medium mangagement");
}
