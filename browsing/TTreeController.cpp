/*
 * Drives the folder tree view over db.Tree. The constructor connects the tree, view, delegate and
 * calls store, so that selecting a folder shows its calls, expanding or collapsing records the
 * node's expanded flag, and drops move folders or pass call rows on. Action carries out the Tree
 * menu items by index; SetEnabled keeps enabled_ and the itemEnabledChanged signal in step, and
 * ShowFolder recomputes which items apply to the shown folder. Folder edits emit treeChanged so
 * the tree gets stored. DeletingFolder tells the nodeDeleted handler whether a removal should also
 * delete the folder's calls.
 */
#include "TTreeController.h"

#include <QStandardItemModel>

#include "DatabaseTexts.h"
#include "ICallRows.h"
#include "TFolderTreeView.h"
#include "TMessages.h"
#include "TUniqueId.h"
#include "TfmPelmorantDB.h"

TTreeController::TTreeController(TfmPelmorantDB& db, TFolderTreeView* view, ICallRows* grid,
                                 QObject* parent)
    : QObject(parent), db_(db), view_(view), grid_(grid) {
    TFolderTree& tree = db_.Tree;
    view_->SetTree(&tree);
    connect(&tree, &TFolderTree::nodeDeleted, this, [this](const QString& folderId) {
        // Only deletions started by Action's DeleteNode, which raises DeletingFolder around
        // Remove, also delete the folder's calls; the date in use is reset on every deletion.
        if (DeletingFolder) DeleteFolderCalls(folderId);
        db_.DateInUse = {};
    });
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                ShowFolder(db_.Tree.Model()->itemFromIndex(current));
            });
    connect(view_, &QTreeView::expanded, this, [this](const QModelIndex& i) {
        QStandardItem* n = db_.Tree.Model()->itemFromIndex(i);
        TFolderTree::SetExpanded(n, true);
        // The menu items follow the selected node only; expanding any other node leaves them
        // unchanged.
        if (n == view_->SelectedNode()) {
            SetEnabled(ExpandNode, false);
            SetEnabled(CollapseNode, true);
        }
    });
    connect(view_, &QTreeView::collapsed, this, [this](const QModelIndex& i) {
        QStandardItem* n = db_.Tree.Model()->itemFromIndex(i);
        TFolderTree::SetExpanded(n, false);
        if (n == view_->SelectedNode()) {
            SetEnabled(ExpandNode, true);
            SetEnabled(CollapseNode, false);
        }
    });
    // The end of in-place editing: read-only again, and the tree is to be stored.
    connect(view_->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
        view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        emit treeChanged();
    });
    connect(view_, &TFolderTreeView::rowsDropped, this,
            [this](QStandardItem* target) { emit callRowsDropped(TFolderTree::FolderId(target)); });
    connect(view_, &TFolderTreeView::nodeDropped, this,
            [this](QStandardItem* node, QStandardItem* target, bool asFirstChild) {
                // After a folder is dropped, its new parent is expanded and selected, which also
                // shows that parent's calls through currentChanged.
                db_.Tree.Move(node, target, asFirstChild);
                view_->expand(target->index());
                view_->SelectNode(target);
            });
    connect(&db_.Calls(), &TCallsStore::showSelectedFolder, this,
            &TTreeController::ShowSelectedFolder);
    connect(&db_.Calls(), &TCallsStore::expandAllAndSelectLast, this,
            &TTreeController::ExpandAllAndSelectLast);
    // The tree as stored: expanded nodes shown expanded.
    for (QStandardItem* n : db_.Tree.Nodes())
        if (TFolderTree::Expanded(n)) view_->expand(n->index());
}

void TTreeController::SetEnabled(int item, bool on) {
    // enabled_ is what ActionEnabled reports; the signal lets the menu follow it.
    enabled_[item] = on;
    emit itemEnabledChanged(item, on);
}

void TTreeController::UpdateExpandItems(QStandardItem* node) {
    // A missing node, or one with no children, disables both Expand and Collapse; otherwise
    // exactly one of the two is enabled, the opposite of the node's current state.
    if (!node || node->rowCount() == 0) {
        SetEnabled(ExpandNode, false);
        SetEnabled(CollapseNode, false);
    } else {
        bool expanded = view_->isExpanded(node->index());
        SetEnabled(ExpandNode, !expanded);
        SetEnabled(CollapseNode, expanded);
    }
}

