// Hands a message to the desktop's mail program with its compose window shown, through
// `xdg-email` (xdg-utils): the user picks the recipients and sends it. xdg-email is started and
// not waited for: it may run a mail program that was not open yet in the foreground until the
// user closes it, and a mail program that stays open is a success. Its end is watched: an exit
// status that says xdg-email failed is told through ended(). Its standard error goes to a
// temporary file (the mail program it starts inherits it and may write to it for as long as it
// runs; a pipe would break under it when this program ends), its other streams to /dev/null.
// At the program's end a xdg-email still running is ended; the mail program stays (xdg-email
// runs it as its child, not in its place). Main thread only.
#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

class TMailHandOff : public QObject {
    Q_OBJECT
public:
    explicit TMailHandOff(QObject* parent = nullptr);
    ~TMailHandOff() override;

    // The command line given to xdg-email: the body, then one --attach per file.
    static QStringList Arguments(const QString& body, const QStringList& attachments);
    // Starts xdg-email and returns at once. False with `error` (a text for the user) when there
    // is no xdg-email to start.
    bool Compose(const QString& body, const QStringList& attachments, QString* error);
    // The hand-offs whose xdg-email is still running.
    int Running() const;
    // What the user is told when xdg-email has ended: empty for success, else the failure with
    // what xdg-email said on its standard error.
    static QString Verdict(QProcess::ExitStatus status, int exitCode, const QString& said);

signals:
    // A hand-off's xdg-email has ended (or could not be started); `failure` is empty on success.
    void ended(const QString& failure);

private:
    int running_ = 0;
};
