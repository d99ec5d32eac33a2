// File operations of the recording path and the storage runs.
#pragma once

#include <QString>
#include <functional>

class TFileOps {
public:
    // Renames a file; fails (false) when the target exists, so an earlier recording is never
    // overwritten.
    static bool RenameNoReplace(const QString& from, const QString& to);
    // Moves a file, also to another volume (a copy beside the target, on the disk before it
    // takes the target's name, then the original is removed); fails when the target exists.
    static bool MoveNoReplace(const QString& from, const QString& to);
    // Copies a file to `to`, replacing a file of that name only once the copy is whole: the
    // data goes to a temporary file in the target's folder, is flushed to the disk and then
    // takes the name (a replaced file's permission bits are kept, a new file gets the
    // source's). On failure (full disk, read-only folder, I/O error) the old file is left as
    // it was, the temporary file is removed and `error` holds the system's reason. `stop`, when
    // given, is asked before each block of 64 KiB: true ends the copy as a failure ("Operation
    // canceled") that leaves nothing behind either. Safe on any thread.
    static bool CopyReplacing(const QString& from, const QString& to, QString* error = nullptr,
                              const std::function<bool()>& stop = {});
};