void TTreeController::ShowFolder(QStandardItem* node) {
    if (!node) return;
    const TDatasetRows calls = db_.Calls().ShownCalls();
    // An inactive dataset skips showing calls, but the signal and the menu states below are still
    // updated.
    if (calls.Active()) {
        try {
            db_.Calls().ShowFolder(TFolderTree::FolderId(node));
        } catch (const std::exception& e) {
            ShowMessage(QString::fromUtf8(e.what()));
        }
        // RecNo counts from 1 and grid rows from 0, so record 1 becomes row 0.
        if (grid_ && calls.RecordCount() > 0) grid_->SetCurrentRow(calls.RecNo() - 1);
    }
    emit folderShown();
    // The node at index 0 cannot take Insert, Rename or Delete.
    bool notFirst = db_.Tree.IndexOf(node) != 0;
    SetEnabled(InsertNode, notFirst);
    SetEnabled(RenameNode, notFirst);
    SetEnabled(DeleteNode, notFirst);
    UpdateExpandItems(node);
}

void TTreeController::ShowSelectedFolder() {
    ShowFolder(view_->SelectedNode());
}

void TTreeController::ExpandAllAndSelectLast() {
    view_->expandAll();
    QList<QStandardItem*> nodes = db_.Tree.Nodes();
    if (!nodes.isEmpty()) view_->SelectNode(nodes.back());
}

QStandardItem* TTreeController::StartNewNode(QStandardItem* node) {
    // The node is made editable and the edit triggers are opened for this edit only; the
    // closeEditor handler sets the view back to no edit triggers.
    node->setEditable(true);
    view_->setEditTriggers(QAbstractItemView::AllEditTriggers);
    view_->SelectNode(node);
    view_->edit(node->index());
    emit treeChanged();
    return node;
}

void TTreeController::Action(int item) {
    TFolderTree& tree = db_.Tree;
    QStandardItem* selected = view_->SelectedNode();
    switch (item) {
        case AddNode:
            // With nothing selected, the new folder is added at the top level.
            StartNewNode(selected ? tree.AddSibling(selected, QString(), GenerateUniqueId())
                                  : tree.AddChild(nullptr, QString(), GenerateUniqueId()));
            break;
        case AddChildNode:
            if (!selected) return;
            // The parent is expanded first so that the new child is visible while it is edited.
            view_->expand(selected->index());
            StartNewNode(tree.AddChild(selected, QString(), GenerateUniqueId()));
            break;
        case InsertNode:
            if (!selected) return;
            StartNewNode(tree.InsertBefore(selected, QString(), GenerateUniqueId()));
            break;
        case DeleteNode: {
            if (!selected) return;
            if (selected->text() == "Main") {
                ShowMessage(DatabaseTexts::kMainNotDeleted);
                return;
            }
            // While the question is open the folder may go another way (a screen reader acts on
            // the tree meanwhile): it is looked for again by its identifier.
            const QString id = TFolderTree::FolderId(selected);
            if (!ConfirmMessage(DatabaseTexts::kDeleteNodeQuestion)) return;
            selected = nullptr;
            for (int i = 0; i < tree.Count() && !selected; ++i)
                if (TFolderTree::FolderId(tree.NodeAt(i)) == id) selected = tree.NodeAt(i);
            if (!selected) return;
            // The flag is raised only around Remove, so that the nodeDeleted handler deletes this
            // folder's calls. On an exception the flag is lowered and the exception passed on.
            DeletingFolder = true;
            try {
                tree.Remove(selected);
            } catch (...) {
                DeletingFolder = false;
                throw;
            }
            DeletingFolder = false;
            view_->viewport()->update();
            emit treeChanged();
            // The selection left after the removal is shown again, so the grid and the menu follow
            // the folder now selected.
            ShowSelectedFolder();
            break;
        }
        case RenameNode:
            if (!selected) return;
            if (selected->text() == "Main") {
                ShowMessage(DatabaseTexts::kMainNotRenamed);
                return;
            }
            // Renaming uses the same in-place editing as a new folder, but does not select the
            // node again.
            selected->setEditable(true);
            view_->setEditTriggers(QAbstractItemView::AllEditTriggers);
            view_->edit(selected->index());
            emit treeChanged();
            break;
        case ExpandNode:
            // A node with an empty folder identifier is not expanded or collapsed from the menu.
            if (selected && !TFolderTree::FolderId(selected).isEmpty() &&
                !view_->isExpanded(selected->index()))
                view_->expand(selected->index());
            break;
        case CollapseNode:
            if (selected && !TFolderTree::FolderId(selected).isEmpty() &&
                view_->isExpanded(selected->index()))
                view_->collapse(selected->index());
            break;
        case ExpandAll:
            view_->expandAll();
            break;
        case CollapseAll:
            view_->collapseAll();
            break;
        default:
            break;
    }
}

void TTreeController::DeleteFolderCalls(const QString& folderId) {
    try {
        // Errors are shown as a message and not thrown, so the tree removal that triggered this
        // call carries on.
        db_.Calls().DeleteFolderCalls(folderId);
    } catch (const std::exception& e) {
        ShowMessage(QString::fromUtf8(e.what()));
    }
}
