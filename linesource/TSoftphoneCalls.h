// When a softphone on this desktop is in a call, from the capture streams the sound server has
// open: a program (not this one) whose capture stream on a microphone stays open for 1 s is in
// a call from the moment it opened; the call ends when the program has had no capture stream
// for 2 s (a stream reopened within 2 s is the same call). Which programs count: those named in
// "Programs that make calls", or, when that list is empty, any program but those named in
// "Programs never recorded". Plain logic over what the caller observed; main thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <vector>

struct TServerStream {
    enum class Kind { Capture, Playback };
    Kind Type = Kind::Capture;
    unsigned Index = 0;
    QString Application;  // the program's name (application.name)
    QString Binary;       // its executable (application.process.binary)
    long long ProcessId = 0;
    bool Own = false;        // a stream of this program
    bool Corked = false;     // paused
    bool OnMonitor = false;  // a capture of a sink's monitor, not of a microphone
    QString Device;          // capture: the source; playback: the monitor of its sink
};

class TSoftphoneCalls {
public:
    static constexpr double kStartSeconds = 1.0;
    static constexpr double kEndSeconds = 2.0;

    struct Step {
        enum class Kind {
            Watch,  // a program opened a capture stream: start recording its sides
            Drop,   // it closed before 1 s: forget what was recorded
            Begin,  // the call is decided; Time = when its stream opened
            End,    // the call is over; Time = when its last stream closed
        };
        Kind Type;
        QString Program;  // the key of the program: its name (a program may play and capture
                          // from processes of its own)
        QString Name;     // how the program calls itself
        double Time = 0;
    };

    TSoftphoneCalls(QStringList makeCalls, QStringList neverRecorded);
    // Whether a capture stream can make a call.
    bool Counts(const TServerStream& s) const;
    static QString KeyOf(const TServerStream& s);
    // The streams open now (all of them; those that do not count are skipped), at `now` seconds.
    void Update(const std::vector<TServerStream>& streams, double now, std::vector<Step>& steps);
    // A program whose call was ended from outside (overtime) or that found no channel: nothing
    // more of it until its streams have closed.
    void Ignore(const QString& program);
    // Forgets every program (the sound server went away); no steps.
    void Clear() { programs_.clear(); }
    bool Watching() const { return !programs_.empty(); }
    bool InCall(const QString& program) const;

private:
    struct Program {
        QString Name;
        double OpenSince = -1;
        double ClosedSince = -1;
        bool InCall = false;
        bool Ignored = false;
    };
    static bool Named(const TServerStream& s, const QStringList& names);
    QStringList makeCalls_, neverRecorded_;
    std::map<QString, Program> programs_;
};
