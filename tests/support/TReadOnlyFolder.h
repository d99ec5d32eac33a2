// A folder that refuses every change once protected. Run as root, it is bound onto itself and
// remounted read-only in the test process's own mount namespace (TPrivateMounts.h), a
// read-only file system as a write-protected medium is; elsewhere its permission bits are taken
// away, which refuses the change with "Permission denied".
#pragma once

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "TPrivateMounts.h"

class TReadOnlyFolder {
public:
    TReadOnlyFolder() = default;
    ~TReadOnlyFolder() {
        if (mounted_) ::umount2(Name().constData(), MNT_DETACH);
        if (protected_ && !mounted_) ::chmod(Name().constData(), 0700);
    }
    TReadOnlyFolder(const TReadOnlyFolder&) = delete;
    TReadOnlyFolder& operator=(const TReadOnlyFolder&) = delete;

    QString Path() const { return dir_.path(); }
    // True on a read-only file system, false under the permission bits.
    bool RealFileSystem() const { return mounted_; }

    // From now on nothing in Path() can be created, replaced or removed. False when it could not
    // be protected.
    bool Protect() {
        const QByteArray name = Name();
        if (PrivateMounts()) {
            mounted_ = ::mount(name.constData(), name.constData(), nullptr, MS_BIND, nullptr) == 0;
            protected_ = mounted_ && ::mount(nullptr, name.constData(), nullptr,
                                             MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
        } else {
            // Root passes by permission bits: without its own mounts it cannot protect.
            protected_ = ::geteuid() != 0 && ::chmod(name.constData(), 0555) == 0;
        }
        return protected_;
    }

private:
    QByteArray Name() const { return QFile::encodeName(dir_.path()); }

    QTemporaryDir dir_;
    bool mounted_ = false;
    bool protected_ = false;
};
