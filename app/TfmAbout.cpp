/*
 * Builds a fixed-size About dialog showing the application icon, the program title and version in
 * a larger bold font, and an Ok button that accepts the dialog.
 */
#include "TfmAbout.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "CoreTexts.h"
#include "TPictures.h"

QString TfmAbout::VersionText() {
    return QString(CoreTexts::kAppTitle) + "  v" + CoreTexts::kVersion;
}

TfmAbout::TfmAbout(QWidget* parent) : QDialog(parent) {
    setWindowTitle("About");
    auto* icon = new QLabel(this);
    icon->setPixmap(TPictures::AppIcon().pixmap(64, 64));
    icon->setAlignment(Qt::AlignCenter);
    auto* title = new QLabel(VersionText(), this);
    title->setObjectName("lblVersion");
    title->setAlignment(Qt::AlignCenter);
    QFont f = title->font();
    // Four points larger than the label's inherited size.
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    title->setFont(f);
    auto* ok = new QPushButton("Ok", this);
    // Default button, so Enter closes the dialog.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(icon);
    layout->addWidget(title);
    layout->addWidget(ok, 0, Qt::AlignCenter);
    setFixedSize(320, 200);
}
