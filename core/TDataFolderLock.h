// The lock on the data folder, held for the program's life. The single-instance lock lives in
// the runtime folder, which another login, an ssh session or a sandbox does not share; this one
// lives in the data folder itself, so a second program on the same tables finds it taken
// before it opens a file there.
//
// It is flock(2) on "Pelmorant.lock" in the folder: the kernel releases it when its holder ends,
// however it ends (a killed program leaves no lock behind), and it does not depend on process
// ids, which another PID namespace would see differently. The holder writes its process id and
// host name into the file for the second program to name. The descriptor is closed on exec, so
// no program started from ours keeps the lock.
#pragma once

#include <QString>

class TDataFolderLock {
public:
    enum class State {
        Held,    // ours until the object goes
        InUse,   // another program holds it
        Failed,  // the lock file could not be opened or locked (Error says why)
    };

    // Tries once, without waiting.
    explicit TDataFolderLock(const QString& folder);
    ~TDataFolderLock();
    TDataFolderLock(const TDataFolderLock&) = delete;
    TDataFolderLock& operator=(const TDataFolderLock&) = delete;

    State Status() const { return state_; }
    const QString& Folder() const { return folder_; }
    const QString& Path() const { return path_; }
    // InUse: the holder as it wrote itself; 0 and empty while it has not written yet.
    qint64 HolderPid() const { return holderPid_; }
    const QString& HolderHost() const { return holderHost_; }
    const QString& Error() const { return error_; }

private:
    QString folder_;
    QString path_;
    int fd_ = -1;
    State state_ = State::Failed;
    qint64 holderPid_ = 0;
    QString holderHost_;
    QString error_;
};
