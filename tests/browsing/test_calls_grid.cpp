// The logger grid: its columns over the Calls table, and the rows an action targets.
#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "DatabaseFixture.h"
#include "TCallsGrid.h"
#include "TDatasetGrid.h"
#include "TGridNavigator.h"
#include "TLoggerModel.h"
#include "TfmPelmorantDB.h"

TEST_F(DatabaseFixture, LoggerGridShowsTheCallsInItsColumnsAndTargetsRowsInSelectionOrder) {
    TfmPelmorantDB db(globals, settings);
    ASSERT_TRUE(db.OpenDatabase());
    for (int i = 0; i < 4; ++i) {
        db.Calls().ForTests().Calls.Append();
        db.Calls().ForTests().Calls.FieldByName("callID").SetAsString("call" + std::to_string(i));
        // Channels alternate 0,1,0,1 and memos run "memo 0" to "memo 3", so row 2 of the Memo
        // column (index 7) reads "memo 2".
        db.Calls().ForTests().Calls.FieldByName("Channel").SetAsInteger(i % 2);
        db.Calls().ForTests().Calls.FieldByName("Memo").SetAsString("memo " + std::to_string(i));
        db.Calls().ForTests().Calls.Post();
    }
    TLoggerModel model(db.Calls());
    TCallsGrid grid;
    TDatasetGrid::Attach(&model, &grid);
    ASSERT_EQ(model.columnCount(), 9);
    QStringList titles;
    for (int c = 0; c < model.columnCount(); ++c)
        titles << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(titles, QStringList({"Channel", "Date", "Time", "Duration", "Direction",
                                   "DTMF digits", "Caller ID", "Memo", "Medium label"}));
    // Never narrower than the title, the widest value of the column's format, or the width
    // the grid was designed with; one line a row, long texts cut with an ellipsis.
    const QFontMetrics text(grid.font());
    // Widths are compared with the font's advance of a sample value, so the checks hold for any
    // font size.
    EXPECT_GE(grid.columnWidth(1), text.horizontalAdvance(TDatasetModel::SampleDate()));
    EXPECT_GE(grid.columnWidth(2), text.horizontalAdvance(TDatasetModel::SampleTime()));
    // Duration (column 3) must fit both its designed 55 pixels and a full 00:00:00 value. Medium
    // label (column 8) must fit both 100 pixels and its longest text.
    EXPECT_GE(grid.columnWidth(3), std::max(55, text.horizontalAdvance("00:00:00")));
    EXPECT_GE(grid.columnWidth(8), std::max(100, text.horizontalAdvance("Main storage medium")));
    EXPECT_GE(grid.columnWidth(5), text.horizontalAdvance("DTMF digits"));
    EXPECT_FALSE(grid.wordWrap());
    EXPECT_EQ(grid.textElideMode(), Qt::ElideRight);
    // A default row height under two text lines confirms one line per row.
    EXPECT_LT(grid.verticalHeader()->defaultSectionSize(), 2 * text.height());
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.data(model.index(2, 7), Qt::DisplayRole).toString(), "memo 2");

    // No selection: the current row; none at all: nothing.
    ICallRows& rows = grid;
    // Nothing is selected and there is no current row yet, so the target list is empty.
    EXPECT_TRUE(rows.TargetRows().empty());
    rows.SetCurrentRow(1);
    EXPECT_EQ(rows.TargetRows(), std::vector<int>{1});
    // With the selection cleared, the current row is still the target.
    rows.ClearRowSelection();
    EXPECT_EQ(rows.TargetRows(), std::vector<int>{1});
    // Selected rows in the order they were selected, not in row order.
    grid.selectionModel()->select(model.index(3, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    grid.selectionModel()->select(model.index(0, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(rows.TargetRows(), (std::vector<int>{3, 0}));
}

TEST_F(DatabaseFixture, TheGridsContextMenuAndKeys) {
    TfmPelmorantDB db(globals, settings);
    ASSERT_TRUE(db.OpenDatabase());
    for (int i = 0; i < 3; ++i) {
        db.Calls().ForTests().Calls.Append();
        db.Calls().ForTests().Calls.FieldByName("callID").SetAsString("call" + std::to_string(i));
        db.Calls().ForTests().Calls.Post();
    }
    TLoggerModel model(db.Calls());
    QWidget window;
    auto* grid = new TCallsGrid(&window);
    auto* other = new QLineEdit(&window);
    other->move(0, 300);
    TDatasetGrid::Attach(&model, grid);
    QAction memo("Memo...", nullptr), del("Delete File(s)...", nullptr),
        move("Move to...", nullptr), copy("Copy to folder...", nullptr),
        mail("Email wav file to...", nullptr);
    // The first list opens the menu, then the grid adds its own Select all and Unselect All, then
    // a separator and the second list.
    grid->SetContextActions({&memo, &del, &move, &copy}, {&mail});
    QStringList items;
    for (QAction* a : grid->ContextMenu()->actions())
        items << (a->isSeparator() ? QString("-") : a->text());
    EXPECT_EQ(items, (QStringList{"Memo...", "Delete File(s)...", "Move to...", "Copy to folder...",
                                  "Select all", "Unselect All", "-", "Email wav file to..."}));

    // The window must be shown and exposed before focus and key clicks reach the grid.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    grid->setFocus();
    grid->selectAll();
    EXPECT_EQ(grid->TargetRows().size(), 3u);
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_TRUE(grid->selectionModel()->selectedRows().isEmpty());

    QSignalSpy deletes(grid, &TCallsGrid::deleteRequested);
    // Neither Ctrl+Shift+Delete nor a plain Delete may request deletion; only Ctrl+Delete does.
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(deletes.count(), 0);
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(deletes.count(), 1);

    // Leaving the grid for another control clears its selection.
    grid->selectAll();
    // The line edit in the same window takes focus, and that focus loss alone must empty the
    // grid's selection.
    other->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(grid->selectionModel()->selectedRows().isEmpty());
}

TEST_F(DatabaseFixture, TheNavigatorUnderAGridMovesItsRowAndDeletes) {
    TfmPelmorantDB db(globals, settings);
    ASSERT_TRUE(db.OpenDatabase());
    TLoggerModel model(db.Calls());
    TCallsGrid grid;
    grid.setObjectName("gdLogger");
    // The navigator is built on the grid before the model is attached, and its buttons are found
    // by name.
    TGridNavigator bar(grid);
    TDatasetGrid::Attach(&model, &grid);
    for (const char* name : {"First", "Prior", "Next", "Last", "Delete"}) {
        ASSERT_NE(bar.Button(name), nullptr) << name;
        EXPECT_EQ(bar.Button(name)->accessibleName(), name);
        // With an empty table, every button, Delete included, starts disabled.
        EXPECT_FALSE(bar.Button(name)->isEnabled()) << name;  // no calls
    }
    EXPECT_EQ(bar.Button("Delete")->toolTip(), "Delete");
    for (int i = 0; i < 3; ++i) {
        db.Calls().ForTests().Calls.Append();
        db.Calls().ForTests().Calls.FieldByName("callID").SetAsString("call" + std::to_string(i));
        db.Calls().ForTests().Calls.Post();
    }
    // The rows were appended after the model was built, so Refresh is needed before the navigator
    // sees three rows.
    model.Refresh();
    bar.Button("Last")->click();
    EXPECT_EQ(grid.currentIndex().row(), 2);
    // At the last row Next is disabled, just as Prior is at the first row.
    EXPECT_FALSE(bar.Button("Next")->isEnabled());
    bar.Button("Prior")->click();
    EXPECT_EQ(grid.currentIndex().row(), 1);
    bar.Button("First")->click();
    EXPECT_EQ(grid.currentIndex().row(), 0);
    EXPECT_FALSE(bar.Button("Prior")->isEnabled());
    QSignalSpy deletes(&grid, &TCallsGrid::deleteRequested);
    // The navigator's Delete raises the grid's deleteRequested signal, the same one Ctrl+Delete
    // raises.
    bar.Button("Delete")->click();
    EXPECT_EQ(deletes.count(), 1);
}

TEST_F(DatabaseFixture, ARowDragStartsAfterTwentyPixelsWithTheButtonDown) {
    TfmPelmorantDB db(globals, settings);
    ASSERT_TRUE(db.OpenDatabase());
    TLoggerModel model(db.Calls());
    TCallsGrid grid;
    TDatasetGrid::Attach(&model, &grid);
    grid.resize(400, 300);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    int drags = 0;
    // StartRowDrag is replaced by a counter, so only the decision to start a drag is tested.
    grid.StartRowDrag = [&] { ++drags; };
    QWidget* port = grid.viewport();
    // Sends a mouse event straight to the viewport. A move carries NoButton as its own button and
    // the held buttons in buttons, as real moves do.
    auto mouse = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, port->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(port, &e);
    };
    // No rows: no drag.
    mouse(QEvent::MouseButtonPress, {20, 10}, Qt::LeftButton);
    // On an empty grid the press at y=10 hits no row, so even a 30-pixel move starts nothing.
    mouse(QEvent::MouseMove, {20, 40}, Qt::LeftButton);
    EXPECT_EQ(drags, 0);
    mouse(QEvent::MouseButtonRelease, {20, 40}, Qt::NoButton);

    db.Calls().ForTests().Calls.Append();
    db.Calls().ForTests().Calls.FieldByName("callID").SetAsString("call0");
    db.Calls().ForTests().Calls.Post();
    model.Refresh();
    mouse(QEvent::MouseButtonPress, {20, 10}, Qt::LeftButton);
    // From y=10, a move to y=29 is 19 pixels, under the threshold. A move to y=30 is exactly 20
    // pixels and starts the drag.
    mouse(QEvent::MouseMove, {20, 29}, Qt::LeftButton);  // 19 pixels
    EXPECT_EQ(drags, 0);
    mouse(QEvent::MouseMove, {20, 30}, Qt::LeftButton);
    EXPECT_EQ(drags, 1);
    mouse(QEvent::MouseMove, {20, 60}, Qt::LeftButton);  // once per press
    EXPECT_EQ(drags, 1);
    mouse(QEvent::MouseButtonRelease, {20, 60}, Qt::NoButton);
    // Released: disarmed.
    mouse(QEvent::MouseMove, {20, 90}, Qt::LeftButton);
    EXPECT_EQ(drags, 1);
    // The search grid's rows are not dragged.
    grid.SetRowDragging(false);
    mouse(QEvent::MouseButtonPress, {20, 10}, Qt::LeftButton);
    mouse(QEvent::MouseMove, {20, 40}, Qt::LeftButton);
    EXPECT_EQ(drags, 1);
}
