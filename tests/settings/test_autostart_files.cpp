// The autostart entry on disk: its folder is made for the owner whatever the umask, and a full
// disk leaves the entry that was there and reports the failure.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "FileModes.h"
#include "TFullDisk.h"
#include "TStartupRegistration.h"

namespace {

// Points XDG_CONFIG_HOME at a given folder while it lives and puts the earlier value back on
// destruction, so the registration writes under the test's folder.
class ConfigHome {
public:
    explicit ConfigHome(const QString& path) : old_(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path));
    }
    ~ConfigHome() { qputenv("XDG_CONFIG_HOME", old_); }

private:
    QByteArray old_;
};

}  // namespace

TEST(AutostartFiles, FolderIsTheOwnersWhateverTheUmask) {
    QTemporaryDir home;
    ConfigHome config(home.path() + "/config");
    // A zero umask lets every permission bit through, so the 0700 and 0600 modes below must be set
    // by Register itself; the mask is restored before any assertion can return early.
    const mode_t oldMask = ::umask(0);
    TStartupRegistration real;
    QString error;
    const bool registered = real.Register(&error);
    ::umask(oldMask);
    ASSERT_TRUE(registered) << qPrintable(error);
    // This folder did not exist before Register, so Register made it too.
    EXPECT_EQ(ModeOf(home.path() + "/config"), 0700u);
    EXPECT_EQ(ModeOf(home.path() + "/config/autostart"), 0700u);
    EXPECT_EQ(ModeOf(TStartupRegistration::EntryFileName()), 0600u);
}

TEST(AutostartFiles, FullDiskKeepsTheOldEntryAndReportsTheFailure) {
    TFullDisk disk;
    ConfigHome config(disk.Path());
    ASSERT_TRUE(QDir().mkpath(disk.Path() + "/autostart"));
    const QString entry = TStartupRegistration::EntryFileName();
    QFile old(entry);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("[Desktop Entry]\n");
    old.close();
    // The old entry is written before the disk fills, so Register fails while replacing it.
    ASSERT_TRUE(disk.Fill());
    TStartupRegistration real;
    QString error;
    EXPECT_FALSE(real.Register(&error));
    EXPECT_FALSE(error.isEmpty());
    QFile after(entry);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), "[Desktop Entry]\n");
    // Hidden files are listed too, so a temporary file left by the failed write would show up
    // here.
    EXPECT_EQ(QDir(disk.Path() + "/autostart").entryList(QDir::Files | QDir::Hidden),
              QStringList{"Pelmorant.desktop"});
}
