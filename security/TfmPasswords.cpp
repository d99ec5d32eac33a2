/*
 * Builds the two modal password windows in code. TfmNewPassword writes an accepted password into
 * one of two strings its caller holds, choosing the string by Kind. TfmPassProtection only
 * compares what is typed with the expected text after the window returns. Both ignore close events
 * and have an empty reject, so leaving happens only through Ok. Prepare sets the position and
 * clears the fields before exec, and tests call it on its own to drive the windows.
 */
#include "TfmPasswords.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "SecurityTexts.h"
#include "TMessages.h"
#include "TPictures.h"

namespace {

// CustomizeWindowHint with only WindowTitleHint keeps the title bar but drops its close, minimize
// and maximize buttons.
constexpr Qt::WindowFlags kNoTitleButtons =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

QLineEdit* PasswordField(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setEchoMode(QLineEdit::Password);
    e->setStyleSheet("lineedit-password-character: 42;");  // "*" for each character
    return e;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// New password

TfmNewPassword::TfmNewPassword(QString& adminPassword, QString& accessPassword,
                               QWidget* configWindow, QWidget* parent)
    : QDialog(parent, kNoTitleButtons),
      adminPassword_(adminPassword),
      accessPassword_(accessPassword),
      configWindow_(configWindow) {
    setObjectName("fmNewPassword");
    setWindowTitle(SecurityTexts::kPasswordProtection);
    setModal(true);
    edtPass = PasswordField(this, "edtPass");
    edtNewpass = PasswordField(this, "edtNewpass");
    btnOk = new QPushButton(SecurityTexts::kOk, this);
    btnOk->setObjectName("btnOk");
    btnOk->setDefault(true);
    auto* form = new QFormLayout;
    form->addRow(SecurityTexts::kNewPassword, edtPass);
    form->addRow(SecurityTexts::kNewPasswordConfirm, edtNewpass);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    auto* l = new QVBoxLayout(this);
    l->addLayout(form);
    l->addLayout(buttons);
    l->setSizeConstraint(QLayout::SetFixedSize);
    connect(btnOk, &QPushButton::clicked, this, &TfmNewPassword::btnOkClick);
}

void TfmNewPassword::ClearFields() {
    edtPass->clear();
    edtNewpass->clear();
    edtPass->setFocus();
}

void TfmNewPassword::Prepare(int kind) {
    Kind = kind;
    if (configWindow_) {
        const QPoint at = configWindow_->frameGeometry().topLeft();
        // Opens 50 pixels right of and 100 pixels below the configuration window's top-left
        // corner.
        move(at.x() + 50, at.y() + 100);
    }
    ClearFields();
}

void TfmNewPassword::AskNewPassword(int kind) {
    Prepare(kind);
    exec();
}

void TfmNewPassword::btnOkClick() {
    const QString first = edtPass->text();
    // A mismatch shows a message, clears both fields and keeps the window open.
    if (first != edtNewpass->text()) {
        ShowMessage(SecurityTexts::kConfirmationFailed);
        ClearFields();
        return;
    }
    // A matching but empty entry is cleared without a message, and the window stays open.
    if (first.isEmpty()) {
        ClearFields();
        return;
    }
    // Kind 2 sets the access password; any other kind sets the administrator password.
    if (Kind == 2)
        accessPassword_ = first;
    else
        adminPassword_ = first;
    ClearFields();
    accept();
}

// Ignoring the close event, for example from Alt+F4, keeps the window open until Ok.
void TfmNewPassword::closeEvent(QCloseEvent* e) { e->ignore(); }

// ---------------------------------------------------------------------------------------------
// Password prompt

TfmPassProtection::TfmPassProtection(QWidget* mainWindow) : QDialog(mainWindow, kNoTitleButtons) {
    setObjectName("fmPassProtection");
    setWindowTitle(SecurityTexts::kPasswordProtection);
    setModal(true);
    auto* picture = new QLabel(this);
    picture->setPixmap(TPictures::AppIcon().pixmap(48, 48));
    edtPass = PasswordField(this, "edtPass");
    btnOk = new QPushButton(SecurityTexts::kOk, this);
    btnOk->setObjectName("btnOk");
    btnOk->setDefault(true);
    btnOk->setAutoDefault(true);
    auto* form = new QFormLayout;
    form->addRow(SecurityTexts::kPassword, edtPass);
    auto* top = new QHBoxLayout;
    top->addWidget(picture);
    top->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    auto* l = new QVBoxLayout(this);
    l->addLayout(top);
    l->addLayout(buttons);
    l->setSizeConstraint(QLayout::SetFixedSize);
    // Ok accepts whatever was typed; CheckPassword judges the text after exec returns.
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
}

void TfmPassProtection::Prepare(const QString& expected) {
    Expected = expected;
    edtPass->clear();
    // Sizing first makes rect() the final size, so the centring below is exact.
    adjustSize();
    if (QWidget* main = parentWidget()) {
        QRect r = rect();
        r.moveCenter(main->frameGeometry().center());
        move(r.topLeft());
    }
    edtPass->setFocus();
}

bool TfmPassProtection::Matches() const { return edtPass->text() == Expected; }

bool TfmPassProtection::CheckPassword(const QString& expected) {
    Prepare(expected);
    exec();
    const bool ok = Matches();
    // Cleared after the comparison, so the typed password does not remain in the field.
    edtPass->clear();
    return ok;
}

void TfmPassProtection::closeEvent(QCloseEvent* e) { e->ignore(); }
