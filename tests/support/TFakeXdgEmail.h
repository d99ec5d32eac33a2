// A stand-in for xdg-email on PATH (the mail hand-off's tests): it keeps its command line, says
// `said` on its standard error and exits as told; one made to stay open runs (as xdg-email does
// with a mail program it started) until Release. PATH is restored when it goes.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

class TFakeXdgEmail {
public:
    explicit TFakeXdgEmail(int exitCode = 0, bool stayOpen = false,
                           const QByteArray& said = QByteArray()) {
        const QString script = bin.path() + "/xdg-email";
        QFile f(script);
        f.open(QIODevice::WriteOnly);
        f.write("#!/bin/sh\nprintf '%s\\0' \"$@\" > \"" + QFile::encodeName(Log()) + "\"\n");
        if (stayOpen)
            f.write("while [ ! -e \"" + QFile::encodeName(ReleaseFile()) +
                    "\" ]; do sleep 0.02; done\n");
        if (!said.isEmpty()) f.write("echo '" + said + "' >&2\n");
        f.write("exit " + QByteArray::number(exitCode) + "\n");
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        oldPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()) + ":" + oldPath);
    }
    ~TFakeXdgEmail() {
        Release();
        qputenv("PATH", oldPath);
    }
    QString Log() const { return bin.path() + "/args"; }
    // Ends one made to stay open.
    void Release() const { QFile(ReleaseFile()).open(QIODevice::WriteOnly); }
    // The command line it was given; empty when it was not run.
    QStringList Arguments() const {
        QFile f(Log());
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList args;
        for (const QByteArray& a : f.readAll().split('\0')) args << QString::fromUtf8(a);
        args.removeLast();  // after the last NUL
        return args;
    }

private:
    QString ReleaseFile() const { return bin.path() + "/release"; }
    QTemporaryDir bin;
    QByteArray oldPath;
};
