/*
 * Writes, removes and checks an XDG autostart desktop entry that starts the program with the
 * STARTUP argument. Register builds the entry text from the running program's path, creates the
 * autostart folder when it is missing and writes the file through TAtomicFile. Unregister deletes
 * the file, and IsRegistered only checks that the file exists. Instance hands out a file-local
 * real registration unless Install has put another one in its place.
 */
#include "TStartupRegistration.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>

#include "CoreTexts.h"
#include "TAtomicFile.h"
#include "TPelmGlobals.h"

namespace {
TStartupRegistration realRegistration;
TStartupRegistration* installed = nullptr;
}  // namespace

// Returns the installed registration while one is set; otherwise it returns the file-local real
// one.
TStartupRegistration& TStartupRegistration::Instance() {
    return installed ? *installed : realRegistration;
}

void TStartupRegistration::Install(TStartupRegistration* registration) {
    installed = registration;
}

QString TStartupRegistration::EntryFileName() {
    QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return config + "/autostart/" + CoreTexts::kAppTitle + ".desktop";
}

// Example: the text /opt/a"b 50% first becomes /opt/a\"b 50%. Each backslash is then doubled,
// giving /opt/a\\"b 50%%, which is returned wrapped as "/opt/a\\"b 50%%".
QString TStartupRegistration::QuoteExecArgument(const QString& argument) {
    // Inside double quotes the desktop-entry rules escape ", `, $ and \ with a backslash; the
    // key's value is a string, where a backslash itself is written twice; % is doubled.
    QString quoted;
    for (QChar c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted.replace("\\", "\\\\");
    quoted.replace("%", "%%");
    return '"' + quoted + '"';
}

QByteArray TStartupRegistration::EntryText(const QString& programPath) {
    QString text;
    text += "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += QString("Name=") + CoreTexts::kAppTitle + "\n";
    text += "Exec=" + QuoteExecArgument(programPath) + " STARTUP\n";
    text += "Terminal=false\n";
    text += "X-GNOME-Autostart-enabled=true\n";
    return text.toUtf8();
}

bool TStartupRegistration::Register(QString* error) {
    const QString program = QCoreApplication::applicationFilePath();
    // A line break in the path would end the Exec line early and leave the rest as a stray line of
    // the entry, so such a path is refused before anything is written.
    if (program.contains('\n') || program.contains('\r')) {
        if (error) *error = "the program's path cannot be written into a desktop entry";
        return false;
    }
    const QString file = EntryFileName();
    // When the folder cannot be made, the error text is taken from errno.
    if (!TPelmGlobals::MakeMissingDirs(QFileInfo(file).absolutePath())) {
        if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return TAtomicFile::Write(file, EntryText(program), error);
}

bool TStartupRegistration::Unregister(QString* error) {
    QFile entry(EntryFileName());
    // An entry that is already absent counts as unregistered, so unregistering twice succeeds.
    if (!entry.exists() || entry.remove()) return true;
    if (error) *error = entry.errorString();
    return false;
}

bool TStartupRegistration::IsRegistered() const {
    return QFileInfo::exists(EntryFileName());
}
