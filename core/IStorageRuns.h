// What the recording path asks of storage management when the recordings fill the medium.
// Implemented by storage/ (TStorageRuns); called on the main thread.
#pragma once

class IStorageRuns {
public:
    virtual ~IStorageRuns() = default;
    virtual bool RecycleRunning() const = 0;
    virtual bool BackupRunning() const = 0;
    virtual void StartRecycleRun() = 0;
    virtual void StartBackupRun() = 0;
    // A backup run found that the previous batch is not on its medium yet: a run still looks
    // for it, but a full storage raises no alarm of its own meanwhile.
    virtual bool WaitingForMedium() const = 0;
};
