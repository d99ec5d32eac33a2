// Program entry: one instance per user, the executable's folder as the working directory, the
// modules in their order, and an orderly end on Exit, log-off, shut-down and SIGTERM/SIGINT/
// SIGHUP.
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QSessionManager>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>

#include "CoreTexts.h"
#include "TEventLog.h"
#include "TLineSourceChoice.h"
#include "TMessages.h"
#include "TPelmApplication.h"
#include "TPelmGlobals.h"
#include "TSingleInstance.h"
#include "TfmPelmUsb.h"

namespace {

// Both ends of a socket pair: OnSignal writes to end 1 and the notifier set up in main reads end
// 0, so a signal becomes a call on the event loop. Both stay -1 when socketpair fails, and then no
// handler is installed.
int signalPipe[2] = {-1, -1};

// Runs in signal context, so it does nothing but one write(2), which is async-signal-safe; the
// byte's value is never looked at.
void OnSignal(int) {
    char c = 1;
    ssize_t ignored = ::write(signalPipe[1], &c, 1);
    (void)ignored;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(CoreTexts::kAppTitle);
    // The desktop matches the window to the installed menu entry, and so to its icon.
    QGuiApplication::setDesktopFileName(PELM_APP_ID);
    // The event loop keeps running after the last window is hidden or closed, so the window can go
    // away without app.exec() returning.
    QApplication::setQuitOnLastWindowClosed(false);

    TSingleInstance instance;
    if (!instance.Acquire()) return 0;  // the running one shows itself

    TPelmGlobals& g = TPelmGlobals::Instance();
    // Relative paths used later resolve against the executable's folder; when the change fails,
    // ProgramDir is left unset and only the message is shown.
    if (QDir::setCurrent(QCoreApplication::applicationDirPath()))
        g.ProgramDir = QDir::currentPath();
    else
        ShowMessage(CoreTexts::kErrorStartingDir);

    QStringList args = QCoreApplication::arguments().mid(1);
    QString lineSourceError;
    TLineSourceChoice::Override(args, &lineSourceError);
    // A line source option that cannot be used ends the program with exit code 2 before any module
    // is created.
    if (!lineSourceError.isEmpty()) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(lineSourceError));
        return 2;
    }
    TPelmApplication program(args);
    if (!program.Start()) {
        // Exit code 1; the reason is printed only when the start set one.
        if (!g.StartupAbortReason.isEmpty())
            std::fprintf(stderr, "%s\n", qUtf8Printable(g.StartupAbortReason));
        return 1;
    }
    TfmPelmUsb* main = program.MainWindow();

    // Emitted when a later launch fails Acquire, so the existing window is brought back instead.
    QObject::connect(&instance, &TSingleInstance::showRequested, main, [main] {
        main->Restore();
        if (main->isVisible()) LogGeneral(CoreTexts::kShownOnRequest);
    });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, main,
                     [main](QSessionManager&) { main->SessionEnding(); });

    // Signals are caught only after the main window exists, so ExitProgram always has a target;
    // SA_RESTART keeps system calls the signal interrupts from failing with EINTR.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) == 0) {
        auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, main, [main] {
            char c;
            // The byte is drained so the notifier does not fire again for the same signal.
            ssize_t ignored = ::read(signalPipe[0], &c, 1);
            (void)ignored;
            main->ExitProgram();
        });
        struct sigaction sa {};
        sa.sa_handler = OnSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &sa, nullptr);
        sigaction(SIGINT, &sa, nullptr);
        sigaction(SIGHUP, &sa, nullptr);
    }

    // Run comes before exec, so the modules are started before any event is handled.
    program.Run();
    return app.exec();
}
