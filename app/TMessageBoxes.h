// The program's message boxes: the message sink that shows texts, questions and input boxes
// as windows. Main thread only.
// A box that only shows a text stays open while the program goes on and deletes itself when it
// is closed, in any order with other windows (a screen reader may act on the main window while
// it is open). So no dialog is ever parented to such a box: each question belongs to the dialog
// that asked it, or else to the owner, the main window.
#pragma once

#include <QPointer>
#include <QWidget>

#include "TMessages.h"

class TMessageBoxes : public TMessages {
public:
    // The main window; until it is set, boxes have no parent.
    void SetOwner(QWidget* owner) { owner_ = owner; }

    void Show(const QString& text) override;
    // Nothing with no display (the program's start says it on stderr).
    void ShowAndWait(const QString& text) override;
    bool Confirm(const QString& text) override;
    bool InputQuery(const QString& caption, const QString& prompt, QString& value) override;
    // With no display to show them on (the offscreen and minimal platforms), questions that
    // would block the start are answered as cancelled and the text goes to the diagnostics.
    int Choose(const QString& text, const QStringList& buttons) override;
    bool ChooseFolder(const QString& caption, QString& folder) override;

private:
    // The parent of a new dialog: the modal dialog that is asking, passing over boxes that
    // delete themselves when closed, else the owner.
    QWidget* Owner() const;

    QPointer<QWidget> owner_;
};
