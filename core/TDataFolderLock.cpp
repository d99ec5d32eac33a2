#include "TDataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <cerrno>
#include <cstring>

namespace {

QString SystemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace

TDataFolderLock::TDataFolderLock(const QString& folder)
    : folder_(folder), path_(QDir(folder).filePath("Pelmorant.lock")) {
    const QByteArray name = QFile::encodeName(path_);
    // An existing file is opened as it is: a second program changes nothing in the folder.
    fd_ = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) {
        error_ = SystemError(errno);
        return;
    }
    int locked;
    do {
        locked = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK) {
            state_ = State::InUse;
            char text[512] = {};
            const ssize_t n = ::pread(fd_, text, sizeof text - 1, 0);
            const QStringList words =
                QString::fromUtf8(text, n > 0 ? n : 0).split(' ', Qt::SkipEmptyParts);
            holderPid_ = words.value(0).toLongLong();
            holderHost_ = words.value(1).trimmed();
        } else {
            error_ = SystemError(error);
        }
        ::close(fd_);
        fd_ = -1;
        return;
    }
    state_ = State::Held;
    const QByteArray self = QByteArray::number(static_cast<qint64>(::getpid())) + ' ' +
                            QSysInfo::machineHostName().toUtf8() + '\n';
    // Only for the second program's message: the lock holds whether or not this is written.
    if (::ftruncate(fd_, 0) == 0) {
        const ssize_t written =
            ::pwrite(fd_, self.constData(), static_cast<size_t>(self.size()), 0);
        (void)written;
    }
}

TDataFolderLock::~TDataFolderLock() {
    // Closing the last descriptor releases the lock; the file stays for the next start (removing
    // it would let a program that has just opened it lock a file no longer in the folder).
    if (fd_ >= 0) ::close(fd_);
}
