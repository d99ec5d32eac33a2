/*
 * Shared plumbing for the settings pages. The constructor names the page. Spin and SpinEdit create
 * a named control with the bounds and step of a TRange. Each Bind method connects a control's
 * change signal to the session setter for one TLiveSettings member.
 */
#include "TConfigPage.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>

#include "TLiveSettings.h"
#include "TSpinEdit.h"

TConfigPage::TConfigPage(TConfigSession& session, const QString& name, QWidget* parent)
    : QWidget(parent), session_(session) {
    setObjectName(name);
}

QSpinBox* TConfigPage::Spin(const QString& name, TConfigSession::TRange range) {
    auto* s = Named(new QSpinBox(this), name);
    s->setRange(range.Min, range.Max);
    s->setSingleStep(range.Step);
    return s;
}

TSpinEdit* TConfigPage::SpinEdit(const QString& name, TConfigSession::TRange range) {
    auto* s = Named(new TSpinEdit(this), name);
    s->setRange(range.Min, range.Max);
    s->setSingleStep(range.Step);
    return s;
}

void TConfigPage::BindFlag(QCheckBox* box, bool TLiveSettings::*member) {
    // The Loading check runs at each signal, so values that ShowSettings sets under a TLoading
    // guard are not written back to the session.
    connect(box, &QCheckBox::toggled, this, [this, member](bool on) {
        if (!Loading()) session_.SetFlag(member, on);
    });
}

void TConfigPage::BindNumber(QSpinBox* box, int TLiveSettings::*member) {
    connect(box, &QSpinBox::valueChanged, this, [this, member](int v) {
        if (!Loading()) session_.SetNumber(member, v);
    });
}

void TConfigPage::BindText(QLineEdit* edit, QString TLiveSettings::*member) {
    connect(edit, &QLineEdit::textChanged, this, [this, member](const QString& t) {
        if (!Loading()) session_.SetText(member, t);
    });
}
