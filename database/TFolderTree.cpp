/*
 * Keeps the folder tree in a QStandardItemModel, with each node's folder id and expanded flag held
 * in item data roles. Index-based access walks a depth-first list of all nodes, parents before
 * their children. Loading from the tree table or an ini file turns the stored lines into
 * StoredNode entries that Build links into parents by level. Saving writes the same order back,
 * with each node's level as '#' markers ahead of its text. Before nodes are removed, nodeDeleted
 * is emitted for each of them and their descendants. Date folders are found or made as year, month
 * and day levels under the first root.
 */
#include "TFolderTree.h"

#include <QLocale>

#include "SystemFormat.h"
#include "TClock.h"
#include "TIniFile.h"
#include "TVolgaTable.h"

TFolderTree::TFolderTree(QObject* parent) : QObject(parent) {}

// Pre-order: each node comes before its children. This is the order Snapshot and ToTable write and
// Build reads, so a node's index is the same in the model and in the stored rows.
void TFolderTree::CollectNodes(QStandardItem* parent, QList<QStandardItem*>& out) const {
    for (int r = 0; r < parent->rowCount(); ++r) {
        QStandardItem* c = parent->child(r);
        out << c;
        CollectNodes(c, out);
    }
}

// The list is rebuilt on every call, so Count, NodeAt, IndexOf and PathOf each walk the whole
// tree.
QList<QStandardItem*> TFolderTree::Nodes() const {
    QList<QStandardItem*> out;
    CollectNodes(model_.invisibleRootItem(), out);
    return out;
}

int TFolderTree::Count() const { return static_cast<int>(Nodes().size()); }

// An index out of range gives nullptr.
QStandardItem* TFolderTree::NodeAt(int index) const { return Nodes().value(index, nullptr); }

int TFolderTree::IndexOf(const QStandardItem* node) const {
    return static_cast<int>(Nodes().indexOf(const_cast<QStandardItem*>(node)));
}

// Counts the ancestors: a top-level item has no parent, so it is level 0, its children level 1; a
// null node is also 0.
int TFolderTree::Level(const QStandardItem* node) {
    int level = 0;
    for (const QStandardItem* p = node ? node->parent() : nullptr; p; p = p->parent()) ++level;
    return level;
}

QStandardItem* TFolderTree::FirstRoot() const {
    return model_.rowCount() > 0 ? model_.item(0) : nullptr;
}

QString TFolderTree::FolderId(const QStandardItem* node) {
    return node ? node->data(FolderIdRole).toString() : QString();
}

bool TFolderTree::Expanded(const QStandardItem* node) {
    return node && node->data(ExpandedRole).toBool();
}

void TFolderTree::SetExpanded(QStandardItem* node, bool expanded) {
    if (node) node->setData(expanded, ExpandedRole);
}

QStandardItem* TFolderTree::ParentOf(QStandardItem* node) { return node ? node->parent() : nullptr; }

// The first node in pre-order with this id wins. Its texts from the top down are joined with '/',
// e.g. a node "B" under top node "A" gives "A/B". An unknown id gives empty text.
QString TFolderTree::PathOf(const QString& folderId) const {
    for (QStandardItem* node : Nodes()) {
        if (FolderId(node) != folderId) continue;
        QStringList parts;
        for (QStandardItem* n = node; n; n = n->parent()) parts.prepend(n->text());
        return parts.join('/');
    }
    return QString();
}

// A new node is collapsed, editable and can be dragged and dropped; the model owns it once it is
// appended or inserted.
QStandardItem* TFolderTree::NewNode(const QString& text, const QString& folderId) {
    auto* item = new QStandardItem(text);
    item->setData(folderId, FolderIdRole);
    item->setData(false, ExpandedRole);
    item->setEditable(true);
    item->setDragEnabled(true);
    item->setDropEnabled(true);
    return item;
}

QStandardItem* TFolderTree::AddChild(QStandardItem* parent, const QString& text,
                                     const QString& folderId) {
    QStandardItem* item = NewNode(text, folderId);
    (parent ? parent : model_.invisibleRootItem())->appendRow(item);
    return item;
}

QStandardItem* TFolderTree::AddSibling(QStandardItem* node, const QString& text,
                                       const QString& folderId) {
    QStandardItem* parent = node ? node->parent() : nullptr;
    return AddChild(parent, text, folderId);
}

QStandardItem* TFolderTree::InsertBefore(QStandardItem* node, const QString& text,
                                         const QString& folderId) {
    QStandardItem* item = NewNode(text, folderId);
    QStandardItem* parent = node && node->parent() ? node->parent() : model_.invisibleRootItem();
    // Without a node, the new one is appended at the end of the top level.
    parent->insertRow(node ? node->row() : parent->rowCount(), item);
    return item;
}

// The node is reported before its children, each one while it is still in the model.
void TFolderTree::EmitDeleted(QStandardItem* node) {
    emit nodeDeleted(FolderId(node));
    for (int r = 0; r < node->rowCount(); ++r) EmitDeleted(node->child(r));
}

