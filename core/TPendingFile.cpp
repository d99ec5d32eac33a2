/*
 * Implements the write-then-rename file with POSIX calls. Create makes a hidden temporary beside
 * the target with mkostemp and sets its permission bits, and the caller writes to Path(). Commit
 * fsyncs the file, renames it over the target and fsyncs the folder. Discard, which also runs in
 * the destructor and at the start of Create, unlinks a temporary that was not committed.
 */
#include "TPendingFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

namespace {

QString Reason(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

// The process's umask, read without changing it (umask() would, for every thread).
mode_t CurrentUmask() {
    // /proc/self/status carries the umask as an octal field: "Umask:\t0022" parses to 022. Without
    // /proc, or with no readable field, 022 is assumed.
    QFile status("/proc/self/status");
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok) return static_cast<mode_t>(mask);
            }
    return 022;
}

}  // namespace

TPendingFile::TPendingFile(const QString& target) : target_(target) {}

TPendingFile::~TPendingFile() {
    Discard();
}

bool TPendingFile::Create(QString* error) {
    Discard();
    const QFileInfo target(target_);
    QByteArray name =
        QFile::encodeName(target.absolutePath() + "/." + target.fileName() + ".XXXXXX");
    // mkostemp replaces the six X's in place, so name then holds the real path.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = Reason(errno);
        return false;
    }
    struct stat old {};
    const QByteArray targetName = QFile::encodeName(target_);
    // A regular target passes on its bits, setuid and sticky included; otherwise 0666 minus the
    // umask applies, 0644 with umask 022.
    const mode_t mode = ::stat(targetName.constData(), &old) == 0 && S_ISREG(old.st_mode)
                            ? old.st_mode & 07777
                            : 0666 & ~CurrentUmask();
    ::fchmod(fd, mode);  // best effort: a FAT medium keeps no permission bits
    ::close(fd);
    path_ = QFile::decodeName(name);
    return true;
}

bool TPendingFile::Commit(QString* error) {
    if (path_.isEmpty()) {
        if (error) *error = Reason(ENOENT);
        return false;
    }
    const QByteArray from = QFile::encodeName(path_);
    int err = 0;
    // Reopened by name because Create closed its descriptor; the fsync before the rename keeps the
    // target's name from pointing at data not yet on the disk.
    const int fd = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
    } else {
        if (::fsync(fd) != 0) err = errno;
        ::close(fd);
    }
    // rename replaces the target in one step, so a reader sees either the old file or the whole
    // new one.
    if (err == 0 && ::rename(from.constData(), QFile::encodeName(target_).constData()) != 0)
        err = errno;
    if (err != 0) {
        Discard();
        if (error) *error = Reason(err);
        return false;
    }
    // Cleared once renamed, so a later Discard or the destructor does nothing.
    path_.clear();
    // The new name on the disk too.
    const int dir = ::open(QFile::encodeName(QFileInfo(target_).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void TPendingFile::Discard() {
    // Nothing pending: never created, already committed or already discarded.
    if (path_.isEmpty()) return;
    ::unlink(QFile::encodeName(path_).constData());
    path_.clear();
}
