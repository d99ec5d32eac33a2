/*
 * Starts xdg-email for each compose request without waiting, counts those still running and turns
 * each end into a text for ended(). Compose finds the program and sends its standard error to a
 * temporary file owned by the process. It connects finished and errorOccurred so that each start
 * is counted down once and its process is scheduled for deletion. Verdict maps the exit status and
 * code to the user's text, and Said supplies the tail of what was written to standard error.
 */
#include "TMailHandOff.h"

#include <QStandardPaths>
#include <QTemporaryFile>
#include <algorithm>

#include "BrowsingTexts.h"

namespace {

// At most this much of what xdg-email said is shown.
constexpr qint64 kSaidShown = 2000;

QString Said(QTemporaryFile& errors) {
    // Reads only the last kSaidShown bytes. With 5000 bytes written, reading starts at 3000; with
    // 500, it starts at 0.
    errors.seek(std::max<qint64>(0, errors.size() - kSaidShown));
    return QString::fromLocal8Bit(errors.readAll()).trimmed();
}

}  // namespace

TMailHandOff::TMailHandOff(QObject* parent) : QObject(parent) {}

// The processes are children: a xdg-email still running is ended as it goes.
TMailHandOff::~TMailHandOff() = default;

QStringList TMailHandOff::Arguments(const QString& body, const QStringList& attachments) {
    // The body goes as one argument, so no shell quoting is involved.
    QStringList args = {"--body", body};
    for (const QString& file : attachments) args << "--attach" << file;
    return args;
}

int TMailHandOff::Running() const {
    return running_;
}

QString TMailHandOff::Verdict(QProcess::ExitStatus status, int exitCode, const QString& said) {
    QString reason;
    if (status != QProcess::NormalExit) {
        reason = BrowsingTexts::kMailGeneralFailure;
    } else {
        // xdg-email's exit statuses: 1 syntax, 2 a file missing, 3 no tool for it, 4 failed.
        switch (exitCode) {
            // Exit code 0 after a normal exit is the only case that yields an empty text.
            case 0:
                return QString();
            case 2:
                reason = BrowsingTexts::kMailAttachmentNotFound;
                break;
            case 3:
                reason = BrowsingTexts::kMailNotSupported;
                break;
            default:
                reason = BrowsingTexts::kMailGeneralFailure;
                break;
        }
    }
    // Example: exit code 2 with "x" on standard error gives kMailFailed with its %1 replaced by
    // the attachment-not-found text followed by " (x)".
    if (!said.isEmpty()) reason += " (" + said + ")";
    return QString(BrowsingTexts::kMailFailed).arg(reason);
}

bool TMailHandOff::Compose(const QString& body, const QStringList& attachments, QString* error) {
    const QString notInstalled =
        QString(BrowsingTexts::kMailFailed).arg(BrowsingTexts::kMailNotInstalled);
    // Searched on PATH; empty when no such executable is found.
    const QString program = QStandardPaths::findExecutable("xdg-email");
    if (program.isEmpty()) {
        if (error) *error = notInstalled;
        return false;
    }
    auto* process = new QProcess(this);
    // As the process's child, the file is deleted along with the process by the deleteLater in
    // either handler.
    auto* errors = new QTemporaryFile(process);
    // When the temporary file cannot be opened, standard error is discarded and the finished
    // handler skips Said, since isOpen is false.
    process->setStandardErrorFile(errors->open() ? errors->fileName() : QProcess::nullDevice());
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    connect(process, &QProcess::finished, this,
            [this, process, errors](int exitCode, QProcess::ExitStatus status) {
                // Read before deleteLater, while the file is still alive.
                const QString said = errors->isOpen() ? Said(*errors) : QString();
                process->deleteLater();
                --running_;
                emit ended(Verdict(status, exitCode, said));
            });
    connect(process, &QProcess::errorOccurred, this,
            [this, process, notInstalled](QProcess::ProcessError failure) {
                // On FailedToStart Qt emits no finished(), so this branch counts down and reports.
                // Any other error is followed by finished(), and returning here avoids counting
                // down twice.
                if (failure != QProcess::FailedToStart) return;  // finished() tells the rest
                process->deleteLater();
                --running_;
                emit ended(notInstalled);
            });
    // Counted before start, so the decrement in either handler always comes after it.
    ++running_;
    process->start(program, Arguments(body, attachments));
    // True only means the start was attempted; a failure to start arrives later through ended().
    return true;
}
