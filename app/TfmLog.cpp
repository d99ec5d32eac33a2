/*
 * Builds the "Events" window over a TEventLog. It loads the log file into the log and shows all
 * its lines in a read-only, unwrapped monospace text box. Each new line is appended as the log
 * reports it, and the whole text is reloaded when the log is cleared. Position and size come from
 * the "General" section of the settings at construction and are written back there in the
 * destructor; fixed defaults are used when no settings object is given.
 */
#include "TfmLog.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "CoreTexts.h"
#include "TEventLog.h"
#include "TIniFile.h"

TfmLog::TfmLog(TEventLog* log, TIniFile* settings, const QString& logFileName, QWidget* parent)
    : QWidget(parent, Qt::Window), log_(log), settings_(settings) {
    setWindowTitle("Events");
    memo_ = new QPlainTextEdit(this);
    memo_->setReadOnly(true);
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono("Courier New");
    mono.setStyleHint(QFont::Monospace);
    memo_->setFont(mono);
    clear_ = new QPushButton("Clear", this);
    clear_->setObjectName("btnClear");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(clear_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memo_);
    layout->addLayout(buttons);

    int top = settings_ ? settings_->ReadInteger("General", "fmLogTop", 153) : 153;
    int left = settings_ ? settings_->ReadInteger("General", "fmLogLeft", 52) : 52;
    int width = settings_ ? settings_->ReadInteger("General", "fmLogWidth", 269) : 269;
    int height = settings_ ? settings_->ReadInteger("General", "fmLogHeight", 409) : 409;
    setGeometry(left, top, width, height);

    connect(clear_, &QPushButton::clicked, this, [this] { log_->Clear(); });
    // Queued, so the text box is updated on a later pass of the event loop in this window's
    // thread, not inside the log's own call.
    connect(log_, &TEventLog::lineAppended, this,
            [this](const QString& line) { memo_->appendPlainText(line); }, Qt::QueuedConnection);
    connect(log_, &TEventLog::cleared, this, &TfmLog::Reload, Qt::QueuedConnection);

    log_->Load(logFileName);
    // Reload runs after Load, so the box starts with the lines just read.
    Reload();
    log_->LogGeneral(CoreTexts::kNewSession);
}

TfmLog::~TfmLog() {
    if (!settings_) return;
    settings_->BeginUpdate();
    settings_->WriteInteger("General", "fmLogTop", geometry().top());
    settings_->WriteInteger("General", "fmLogLeft", geometry().left());
    settings_->WriteInteger("General", "fmLogWidth", geometry().width());
    // These are the same keys the constructor reads, so the next window opens where this one was.
    settings_->WriteInteger("General", "fmLogHeight", geometry().height());
    settings_->EndUpdate();
}

// Replaces the whole text, which also drops lines that were appended before a clear.
void TfmLog::Reload() { memo_->setPlainText(log_->Lines().join('\n')); }
