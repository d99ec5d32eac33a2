// The backup run: moves the oldest recordings on the main storage medium, as many as fit under
// the backup capacity, into the temporary backup area and labels their call records with the
// run's backup label, which "label.txt" in the area carries to the backup medium.
// Threads: see TStorageRun (made, started and destroyed on the main thread; the body runs on
// its own worker thread and reaches the tables, the settings and the clock through steps only).
//
// The area still holds the previous batch when the run starts. Its files are deleted only when
// each of them is on the backup medium (same name and size in the medium's root); otherwise the
// run leaves the area as it is, moves nothing, says why in the log and tells its owner which
// medium is missing (MediumMissing, read once the run has ended), who raises the alarm. A
// move that fails ends the moving walk, and the records marked for this run whose recordings
// stayed behind go back to the main storage medium.
#pragma once

#include "TStorageRun.h"

class TRecordWalk;

class Tbackup final : public TStorageRun {
public:
    using TStorageRun::TStorageRun;
    ~Tbackup() override { Join(); }

    static constexpr int kLabelBytes = 64;  // the width of "mediumLabel"
    // The backup label of a moment: short date, a space, long time (no time at midnight), cut
    // to the field's width without splitting a character. Main thread (the system format).
    static QString Label(double now);

    // Once the run has ended (its owner's main thread, after the run's end was handed over):
    // whether it stopped because the previous batch is not on the backup medium, the label that
    // batch carries (its "label.txt", empty when it has none) and the first file missing there.
    bool MediumMissing() const { return mediumMissing_; }
    const QString& NeededLabel() const { return neededLabel_; }
    const QString& MissingFile() const { return missingFile_; }

protected:
    void Execute() override;

private:
    // False when the area still holds files not on the backup medium (the run ends).
    bool EmptyArea(const QString& area, const QString& mediumRoot);
    bool Mark(TRecordWalk& walk, const QString& label, long long limitKb, long long& sum);
    bool MoveRecordings(TRecordWalk& walk, const QString& label, const QString& recordings,
                        const QString& area);

    // Written by the worker before the run's end is handed over; read after it.
    bool mediumMissing_ = false;
    QString neededLabel_;
    QString missingFile_;
};
