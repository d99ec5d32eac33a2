/*
 * Builds the fixed-size Instructions dialog: a white header with the icon and a bold title, the
 * instruction text wrapped below it, and a "Don't show this message again" box beside Close. The
 * check box is kept as a member, so whoever opened the dialog can read it through DontShowAgain
 * when the dialog finishes.
 */
#include "TfmInstructions.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "TPictures.h"

QString TfmInstructions::Text() {
    return "This demo simulates the actual function of the recorder. \r\n\r\nThe recorder has its "
           "own device connected to analog lines and functions automatically. When you pick up "
           "the handset it starts recording. When you hang it up it stops and saves the "
           "conversation to you hard disk. To simulate the function here click the record "
           "button to start recording and click it again to terminate it. \r\n\r\nYour "
           "soundcard microphone is used as the input. \r\n\r\nAll other functions regarding "
           "functionality are the same.";
}

TfmInstructions::TfmInstructions(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Instructions");
    auto* header = new QWidget(this);
    // Without auto-fill, the Window colour set below is not painted and the header keeps the
    // dialog's background.
    header->setAutoFillBackground(true);
    QPalette pal = header->palette();
    pal.setColor(QPalette::Window, Qt::white);
    header->setPalette(pal);
    auto* picture = new QLabel(header);
    picture->setPixmap(TPictures::AppIcon().pixmap(48, 48));
    auto* title = new QLabel("How to use this demo software", header);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 3);
    title->setFont(f);
    auto* hl = new QHBoxLayout(header);
    hl->addWidget(picture);
    hl->addWidget(title, 1);

    QString text = Text();
    // The text carries CR LF pairs, and each pair becomes a single newline before it reaches the
    // label.
    text.replace("\r\n", "\n");
    auto* body = new QLabel(text, this);
    body->setObjectName("lblText");
    body->setWordWrap(true);
    dontShow_ = new QCheckBox("Don't show this message again", this);
    auto* close = new QPushButton("Close", this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(dontShow_);
    bottom->addStretch(1);
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    // Stretch 1 lets the wrapped text take the height left over by the header and the button row.
    layout->addWidget(body, 1);
    layout->addLayout(bottom);
    setFixedSize(460, 360);
}
