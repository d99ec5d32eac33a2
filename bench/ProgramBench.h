// What the benchmarks of the whole program share: a home of its own (a new temporary folder, or a
// given one; set before the application object exists), messages printed instead of shown in a
// box that waits for a click, and the process's CPU time.
#pragma once

#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>

#include "CoreTexts.h"
#include "TMessages.h"

class TBenchHome {
public:
    // In `root` when given (it stays), else in a new temporary folder removed at the end.
    explicit TBenchHome(QString root = {}) {
        if (root.isEmpty()) root = temporary_.emplace().path();
        root_ = root;
        for (const char* sub : {"config", "data"}) QDir(root_).mkpath(sub);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root_ + "/config"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(root_ + "/data"));
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The program's data folder when no registry names another.
    QString DataDir() const { return root_ + "/data/" + CoreTexts::kAppTitle; }

private:
    std::optional<QTemporaryDir> temporary_;
    QString root_;
};

class TPrintedMessages : public TMessages {
public:
    void Show(const QString& text) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
};

// User + system CPU seconds of this process so far.
inline double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
