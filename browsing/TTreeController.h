// The folder tree's edit actions, its selection (which shows a folder's calls in the logger
// grid), the dragging of folders and of call rows, and moving calls between folders.
#pragma once

#include <QObject>
#include <QString>

class QStandardItem;
class ICallRows;
class TFolderTreeView;
class TfmPelmorantDB;

class TTreeController : public QObject {
    Q_OBJECT
public:
    enum Item {
        AddNode = 0,
        AddChildNode,
        InsertNode,
        DeleteNode,
        RenameNode,
        ExpandNode,
        CollapseNode,
        ExpandAll,
        CollapseAll,
        ItemCount
    };

    TTreeController(TfmPelmorantDB& db, TFolderTreeView* view, ICallRows* grid,
                    QObject* parent = nullptr);

    void Action(int item);
    bool ActionEnabled(int item) const { return enabled_[item]; }
    void ShowFolder(QStandardItem* node);
    void ShowSelectedFolder();
    void ExpandAllAndSelectLast();

    bool DeletingFolder = false;

signals:
    // The tree was edited (a folder added, renamed, moved or deleted): it is to be stored.
    void treeChanged();
    // An item of the Tree menu is enabled or disabled.
    void itemEnabledChanged(int item, bool on);
    // A folder's calls are shown: what the file actions may do has changed.
    void folderShown();
    // Call rows were dropped on the folder `folderId`: the grid's target rows go there (the file
    // actions' move).
    void callRowsDropped(const QString& folderId);

private:
    QStandardItem* StartNewNode(QStandardItem* node);
    void SetEnabled(int item, bool on);
    void UpdateExpandItems(QStandardItem* node);
    void DeleteFolderCalls(const QString& folderId);

    TfmPelmorantDB& db_;
    TFolderTreeView* view_;
    ICallRows* grid_;
    bool enabled_[ItemCount] = {true, true, false, false, false, false, false, true, true};
};