void TFolderTree::Remove(QStandardItem* node) {
    if (!node) return;
    EmitDeleted(node);
    QStandardItem* parent = node->parent() ? node->parent() : model_.invisibleRootItem();
    parent->removeRow(node->row());
}

bool TFolderTree::IsDescendant(const QStandardItem* node, const QStandardItem* ancestor) const {
    for (const QStandardItem* p = node ? node->parent() : nullptr; p; p = p->parent())
        if (p == ancestor) return true;
    return false;
}

void TFolderTree::Move(QStandardItem* node, QStandardItem* target, bool asFirstChild) {
    // A node cannot be moved onto itself or into its own subtree; such a move would detach the
    // branch into a loop.
    if (!node || !target || node == target || IsDescendant(target, node)) return;
    QStandardItem* from = node->parent() ? node->parent() : model_.invisibleRootItem();
    // takeRow detaches the row without deleting its items. Target's row is read only afterwards,
    // so when node sat above target among the same siblings it still lands directly before target.
    QList<QStandardItem*> row = from->takeRow(node->row());
    if (row.isEmpty()) return;
    if (asFirstChild) {
        target->insertRow(0, row);
    } else {
        QStandardItem* to = target->parent() ? target->parent() : model_.invisibleRootItem();
        to->insertRow(target->row(), row);
    }
}

// Every node is reported before the model is emptied.
void TFolderTree::Clear() {
    for (int r = 0; r < model_.rowCount(); ++r) EmitDeleted(model_.item(r));
    model_.clear();
}

// E.g. level 2 and "Reports" give "##Reports".
QString TFolderTree::NodePos(int level, const QString& text) {
    return QString(level, '#') + text;
}

void TFolderTree::ParseNodePos(const QString& nodePos, const QString& nodeText, int& level,
                               QString& text) {
    // The exact form: only '#' markers followed by the node text, e.g. "##Reports" with text
    // "Reports" gives level 2.
    if (nodePos.endsWith(nodeText)) {
        int markers = static_cast<int>(nodePos.size() - nodeText.size());
        bool allMarkers = true;
        for (int i = 0; i < markers; ++i)
            if (nodePos[i] != '#') allMarkers = false;
        if (allMarkers) {
            level = markers;
            text = nodeText;
            return;
        }
    }
    // The stored layout alone: every "#" reads as a tab, and leading tabs and blanks give the
    // level.
    QString line = nodePos;
    // E.g. "# X" becomes tab, blank, "X": level 2, text "X".
    line.replace('#', '\t');
    int i = 0;
    while (i < line.size() && (line[i] == '\t' || line[i] == ' ')) ++i;
    level = i;
    text = line.mid(i);
}

// lastAtLevel holds the last node placed at each level, and a node's parent is the last one a
// level above it. For levels 0, 1, 1, 2, 0 the two level-1 nodes go under the first, and the
// level-2 node goes under the second of them. For levels 0, 2 node 1 is rejected, because only one
// level is open.
bool TFolderTree::Build(const std::vector<StoredNode>& nodes, QString* error) {
    Clear();
    std::vector<QStandardItem*> lastAtLevel;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const StoredNode& n = nodes[i];
        int level = n.Level;
        // Whatever level is stored, the first node goes on top.
        if (i == 0) level = 0;  // the first line is a root
        if (level > static_cast<int>(lastAtLevel.size())) {
            if (error) *error = QString("Node %1 is more than one level deeper than the node before it").arg(i);
            model_.clear();
            return false;
        }
        QStandardItem* parent = level == 0 ? nullptr : lastAtLevel[static_cast<size_t>(level - 1)];
        QStandardItem* item = AddChild(parent, n.Text, n.FolderId);
        SetExpanded(item, n.Expanded);
        // Loaded nodes cannot be renamed in place, unlike ones added by AddChild.
        item->setEditable(false);
        // Cutting deeper entries makes sure a later deeper node attaches only under the node just
        // placed, never under an earlier branch.
        lastAtLevel.resize(static_cast<size_t>(level));
        lastAtLevel.push_back(item);
    }
    return true;
}

std::vector<TFolderTree::StoredNode> TFolderTree::Snapshot() const {
    std::vector<StoredNode> out;
    // Same pre-order as Nodes, so Build of a snapshot gives back the same shape.
    for (QStandardItem* n : Nodes()) out.push_back({Level(n), n->text(), FolderId(n), Expanded(n)});
    return out;
}

// Every stored record is read from the first one; any engine exception becomes the error text and
// false.
bool TFolderTree::FromTable(TVolgaTable& tree, QString* error) {
    try {
        std::vector<StoredNode> nodes;
        for (tree.First(); !tree.Eof(); tree.Next()) {
            StoredNode n;
            QString text = QString::fromStdString(tree.FieldByName("NodeText").AsString());
            ParseNodePos(QString::fromStdString(tree.FieldByName("NodePos").AsString()), text,
                         n.Level, n.Text);
            n.FolderId = QString::fromStdString(tree.FieldByName("FolderID").AsString());
            n.Expanded = tree.FieldByName("Expanded").AsBoolean();
            nodes.push_back(n);
        }
        return Build(nodes, error);
    } catch (const std::exception& e) {
        if (error) *error = QString::fromUtf8(e.what());
        return false;
    }
}

