// Mounts that only the test process sees: run as root (as CI does), the process gets a mount
// namespace of its own on first use, so whatever a test mounts there goes away with the process
// whatever happens. Only for single-threaded test processes (the namespace is the calling
// thread's).
#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

// True when the process can mount privately (root, and the namespace made).
inline bool PrivateMounts() {
    static const bool privateMounts =
        ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
        ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return privateMounts;
}
