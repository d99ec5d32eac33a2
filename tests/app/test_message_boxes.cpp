// The program's message boxes in any order of the user's (or a screen reader's) actions: a box
// that only shows a text may be closed while a question asked after it is still open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "TMessageBoxes.h"

namespace {

// The open box whose text is `text`, or the open input dialog when `text` is empty.
QDialog* OpenDialog(const QString& text) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible()) continue;
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->text() == text) return box;
        if (auto* input = qobject_cast<QInputDialog*>(w); input && text.isEmpty()) return input;
    }
    return nullptr;
}

}  // namespace

TEST(MessageBoxes, AQuestionOutlivesTheTextBoxThatWasActiveWhenItWasAsked) {
    QMainWindow window;
    window.show();
    TMessageBoxes boxes;
    boxes.SetOwner(&window);
    struct Case {
        const char* name;
        std::function<bool()> ask;
        QString text;  // of the question's box; empty for the input dialog
    };
    QString value = "memo";
    const std::vector<Case> cases = {
        {"Confirm", [&] { return boxes.Confirm("Delete?"); }, "Delete?"},
        {"InputQuery", [&] { return boxes.InputQuery("Memo", "Text", value); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.Show("Export completed");
        QDialog* shown = OpenDialog("Export completed");
        ASSERT_NE(shown, nullptr);
        shown->activateWindow();
        QApplication::setActiveWindow(shown);
        bool closedFirst = false;
        // While the question waits: the text box is closed first, then the question answered.
        QTimer::singleShot(50, [&] {
            if (QDialog* text = OpenDialog("Export completed")) {
                text->accept();
                closedFirst = true;
            }
            QTimer::singleShot(50, [&] {
                if (QDialog* question = OpenDialog(c.text)) question->reject();
            });
        });
        c.ask();
        EXPECT_TRUE(closedFirst);
        QApplication::processEvents();
        EXPECT_EQ(OpenDialog("Export completed"), nullptr);
    }
}