bool TFolderTree::FromIni(const TIniFile& ini, QString* error) {
    std::vector<StoredNode> nodes;
    const QStringList keys = ini.ReadSection("Tree");
    // The i-th key of section Tree pairs with the entries "Node<i>" in Folders and Expanded by
    // position, not by key name. A missing folder id reads as empty, a missing flag as not
    // expanded.
    for (int i = 0; i < keys.size(); ++i) {
        StoredNode n;
        QString pos = ini.ReadString("Tree", keys[i], QString());
        ParseNodePos(pos, QString(QChar(0xFFFF)), n.Level, n.Text);  // legacy form only
        n.FolderId = ini.ReadString("Folders", "Node" + QString::number(i), QString());
        n.Expanded = ini.ReadBool("Expanded", "Node" + QString::number(i), false);
        nodes.push_back(n);
    }
    return Build(nodes, error);
}

// Empties the table, then appends one record per node in pre-order and saves once at the end. A
// failing step returns false with a fixed text that names the step.
bool TFolderTree::ToTable(TVolgaTable& tree, QString* error) const {
    auto fail = [error](const char* step) {
        if (error) *error = step;
        return false;
    };
    try {
        tree.EmptyTable();
    } catch (const std::exception& e) {
        if (error) *error = QString::fromUtf8(e.what());
        return false;
    }
    for (QStandardItem* n : Nodes()) {
        try {
            tree.Append();
        } catch (const std::exception&) {
            return fail("tblTree.Post");
        }
        try {
            tree.FieldByName("FolderID").SetAsString(FolderId(n).toStdString());
        } catch (const std::exception&) {
            return fail("FieldByName(FolderID).AsString := st1;");
        }
        try {
            tree.FieldByName("NodeText").SetAsString(n->text().toStdString());
        } catch (const std::exception&) {
            return fail("tblTree[NodeText);");
        }
        try {
            tree.FieldByName("NodePos").SetAsString(NodePos(Level(n), n->text()).toStdString());
        } catch (const std::exception&) {
            return fail("tblTree[NodePos]");
        }
        try {
            tree.FieldByName("Expanded").SetAsBoolean(Expanded(n));
        } catch (const std::exception&) {
            return fail("tblTree[Expanded]");
        }
        try {
            tree.Post();
        } catch (const std::exception&) {
            // The record being appended is dropped before returning.
            tree.Cancel();
            return fail("tblTree.Post");
        }
    }
    try {
        tree.SaveChanges();
    } catch (const std::exception&) {
        return fail("tblTree.ApplyUpdates;");
    }
    return true;
}

// Year folders are named by the four-digit year.
QString TFolderTree::YearText(const QDate& date) { return date.toString("yyyy"); }

// Month folders are named by the month's standalone long name in the system locale, followed by
// the year.
QString TFolderTree::MonthText(const QDate& date) {
    return QLocale::system().standaloneMonthName(date.month(), QLocale::LongFormat) + " " +
           date.toString("yyyy");
}

QString TFolderTree::DateFolderText(const QDate& date) {
    TDateTime d = ToDateTime(QDateTime(date, QTime(0, 0)));
    return QString::fromStdString(SystemFormat().FormatDate(d));
}

// Walks year, month and day under the first root, comparing trimmed texts. Every matching child is
// followed, so with duplicate names dateInUse ends on the last matching day node. Where no child
// matches, a new node is appended at the end of the level, not editable, with an id from newId,
// and the walk goes on into it. If the year exists but the month does not, newId runs twice and
// the result is true. Without a root, nothing changes and the result is false.
bool TFolderTree::FindOrCreateDateNode(const QDate& date, TDateInUse& dateInUse,
                                       const std::function<QString()>& newId) {
    QStandardItem* root = FirstRoot();
    if (!root) return false;
    bool added = false;
    const QString wanted[4] = {QString(), YearText(date), MonthText(date), DateFolderText(date)};
    std::function<void(QStandardItem*, int)> visit = [&](QStandardItem* node, int level) {
        bool matched = false;
        for (int r = 0; r < node->rowCount(); ++r) {
            QStandardItem* child = node->child(r);
            if (child->text().trimmed() != wanted[level]) continue;
            matched = true;
            if (level == 3) dateInUse = {wanted[3], FolderId(child)};
            else visit(child, level + 1);
        }
        if (!matched) {
            QStandardItem* child = AddChild(node, wanted[level], newId());
            child->setEditable(false);
            added = true;
            if (level == 3) dateInUse = {wanted[3], FolderId(child)};
            else visit(child, level + 1);
        }
    };
    // Starting at level 1 leaves wanted[0] unread.
    visit(root, 1);
    return added;
}
