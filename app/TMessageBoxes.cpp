/*
 * Implements the message sink with Qt dialogs, each call first making sure a widget application
 * exists and otherwise returning a neutral answer. Show opens a self-deleting box and returns at
 * once; the other calls run modal dialogs parented through Owner. ShowAndWait, Choose and
 * ChooseFolder also refuse to block on platforms with no real display.
 */
#include "TMessageBoxes.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

// False without a QApplication, or on the offscreen and minimal platforms, where nobody could
// answer a modal dialog.
bool CanAsk() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    const QString platform = QGuiApplication::platformName();
    return platform != "offscreen" && platform != "minimal";
}

}  // namespace

QWidget* TMessageBoxes::Owner() const {
    QWidget* asking = QApplication::activeModalWidget();
    while (asking && asking->testAttribute(Qt::WA_DeleteOnClose)) asking = asking->parentWidget();
    return asking ? asking : owner_.data();
}

void TMessageBoxes::Show(const QString& text) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    // Owned by the main window, which outlives it; nothing is ever parented to it (Owner).
    auto* box = new QMessageBox(QMessageBox::NoIcon, QApplication::applicationName(), text,
                                QMessageBox::Ok, owner_.data());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void TMessageBoxes::ShowAndWait(const QString& text) {
    if (!CanAsk()) return;
    QMessageBox box(QMessageBox::Warning, QApplication::applicationName(), text, QMessageBox::Ok,
                    Owner());
    box.exec();
}

bool TMessageBoxes::Confirm(const QString& text) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    return QMessageBox::question(Owner(), QApplication::applicationName(), text,
                                 QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Cancel) == QMessageBox::Ok;
}

bool TMessageBoxes::InputQuery(const QString& caption, const QString& prompt, QString& value) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    bool ok = false;
    QString answer = QInputDialog::getText(Owner(), caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok) value = answer;
    return ok;
}

int TMessageBoxes::Choose(const QString& text, const QStringList& buttons) {
    // With no display the base sink gives the answer.
    if (!CanAsk()) return TMessages::Choose(text, buttons);
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text,
                    QMessageBox::NoButton, Owner());
    QList<QAbstractButton*> added;
    for (const QString& caption : buttons) added << box.addButton(caption, QMessageBox::ActionRole);
    box.exec();
    // indexOf gives -1 when the clicked button is none of the added ones.
    return static_cast<int>(added.indexOf(box.clickedButton()));
}

bool TMessageBoxes::ChooseFolder(const QString& caption, QString& folder) {
    if (!CanAsk()) return false;
    const QString answer = QFileDialog::getExistingDirectory(Owner(), caption, folder);
    // An empty answer means the dialog was cancelled, and folder is left as it was.
    if (answer.isEmpty()) return false;
    folder = answer;
    return true;
}
