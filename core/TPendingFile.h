// A file that takes its name only once it is whole (a printed PDF): it is written under a
// temporary name beside its target (a hidden name in the same folder, so the rename stays on one
// volume), and Commit flushes it to the disk and renames it over the target. A file never
// committed (a failure, a Cancel) is removed, at the latest when this goes, so no part of it is
// left. A new file gets the permission bits the umask leaves of 0666; one that replaces a file
// keeps that file's. Threads: used by one thread at a time (made on the main thread and
// committed on a worker, say).
#pragma once

#include <QString>

class TPendingFile {
public:
    explicit TPendingFile(const QString& target);
    ~TPendingFile();
    TPendingFile(const TPendingFile&) = delete;
    TPendingFile& operator=(const TPendingFile&) = delete;

    // Creates the temporary file; false with the system's reason (a missing or read-only
    // folder).
    bool Create(QString* error = nullptr);
    // Where the data goes until Commit.
    const QString& Path() const { return path_; }
    const QString& Target() const { return target_; }
    // Flushes the temporary file to the disk and gives it the target's name; false with the
    // system's reason (the temporary file is then removed and the old target left as it was).
    bool Commit(QString* error = nullptr);
    // Removes the temporary file.
    void Discard();

private:
    QString target_;
    QString path_;
};
