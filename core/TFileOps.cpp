/*
 * Moves and copies files with POSIX calls. RenameNoReplace renames without overwriting and leaves
 * errno set on failure, which MoveNoReplace reads to choose a copy across volumes. CopyReplacing
 * builds a temporary copy beside the target, flushes it to the disk and renames it over the
 * target, so the target is either the old file or the whole copy.
 */
#include "TFileOps.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// Writes all `size` bytes, through interrupted and partial writes; false with errno set.
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            // An interrupted write is retried; a partial one moves on past the bytes already
            // written.
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool TFileOps::RenameNoReplace(const QString& from, const QString& to) {
    const QByteArray f = QFile::encodeName(from);
    const QByteArray t = QFile::encodeName(to);
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL or ENOSYS mean the flag is not supported, so the link fallback runs; any other error,
    // such as EEXIST, returns with errno kept.
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    // File systems without the flag: a hard link fails when the target exists.
    if (::link(f.constData(), t.constData()) != 0) return false;
    // Both names exist after the link; if the original cannot go, the new name is removed so the
    // file is left only where it was.
    if (::unlink(f.constData()) != 0) {
        ::unlink(t.constData());
        return false;
    }
    return true;
}

bool TFileOps::MoveNoReplace(const QString& from, const QString& to) {
    if (TFileOps::RenameNoReplace(from, to)) return true;
    // Only EXDEV (another volume) leads to the copy, and a target that already exists stops it
    // before any data is read.
    if (errno != EXDEV || QFileInfo::exists(to)) return false;
    // Another volume: a copy beside the target, on the disk before it takes the target's name,
    // and only then the original goes.
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) return false;
    // The temporary file is in the target's folder, so the final rename stays on one volume.
    QTemporaryFile out(QFileInfo(to).absolutePath() + "/.moving-XXXXXX");
    if (!out.open()) return false;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0) return false;
        if (n == 0) break;
        if (out.write(buffer.constData(), n) != n) return false;
    }
    if (!out.flush() || ::fsync(out.handle()) != 0) return false;
    // On failure QTemporaryFile still removes the copy; success must turn that off, as the next
    // line does.
    if (!TFileOps::RenameNoReplace(out.fileName(), to)) return false;
    out.setAutoRemove(false);
    if (QFile::remove(from)) return true;
    // With the original still in place the copy is taken back, so the file exists only once.
    QFile::remove(to);
    return false;
}

bool TFileOps::CopyReplacing(const QString& from, const QString& to, QString* error,
                             const std::function<bool()>& stop) {
    const QByteArray target = QFile::encodeName(to);
    const QByteArray folder = QFile::encodeName(QFileInfo(to).absolutePath());
    // Records the system's text for `err` and returns false, so each failure path can end with
    // `return fail(...)`.
    auto fail = [error](int err) {
        if (error) *error = QString::fromLocal8Bit(std::strerror(err));
        return false;
    };
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return fail(errno);
    QByteArray temporary = folder + "/.copying-XXXXXX";
    // mkostemp fills in the XXXXXX of `temporary` in place, so it holds the real name for the
    // later rename and unlink.
    const int out = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (out < 0) {
        const int err = errno;
        ::close(in);
        return fail(err);
    }
    // Best effort: a FAT medium refuses permission bits it cannot hold, and the copy is no
    // worse for that.
    struct stat mode {};
    // A regular file at the target gives its mode; otherwise the source's mode is used.
    if ((::stat(target.constData(), &mode) == 0 && S_ISREG(mode.st_mode)) ||
        ::fstat(in, &mode) == 0)
        ::fchmod(out, mode.st_mode & 07777);

    int err = 0;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        // Asked before each read of up to 64 KiB; ECANCELED makes the error text "Operation
        // canceled".
        if (stop && stop()) {
            err = ECANCELED;
            break;
        }
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        // errno comes from the failed read or from WriteAll; a read of 0 is the end of the source
        // and ends the loop below.
        if (n < 0 || (n > 0 && !WriteAll(out, buffer.data(), static_cast<size_t>(n)))) {
            err = errno;
            break;
        }
        if (n == 0) break;
    }
    ::close(in);
    // Only the first error is kept; a close that fails after a good fsync still fails the copy.
    if (err == 0 && ::fsync(out) != 0) err = errno;
    if (::close(out) != 0 && err == 0) err = errno;
    if (err == 0 && ::rename(temporary.constData(), target.constData()) != 0) err = errno;
    // On any failure the temporary file is removed and the target keeps its old content.
    if (err != 0) {
        ::unlink(temporary.constData());
        return fail(err);
    }
    // The new name on the disk too.
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}
