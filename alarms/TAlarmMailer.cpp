/*
 * Turns each alarm into an SMTP job and sends the jobs on one worker thread. A Send method calls
 * Queue on the owning thread: Queue checks the settings, composes a TAlarmMessage and pushes a
 * TJob under queueMutex_. Work takes the jobs in order and runs each transfer with stop_, and
 * Report logs the outcome and posts the signals back to the owning thread. The destructor sets
 * stop_ and empties the queue under the lock, so the worker leaves without reporting.
 */
#include "TAlarmMailer.h"

#include <curl/curl.h>

#include <QSysInfo>
#include <exception>

#include "AlarmsTexts.h"
#include "CoreTexts.h"
#include "TAlarmMessage.h"
#include "TClock.h"
#include "TEventLog.h"

namespace {

// The name we give in EHLO: this machine's host name when it is a plain DNS name.
std::string HeloName() {
    // For example, "rec-01.lan" is given as it is, while a name that holds "ü" or "_" gives an
    // empty string.
    const QString name = QSysInfo::machineHostName();
    if (name.isEmpty()) return std::string();
    for (QChar c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != '-' && c != '.')
            return std::string();
    return name.toStdString();
}

void LogLine(const QString& text) {
    // A log that cannot save its overflow keeps the line in memory; nothing more to do here.
    try {
        LogGeneral(text);
    } catch (const std::exception&) {
    }
}
void LogLine(const char* text) {
    LogLine(QString::fromUtf8(text));
}

// A settings value as the log shows it: a control character in it starts no line of its own.
QString Shown(QString text) {
    // Each control character becomes U+FFFD, so a line break stored in a setting cannot start a
    // second log line.
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control) c = QChar::ReplacementCharacter;
    return text;
}

}  // namespace

TAlarmMailer::TAlarmMailer(const TLiveSettings& settings, QObject* parent)
    : QObject(parent), settings_(settings) {
    // Initialised before the worker starts and cleaned up only after it is joined, so every
    // transfer runs inside that span.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    worker_ = std::thread([this] { Work(); });
}

TAlarmMailer::~TAlarmMailer() {
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        stop_ = true;
        // Jobs not yet taken are dropped here under the lock, so the worker, woken by stop_, never
        // starts another.
        queue_.clear();
    }
    wake_.notify_all();
    worker_.join();
    curl_global_cleanup();
}

void TAlarmMailer::SendOverTimeMail(int channel) {
    Queue(TMailKind::OverTime, AlarmsTexts::kMailOverTimeSubject,
          {AlarmsTexts::kMailOverTimeLine + QString::number(channel)});
}

void TAlarmMailer::SendSoftwareErrorMail() {
    Queue(TMailKind::SoftwareError, AlarmsTexts::kMailSoftwareSubject,
          {AlarmsTexts::kMailSoftwareLine1, AlarmsTexts::kMailSoftwareLine2});
}

void TAlarmMailer::SendHddFullMail() {
    Queue(TMailKind::HddFull, AlarmsTexts::kMailHddFullSubject,
          {AlarmsTexts::kMailHddFullLine1, AlarmsTexts::kMailHddFullLine2});
}

void TAlarmMailer::SendMediumNeededMail(const QString& label) {
    // Reported as an HddFull mail, with the backup-medium line between the two HDD-full lines.
    Queue(TMailKind::HddFull, AlarmsTexts::kMailHddFullSubject,
          {AlarmsTexts::kMailHddFullLine1, QString(AlarmsTexts::kInsertBackupMedium).arg(label),
           AlarmsTexts::kMailHddFullLine2});
}

void TAlarmMailer::TestServer() {
    Queue(TMailKind::Test, AlarmsTexts::kMailTestSubject, {AlarmsTexts::kMailTestLine});
}

void TAlarmMailer::Queue(TMailKind kind, const QString& subject, QStringList lines) {
    const TLiveSettings& s = settings_;
    if (!s.chkSmtp) return;
    TAlarmMessage message;
    message.Date = TClock::Instance().Now().date();
    message.SenderName = CoreTexts::kAppTitle;
    message.Sender = s.edtSmtpUserID;
    message.Subject = subject;
    // The body ends with an empty line and "Reported by " followed by the application title.
    message.Body = lines << QString()
                         << AlarmsTexts::kMailReportedBy + QString(CoreTexts::kAppTitle);
    // An address that slipped into the settings file past the configuration's check is never
    // put into the envelope.
    if (!TAlarmMessage::IsValidAddress(s.edtSmtpUserID)) {
        LogLine(QString(AlarmsTexts::kMailSenderRefused)
                    .arg(QString(AlarmsTexts::kMailUserIdField), Shown(s.edtSmtpUserID)));
        return;
    }
    const QString recipients[] = {s.edtRecipient1, s.edtRecipient2, s.edtRecipient3};
    for (int i = 0; i < 3; ++i) {
        if (TAlarmMessage::IsValidAddress(recipients[i]))
            message.Recipients << recipients[i];
        else
            LogLine(QString(AlarmsTexts::kMailAddressLeftOut)
                        .arg(QString(AlarmsTexts::kMailRecipientField).arg(i + 1),
                             Shown(recipients[i])));
    }
    if (message.EnvelopeRecipients().empty()) {
        LogLine(AlarmsTexts::kMailNoRecipient);
        return;
    }

    TJob job{kind, {}};
    job.transfer.Host = s.edtServerName.trimmed().toStdString();
    // Port and time-outs are copied into the job now, so changing them later does not affect mails
    // already queued.
    job.transfer.Port = Port;
    job.transfer.HeloName = HeloName();
    job.transfer.From = message.EnvelopeFrom();
    job.transfer.Recipients = message.EnvelopeRecipients();
    job.transfer.Content = message.Content();
    job.transfer.ConnectTimeoutMs = ConnectTimeoutMs;
    job.transfer.TransferTimeoutMs = TransferTimeoutMs;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void TAlarmMailer::Work() {
    for (;;) {
        TJob job;
        {
            std::unique_lock<std::mutex> lock(queueMutex_);
            // Waits until there is a job or the destructor asks to stop; stop_ wins over a
            // non-empty queue.
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (stop_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        // Run is given stop_ so the destructor can cut a transfer short; an aborted transfer is
        // not reported.
        const TSmtpTransfer::TOutcome outcome = job.transfer.Run(stop_);
        if (outcome.Result == TSmtpTransfer::TResult::Aborted) return;
        Report(job.kind, outcome);
    }
}

void TAlarmMailer::Report(TMailKind kind, const TSmtpTransfer::TOutcome& outcome) {
    using R = TSmtpTransfer::TResult;
    if (outcome.DisconnectFailed) LogLine(AlarmsTexts::kMailCannotDisconnect);
    // Every result except Sent logs the connect failure, a refused mail as well as a failed
    // connection.
    if (outcome.Result != R::Sent) LogLine(AlarmsTexts::kMailCannotConnect);
    const bool sent = outcome.Result == R::Sent;
    // A Test that ends in neither ConnectFailed nor a failed QUIT completes, whatever the server
    // did with the mail itself; a Sent test whose QUIT went unanswered does not complete.
    const bool completed =
        kind == TMailKind::Test && outcome.Result != R::ConnectFailed && !outcome.DisconnectFailed;
    // Posted to this object: the destructor joins the worker before the object goes, and
    // removes whatever is still posted.
    QMetaObject::invokeMethod(
        this,
        [this, kind, sent, completed] {
            if (completed) emit testCompleted(QString::fromUtf8(AlarmsTexts::kMailTestCompleted));
            emit mailFinished(kind, sent);
        },
        Qt::QueuedConnection);
}
