// The folder tree driven through its view: actions, enabled states, deleting folders with their
// calls, and dragging rows and folders.
#include <QApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

#include "DatabaseFixture.h"
#include "TCallsGrid.h"
#include "TDatasetModel.h"
#include "TFolderTreeView.h"
#include "TFileActions.h"
#include "TTreeController.h"
#include "TVolgaTable.h"
#include "Tchannel.h"
#include "TfmPelmorantDB.h"

namespace {

// Fixture with a shown window holding the folder view and the calls grid, a database opened with
// filing by date off, and a controller wired to both widgets. Each test starts with node 0, Main,
// selected.
class TreeActionsTest : public DatabaseFixture {
protected:
    void SetUp() override {
        DatabaseFixture::SetUp();
        settings.cbxPostByDate = false;
        db = std::make_unique<TfmPelmorantDB>(globals, settings);
        ASSERT_TRUE(db->OpenDatabase());
        model.SetDataset(&db->Calls().ForTests().Calls, {{"Channel", "Channel"}, {"Memo", "Memo"}});
        grid.setModel(&model);
        // The model is suspended from callsAboutToChange until callsChanged, so the grid's rows
        // follow each change of the Calls table, such as the moves and deletions below.
        model.SuspendWhile(&db->Calls(), &TCallsStore::callsAboutToChange,
                           &TCallsStore::callsChanged);
        controller = std::make_unique<TTreeController>(*db, &view, &grid);
        // treeChanged only ever goes from false to true, so it tells whether any tree change came
        // since SetUp.
        QObject::connect(controller.get(), &TTreeController::treeChanged,
                         [this] { treeChanged = true; });
        // As in the program: dropped rows go through the file actions' move.
        actions = std::make_unique<TFileActions>(*db, settings, grid, searchGrid);
        // The lambda uses actions, made on the line before, so a drop of rows always finds it set;
        // the id of the folder dropped on is the target of the move.
        QObject::connect(controller.get(), &TTreeController::callRowsDropped,
                         [this](const QString& id) { actions->MoveTo(id); });
        // visualRect gives the rectangles Drop aims at only once the view has a real size and is
        // shown: the tree takes the left 250 pixels and the grid the other 350.
        window.resize(600, 400);
        view.setParent(&window);
        view.setGeometry(0, 0, 250, 400);
        grid.setParent(&window);
        grid.setGeometry(250, 0, 350, 400);
        window.show();
        view.SelectNode(db->Tree.NodeAt(0));
    }
    // Files a call straight into the Calls table, not through AddCall; its callID is the file
    // name's first 8 characters, e.g. aaaa0001.wav gives aaaa0001. The 2048-byte recording is the
    // 2 KB given as fileSize, and UsedSpaceKb is raised by hand to match so that deletions can be
    // checked against it. SaveChanges puts the record in the file at once.
    void AddCallIn(const QString& folderId, const QString& file) {
        WriteRecording(file, 2048);
        TVolgaTable& t = db->Calls().ForTests().Calls;
        t.Append();
        t.FieldByName("callID").SetAsString(file.left(8).toStdString());
        t.FieldByName("FolderId").SetAsString(folderId.toStdString());
        t.FieldByName("fileName").SetAsString(file.toStdString());
        t.FieldByName("fileSize").SetAsInteger(2);
        t.FieldByName("mediumLabel").SetAsString("Main storage medium");
        t.Post();
        t.SaveChanges();
        globals.UsedSpaceKb += 2;
    }
    // Needs the line editor that an add, insert or rename action opens. The deferred deletes are
    // sent so the closed editor is gone and the next findChild finds only a new one.
    void CommitEdit(const QString& text) {
        QLineEdit* editor = view.findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits and closes the editor from the event loop.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Counts a folder's calls across the whole table, whatever folder the grid shows: the filter
    // is switched off for the count and then restored. The RecordCount guard skips an empty table,
    // and the loop also ends at the last record number, not only at Eof.
    int CallsIn(const QString& folderId) {
        int n = 0;
        TVolgaTable& t = db->Calls().ForTests().Calls;
        bool filtered = t.Filtered();
        t.SetFiltered(false);
        for (t.First(); !t.Eof() && t.RecordCount() > 0; t.Next()) {
            if (QString::fromStdString(t.FieldByName("FolderId").AsString()) == folderId) ++n;
            if (t.RecNo() == t.RecordCount()) break;
        }
        t.SetFiltered(filtered);
        return n;
    }
    // Drops at dx pixels right of the row's left edge, halfway down it. fromGrid true drops the
    // grid's selected call rows, and false drops the view's selected folder. For a folder, dx
    // picks the place: 10 makes it a first child and -8 a sibling before the target.
    void Drop(QStandardItem* target, bool fromGrid, int dx = 30) {
        QRect r = view.visualRect(target->index());
        view.HandleDrop(QPoint(r.left() + dx, r.center().y()), fromGrid);
    }

    // window comes first, so it is destroyed last. view and grid are its children but are also
    // members destroyed before it, so they leave its child list and Qt does not delete them a
    // second time.
    QWidget window;
    TFolderTreeView view;
    TCallsGrid grid;
    TCallsGrid searchGrid;
    TDatasetModel model;
    std::unique_ptr<TfmPelmorantDB> db;
    std::unique_ptr<TTreeController> controller;
    std::unique_ptr<TFileActions> actions;
    bool treeChanged = false;
};

}  // namespace

TEST_F(TreeActionsTest, AddRenameAndTheMainFolderRules) {
    // With Main alone in the tree and selected, deleting, renaming, inserting and expanding are
    // all disabled.
    EXPECT_FALSE(controller->ActionEnabled(TTreeController::DeleteNode));
    EXPECT_FALSE(controller->ActionEnabled(TTreeController::RenameNode));
    EXPECT_FALSE(controller->ActionEnabled(TTreeController::InsertNode));
    EXPECT_FALSE(controller->ActionEnabled(TTreeController::ExpandNode));

    // The new child is named through the editor and gets an 8-character folder id, and DeleteNode
    // is enabled afterwards.
    controller->Action(TTreeController::AddChildNode);
    CommitEdit("Customers");
    EXPECT_TRUE(treeChanged);
    ASSERT_EQ(db->Tree.Count(), 2);
    QStandardItem* customers = db->Tree.NodeAt(1);
    EXPECT_EQ(customers->text(), "Customers");
    EXPECT_EQ(TFolderTree::FolderId(customers).size(), 8);
    EXPECT_TRUE(controller->ActionEnabled(TTreeController::DeleteNode));
    EXPECT_EQ(view.editTriggers(), QAbstractItemView::NoEditTriggers);  // read-only again

    view.SelectNode(db->Tree.NodeAt(0));
    EXPECT_TRUE(controller->ActionEnabled(TTreeController::CollapseNode));
    // Called directly on Main, each of these actions is refused with its own message rather than
    // run.
    controller->Action(TTreeController::DeleteNode);
    controller->Action(TTreeController::RenameNode);
    EXPECT_EQ(messages.shown, QStringList({"Main folder can not be deleted",
                                           "Main folder can not be renamed"}));
    // A folder named Main elsewhere is protected as well.
    view.SelectNode(customers);
    controller->Action(TTreeController::RenameNode);
    CommitEdit("Main");
    controller->Action(TTreeController::DeleteNode);
    EXPECT_EQ(messages.shown.last(), "Main folder can not be deleted");
    EXPECT_EQ(db->Tree.Count(), 2);

    // Add node with the root selected: a second root; Insert node: before the selected one.
    view.SelectNode(db->Tree.NodeAt(0));
    // With a root selected, AddNode adds another root after it, at index 2. InsertNode with that
    // root selected puts the new root at index 2 and moves Archive to 3.
    controller->Action(TTreeController::AddNode);
    CommitEdit("Archive");
    EXPECT_EQ(TFolderTree::Level(db->Tree.NodeAt(2)), 0);
    view.SelectNode(db->Tree.NodeAt(2));
    controller->Action(TTreeController::InsertNode);
    CommitEdit("Before archive");
    EXPECT_EQ(db->Tree.NodeAt(2)->text(), "Before archive");
    EXPECT_EQ(TFolderTree::Level(db->Tree.NodeAt(2)), 0);
}

TEST_F(TreeActionsTest, SelectingAFolderShowsOnlyItsOwnCalls) {
    QStandardItem* main = db->Tree.NodeAt(0);
    QStandardItem* sub = db->Tree.AddChild(main, "Sub", "SUB00001");
    AddCallIn(db->MainFolderId, "main0001.wav");
    AddCallIn("SUB00001", "sub00001.wav");
    AddCallIn("SUB00001", "sub00002.wav");
    view.SelectNode(sub);
    EXPECT_EQ(model.rowCount(), 2);
    view.SelectNode(main);
    EXPECT_EQ(model.rowCount(), 1);  // sub-folders' calls are not included
    // The filter is an exact match on FolderID, and single quotes in an id are doubled: a'b gives
    // a''b.
    EXPECT_EQ(db->Calls().ForTests().Calls.Filter(),
              "FolderID='" + db->MainFolderId.toStdString() + "'");
    EXPECT_EQ(TCallsStore::FolderFilter("a'b"), "FolderID='a''b'");
}

TEST_F(TreeActionsTest, DeletingAFolderDeletesItsCallsAndSubFolders) {
    QStandardItem* main = db->Tree.NodeAt(0);
    // Tree: Main with A and B, and A1 under A. One call goes into each of A, A1 and B, for 6 KB
    // used.
    QStandardItem* a = db->Tree.AddChild(main, "A", "AAAA0001");
    db->Tree.AddChild(a, "A1", "AAAA0002");
    db->Tree.AddChild(main, "B", "BBBB0001");
    AddCallIn("AAAA0001", "aaaa0001.wav");
    AddCallIn("AAAA0002", "aaaa0002.wav");
    AddCallIn("BBBB0001", "bbbb0001.wav");
    // DateInUse is given a value naming no folder of the deleted branch, yet its FolderId is still
    // cleared by the deletion.
    db->DateInUse = {"2026-12-09", "XXXX"};
    view.SelectNode(a);
    messages.confirmAnswer = false;
    controller->Action(TTreeController::DeleteNode);
    EXPECT_EQ(db->Tree.Count(), 4);  // cancelled
    messages.confirmAnswer = true;
    controller->Action(TTreeController::DeleteNode);
    EXPECT_EQ(messages.asked.last(),
              "Delete node? All of your files will be deleted \nAll of child nodes and files if "
              "existing will be also deleted");
    // A and A1 go with their calls and recordings, leaving Main and B. The used space drops from 6
    // to 2, taking off the 2 KB of each deleted call.
    EXPECT_EQ(db->Tree.Count(), 2);
    EXPECT_EQ(CallsIn("AAAA0001"), 0);
    EXPECT_EQ(CallsIn("AAAA0002"), 0);
    EXPECT_EQ(CallsIn("BBBB0001"), 1);
    EXPECT_FALSE(QFileInfo::exists(settings.edtFolder + "aaaa0001.wav"));
    EXPECT_FALSE(QFileInfo::exists(settings.edtFolder + "aaaa0002.wav"));
    EXPECT_TRUE(QFileInfo::exists(settings.edtFolder + "bbbb0001.wav"));
    EXPECT_EQ(globals.UsedSpaceKb.load(), 2);
    EXPECT_TRUE(db->DateInUse.FolderId.isEmpty());
    // Saved: a reopened table has only B's call.
    TVolgaDatabase other;
    // A second database object on the same directory reads Calls.d afresh, so the count shows what
    // reached the file, not the open table's state.
    other.SetDatabasePath(globals.AppDataDir.toStdString());
    TVolgaTable check(&other);
    check.SetTableName("Calls.d");
    check.Open();
    EXPECT_EQ(check.RecordCount(), 1);
    // Clearing the tree at the end deletes no calls.
    db->Tree.Clear();
    EXPECT_EQ(CallsIn("BBBB0001"), 1);
}

TEST_F(TreeActionsTest, DroppingRowsMovesCallsAndFoldersMoveByDrag) {
    QStandardItem* main = db->Tree.NodeAt(0);
    QStandardItem* a = db->Tree.AddChild(main, "A", "AAAA0001");
    QStandardItem* b = db->Tree.AddChild(main, "B", "BBBB0001");
    // Expanding gives A and B rows with rectangles to drop on.
    view.expandAll();
    AddCallIn("AAAA0001", "aaaa0001.wav");
    AddCallIn("AAAA0001", "aaaa0002.wav");
    AddCallIn("AAAA0001", "aaaa0003.wav");
    view.SelectNode(a);
    ASSERT_EQ(model.rowCount(), 3);
    // Rows 0 and 2 of A's three calls are selected. Dropped on B, they go through callRowsDropped
    // and MoveTo, leaving 2 calls in B and 1 in A.
    grid.selectionModel()->select(model.index(0, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    grid.selectionModel()->select(model.index(2, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    Drop(b, true);
    EXPECT_EQ(CallsIn("BBBB0001"), 2);
    EXPECT_EQ(CallsIn("AAAA0001"), 1);
    // Dropping rows on Main files them in the root folder.
    view.SelectNode(a);
    grid.setCurrentIndex(model.index(0, 0));
    Drop(main, true);
    EXPECT_EQ(CallsIn(db->MainFolderId), 1);

    // A folder dropped right of another's text becomes its first child.
    view.SelectNode(b);
    Drop(a, false, 10);
    EXPECT_EQ(b->parent(), a);
    EXPECT_EQ(a->child(0), b);
    // Dropped left of the text: before it, as its sibling.
    view.SelectNode(b);
    Drop(a, false, -8);
    EXPECT_EQ(b->parent(), main);
    EXPECT_EQ(b->row(), a->row() - 1);
    // Onto node 0 nothing happens; Main itself never moves; nor onto its own descendant.
    view.SelectNode(b);
    Drop(main, false, 10);
    EXPECT_EQ(b->parent(), main);
    view.SelectNode(main);
    EXPECT_FALSE(view.AcceptsDrop(false, a));
    view.SelectNode(a);
    db->Tree.AddChild(a, "A1", "AAAA0002");
    EXPECT_FALSE(view.AcceptsDrop(false, a->child(0)));
    EXPECT_FALSE(view.AcceptsDrop(true, nullptr));
}
