/*
 * A tree view over a folder tree's model that accepts two kinds of drag: call rows from a grid,
 * recognised by the dataset model's rows MIME format, and its own folder rows. dragEnterEvent and
 * dragMoveEvent filter by source and by AcceptsDrop. dropEvent cancels Qt's own move and hands the
 * point to HandleDrop, which emits rowsDropped or nodeDropped so that the owner moves the data.
 * SetTree must be given a tree before the node lookups return anything but null.
 */
#include "TFolderTreeView.h"

#include <QDragMoveEvent>
#include <QMimeData>
#include <QStandardItemModel>

#include "TDatasetModel.h"
#include "TFolderTree.h"

TFolderTreeView::TFolderTreeView(QWidget* parent) : QTreeView(parent) {
    setHeaderHidden(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void TFolderTreeView::SetTree(TFolderTree* tree) {
    tree_ = tree;
    // A null tree also clears the model, and SelectedNode and NodeAtPoint then return null through
    // their tree_ check.
    setModel(tree ? tree->Model() : nullptr);
}

QStandardItem* TFolderTreeView::SelectedNode() const {
    if (!tree_) return nullptr;
    return tree_->Model()->itemFromIndex(currentIndex());
}

QStandardItem* TFolderTreeView::NodeAtPoint(const QPoint& p) const {
    if (!tree_) return nullptr;
    return tree_->Model()->itemFromIndex(indexAt(p));
}

void TFolderTreeView::SelectNode(QStandardItem* node) {
    if (!node) return;
    setCurrentIndex(node->index());
}

bool TFolderTreeView::AcceptsDrop(bool fromGrid, QStandardItem* target) const {
    if (!target || !tree_) return false;
    if (fromGrid) return true;
    // The folder being dragged is read as the view's current node.
    QStandardItem* dragged = SelectedNode();
    // Node 0 (the first by IndexOf) is never dragged, and a folder is never dropped on itself or
    // inside its own subtree.
    if (!dragged || tree_->IndexOf(dragged) == 0) return false;
    return target != dragged && !tree_->IsDescendant(target, dragged);
}

bool TFolderTreeView::FromGrid(const QDropEvent* e) const {
    return e->mimeData() && e->mimeData()->hasFormat(TDatasetModel::kRowsMime);
}

void TFolderTreeView::dragEnterEvent(QDragEnterEvent* e) {
    if (FromGrid(e) || e->source() == this) e->acceptProposedAction();
    else e->ignore();
}

void TFolderTreeView::dragMoveEvent(QDragMoveEvent* e) {
    bool fromGrid = FromGrid(e);
    if (!fromGrid && e->source() != this) {
        e->ignore();
        return;
    }
    // The position is in viewport coordinates; over empty space NodeAtPoint gives null, which
    // AcceptsDrop rejects.
    if (AcceptsDrop(fromGrid, NodeAtPoint(e->position().toPoint()))) e->acceptProposedAction();
    else e->ignore();
}

void TFolderTreeView::dropEvent(QDropEvent* e) {
    bool fromGrid = FromGrid(e);
    // The view never moves rows by itself: HandleDrop decides.
    e->setDropAction(Qt::IgnoreAction);
    e->accept();
    HandleDrop(e->position().toPoint(), fromGrid);
}

void TFolderTreeView::HandleDrop(const QPoint& p, bool fromGrid) {
    QStandardItem* target = NodeAtPoint(p);
    if (!AcceptsDrop(fromGrid, target)) return;
    if (fromGrid) {
        emit rowsDropped(target);
        return;
    }
    if (tree_->IndexOf(target) == 0) return;  // a folder dropped on node 0 stays where it was
    QRect text = visualRect(target->index());
    // Example: with the target's rect starting at x = 40, a drop at x = 40 or beyond makes the
    // folder its first child, while a drop at x = 30, over the indentation, places it before the
    // target.
    bool asFirstChild = p.x() >= text.left();
    emit nodeDropped(SelectedNode(), target, asFirstChild);
}

void TFolderTreeView::mousePressEvent(QMouseEvent* e) {
    // Set again on every press, so a press never starts editing whatever has changed the triggers
    // since.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    QTreeView::mousePressEvent(e);
}
