// One alarm mail as it goes to the server: its headers, its body and its envelope, composed on
// the thread that raises the alarm. The results are standard strings in UTF-8, so the sending
// thread gets its own copy and shares nothing with the settings it was made from.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

class TAlarmMessage {
public:
    QDate Date;          // the Date header is this day at midnight, local time
    QString SenderName;  // display name of From
    QString Sender;      // the user ID: "address" or "Name <address>"; also the Reply-To
    QString Subject;
    QStringList Body;        // lines, each ended with CRLF
    QStringList Recipients;  // "address" or "Name <address>", in order; empty texts are skipped

    // The address part of "Name <address>", or the trimmed text when it has no angle brackets.
    static QString AddressOf(const QString& text);
    // True for a text the mail can carry as its sender or a recipient: empty (none), an address,
    // or "Name <address>" with nothing after the ">". The address goes into the envelope
    // ("RCPT TO:<address>"), so it may hold no angle bracket and no white space, which would
    // end it there and add parameters of the sender's choosing to the command; and no part of
    // the text may hold a control character.
    static bool IsValidAddress(const QString& text);

    // Headers, an empty line and the body, lines ended with CRLF.
    std::string Content() const;
    // The arguments of MAIL FROM and of each RCPT TO, "<address>".
    std::string EnvelopeFrom() const;
    std::vector<std::string> EnvelopeRecipients() const;

private:
    QStringList UsedRecipients() const;
};
