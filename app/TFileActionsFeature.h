// The File menu's commands as far as the browsing layer provides them: the file actions
// (enabled for the current row of the grid in view), printing the call list in view and the
// export of the call data. The dialogs that ask for a folder are given by the program.
#pragma once

#include <QFileInfo>
#include <QString>
#include <functional>

#include "IFileActions.h"
#include "TCallExport.h"
#include "TCallListPrinting.h"
#include "TFileActions.h"

class TFileActionsFeature : public IFileActions {
public:
    TFileActionsFeature(TFileActions& actions, TCallExport& exporter, TCallListPrinting& printing)
        : actions_(actions), export_(exporter), printing_(printing) {}
    bool Provides(Command command) const override {
        switch (command) {
            case Command::Memo:
            case Command::DeleteFiles:
            case Command::MoveTo:
                return actions_.Current().Edit;
            case Command::CopyTo:
            case Command::EmailFile:
                return actions_.Current().CopyMail;
            case Command::PrintSetup:
            case Command::ExportData:
                return true;
            case Command::PrintPreview:
            case Command::Print:
                return actions_.Current().Print;
            default:
                return false;
        }
    }
    void Run(Command command) override {
        switch (command) {
            case Command::Memo:
                actions_.Memo();
                break;
            case Command::DeleteFiles:
                actions_.DeleteFiles();
                break;
            case Command::MoveTo:
                if (ChooseFolder) actions_.MoveTo(ChooseFolder());
                break;
            case Command::CopyTo:
                if (ChooseCopyPath) {
                    const QString path = ChooseCopyPath(actions_.CopySuggestion());
                    if (!path.isEmpty()) {
                        const QFileInfo chosen(path);
                        actions_.CopyToFolder(chosen.absolutePath(), chosen.fileName());
                    }
                }
                break;
            case Command::EmailFile:
                actions_.EmailFiles();
                break;
            case Command::PrintSetup:
                printing_.PrintSetup();
                break;
            case Command::PrintPreview:
                printing_.PrintPreview();
                break;
            case Command::Print:
                printing_.Print();
                break;
            case Command::ExportData:
                export_.ExportCallData();
                break;
            default:
                break;
        }
    }
    void UpdateFileActions() override { actions_.UpdateFileActions(); }

    // The folder "Move to..." files the calls into (empty: cancelled).
    std::function<QString()> ChooseFolder;
    // A path in the folder "Copy to folder..." copies into, asked with a suggested file name
    // (empty: cancelled). The dialog has asked before a file of the chosen name is replaced.
    std::function<QString(const QString& suggestedName)> ChooseCopyPath;

private:
    TFileActions& actions_;
    TCallExport& export_;
    TCallListPrinting& printing_;
};
