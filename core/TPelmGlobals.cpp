/*
 * Runs the program's start-up storage. OpenStores opens the registry-style store and settles the
 * data folder, either from its "Params"/"appDataDir" entry or from the computed default. When a
 * named folder is missing, it asks the user through TMessages. It then takes the data folder's
 * lock, and only after that opens Tree.ini and Pelmorant.ini inside it. A failure along that path
 * sets StartupAbort and StartupAbortReason and returns early, so no store in the folder is opened.
 * The soft-error text is the one field shared across threads, guarded by its mutex.
 */
#include "TPelmGlobals.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>

#include "CoreTexts.h"
#include "TMessages.h"

// A function-local static: built once, on first use, and shared by every caller.
TPelmGlobals& TPelmGlobals::Instance() {
    static TPelmGlobals globals;
    return globals;
}

QString TPelmGlobals::SoftErrorText() const {
    // Returns a copy made under the lock, so a reader never sees the string while SetSoftErrorText
    // assigns it on another thread.
    std::lock_guard<std::mutex> lock(softErrorMutex_);
    return softErrorText_;
}

void TPelmGlobals::SetSoftErrorText(const QString& text) {
    QByteArray bytes = text.toUtf8();
    // Cuts the text at 199 bytes of UTF-8, then backs off to a character boundary: first trailing
    // continuation bytes (10xxxxxx) are dropped, then a lead byte (11xxxxxx). Example: 198 'a' and
    // then 'é' (C3 A9) make 200 bytes; truncating leaves C3 last, the loop drops nothing and the
    // next check drops C3, leaving 198 bytes.
    if (bytes.size() > 199) {
        bytes.truncate(199);
        while (!bytes.isEmpty() && (static_cast<unsigned char>(bytes.back()) & 0xC0) == 0x80)
            bytes.chop(1);
        if (!bytes.isEmpty() && static_cast<unsigned char>(bytes.back()) >= 0xC0) bytes.chop(1);
    }
    // The lock covers only the assignment; the UTF-8 work above runs outside it.
    std::lock_guard<std::mutex> lock(softErrorMutex_);
    softErrorText_ = QString::fromUtf8(bytes);
}

bool TPelmGlobals::MakePrivateDir(const QString& path) {
    // MakeMissingDirs leaves an existing folder alone, so the chmod here is what gives a folder
    // that already existed mode 0700 too.
    if (!MakeMissingDirs(path)) return false;
    return ::chmod(QFile::encodeName(QDir::cleanPath(QDir(path).absolutePath())).constData(),
                   0700) == 0;
}

bool TPelmGlobals::MakeMissingDirs(const QString& path) {
    // Every folder made on the way gets its mode set explicitly (0700), whatever the umask.
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    // Walks the absolute path from the root down, one prefix at a time: for /home/u/data the
    // prefixes are /home, /home/u and /home/u/data.
    const QStringList parts = clean.split('/', Qt::SkipEmptyParts);
    QString current;
    for (const QString& part : parts) {
        current += "/" + part;
        // Existing folders, the system's own parents among them, are skipped without touching
        // their mode.
        if (QFileInfo(current).isDir()) continue;
        const QByteArray name = QFile::encodeName(current);
        // mkdir's mode is masked by the umask; the chmod after it sets exactly 0700.
        if (::mkdir(name.constData(), 0700) == 0) {
            if (::chmod(name.constData(), 0700) != 0) return false;
        } else if (errno != EEXIST || !QFileInfo(current).isDir()) {
            return false;
        }
    }
    return true;
}

QString TPelmGlobals::RegistryFileName() {
    QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return config + "/Pelmorant/registry.ini";
}

QString TPelmGlobals::DefaultAppDataDir(const QString& programDir) {
    // A Pelmorant.ini beside the executable keeps the data there; an empty programDir skips this
    // test.
    if (!programDir.isEmpty() && QFileInfo::exists(programDir + "/Pelmorant.ini"))
        return QDir::cleanPath(programDir);
    QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QString dir = data + "/" + CoreTexts::kAppTitle;
    // The folder is made here so it exists once the default is written to the registry; the path
    // is returned whether or not that succeeds.
    MakePrivateDir(dir);
    return dir;
}

bool TPelmGlobals::SettleMissingDataFolder(QStringList& notes) {
    const QString missing = AppDataDir;
    TMessages& ask = TMessages::Instance();
    // Choose's answer indexes these buttons: 0 create, 1 choose another, 2 quit; -1 (box closed,
    // or no one to ask) falls through to quit as well.
    const QStringList buttons = {CoreTexts::kCreateIt, CoreTexts::kChooseAnother, CoreTexts::kQuit};
    for (;;) {
        const int answer = ask.Choose(QString(CoreTexts::kDataFolderMissing).arg(missing), buttons);
        if (answer == 0) {
            // When creating fails, the message is shown and the same three-button question comes
            // back.
            if (MakePrivateDir(missing)) {
                notes << CoreTexts::kDataFolderCreated + missing;
                return true;
            }
            ask.Show(QString(CoreTexts::kDataFolderNotMade).arg(missing));
            continue;
        }
        if (answer != 1) break;
        // The picker starts at the nearest existing ancestor: for /mnt/usb/data with /mnt/usb
        // absent, /mnt/usb is tried, then /mnt; a path that is its own parent ends the search with
        // an empty start.
        QString chosen = QFileInfo(missing).absolutePath();
        while (!chosen.isEmpty() && !QFileInfo(chosen).isDir()) {
            const QString up = QFileInfo(chosen).absolutePath();
            chosen = up == chosen ? QString() : up;
        }
        // Cancelling the picker leads back to the three-button question, not to quit.
        if (!ask.ChooseFolder(CoreTexts::kChooseDataFolder, chosen)) continue;  // ask again
        chosen = QDir::cleanPath(chosen);
        if (!MakePrivateDir(chosen)) {
            ask.Show(QString(CoreTexts::kDataFolderNotMade).arg(chosen));
            continue;
        }
        AppDataDir = chosen;
        // Stored in the registry, so the next start uses the new folder without asking.
        SettingsRegistry.WriteString("Params", "appDataDir", chosen);
        notes << QString(CoreTexts::kDataFolderChanged).arg(missing, chosen);
        return true;
    }
    // Reached only on Quit or a closed box; the reason names the registry file, where the folder's
    // name is kept.
    StartupAbortReason =
        QString(CoreTexts::kDataFolderMissingQuit).arg(missing, SettingsRegistry.FileName());
    notes << StartupAbortReason;
    StartupAbort = true;
    return false;
}

bool TPelmGlobals::LockDataFolder(QStringList& notes) {
    // Already ours (the stores opened again in the same program).
    if (folderLock_ && folderLock_->Status() == TDataFolderLock::State::Held &&
        folderLock_->Folder() == AppDataDir)
        return true;
    // Any earlier lock is let go before a new one is taken, as when AppDataDir changed between two
    // OpenStores calls.
    folderLock_.reset();
    auto lock = std::make_unique<TDataFolderLock>(AppDataDir);
    switch (lock->Status()) {
        case TDataFolderLock::State::Held:
            folderLock_ = std::move(lock);
            return true;
        case TDataFolderLock::State::Failed:
            // A folder that takes no locks (a network share without them) is still used.
            notes << QString(CoreTexts::kDataFolderNotLocked).arg(lock->Path(), lock->Error());
            return true;
        case TDataFolderLock::State::InUse:
            break;
    }
    QString holder = CoreTexts::kDataFolderHolderUnknown;
    // The holder stays "unknown" unless the lock reports a positive pid; the host is named too
    // when the lock has one.
    if (lock->HolderPid() > 0)
        holder = lock->HolderHost().isEmpty()
                     ? QString(CoreTexts::kDataFolderHolder).arg(lock->HolderPid())
                     : QString(CoreTexts::kDataFolderHolderOnHost)
                           .arg(lock->HolderPid())
                           .arg(lock->HolderHost());
    StartupAbortReason = QString(CoreTexts::kDataFolderInUse).arg(AppDataDir, holder);
    StartupAbort = true;
    // Not a note for the log: the log file is the other program's.
    TMessages::Instance().ShowAndWait(StartupAbortReason);
    return false;
}

QStringList TPelmGlobals::OpenStores() {
    QStringList notes;
    QString registry = RegistryFileName();
    // The registry's folder is made before Open, with mode 0700, so the store can be written
    // there.
    MakePrivateDir(QFileInfo(registry).absolutePath());
    if (SettingsRegistry.Open(registry) == TIniFile::LoadResult::SetAside)
        notes << QString(CoreTexts::kSettingsSetAside) + SettingsRegistry.SetAsidePath();
    // Only a folder the registry already named leads to the missing-folder question; a default
    // written just now was made by DefaultAppDataDir.
    const bool named = SettingsRegistry.ValueExists("Params", "appDataDir");
    if (!named) SettingsRegistry.WriteString("Params", "appDataDir", DefaultAppDataDir(ProgramDir));
    AppDataDir = QDir::cleanPath(SettingsRegistry.ReadString("Params", "appDataDir", QString()));
    // An empty stored value falls back to the default without writing it.
    if (AppDataDir.isEmpty()) AppDataDir = DefaultAppDataDir(ProgramDir);
    if (named && !QFileInfo(AppDataDir).isDir()) {
        if (!SettleMissingDataFolder(notes)) return notes;
    }
    // Sets mode 0700 on the data folder whatever it had, and makes it if missing.
    MakePrivateDir(AppDataDir);
    // The lock comes before any file in the folder is opened, so a folder another program holds is
    // never read.
    if (!LockDataFolder(notes)) return notes;
    // Reset first so a second OpenStores keeps no tree store from an earlier folder.
    TreeIni.reset();
    if (QFileInfo::exists(AppDataDir + "/Tree.ini"))
        TreeIni = std::make_unique<TIniFile>(AppDataDir + "/Tree.ini");
    if (SettingsIni.Open(AppDataDir + "/Pelmorant.ini") == TIniFile::LoadResult::SetAside)
        notes << QString(CoreTexts::kSettingsSetAside) + SettingsIni.SetAsidePath();
    return notes;
}
