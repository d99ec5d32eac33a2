// Stand-ins for every feature the main window's controller reaches: each command runs the
// function a test sets, and a command whose function is not set is not provided.
#pragma once

#include <QString>
#include <functional>

#include "ICallGrids.h"
#include "ICallRecorder.h"
#include "IFileActions.h"
#include "IPlayer.h"
#include "ISupervision.h"
#include "ITreeActions.h"
#include "TMainController.h"

// One object stands in for all six features, so each test sets only the functions it needs.
// Commands go through Provides, which is true only when the matching function is set, and Run,
// which calls it unchecked: running a command whose function is empty throws
// std::bad_function_call, so the caller must check Provides first.
class TFakeMainFeatures : public IFileActions,
                          public IPlayer,
                          public ITreeActions,
                          public ISupervision,
                          public ICallRecorder,
                          public ICallGrids {
public:
    // File menu.
    std::function<void()> OnMemo, OnDeleteFiles, OnMoveTo, OnCopyTo, OnPrintSetup, OnPrintPreview,
        OnPrint, OnEmailFile, OnExportData, OnUpdateFileActions;
    // Player.
    std::function<void()> OnPlay, OnPause, OnStop, OnRewind, OnFastForward, OnPlayerTick;
    // Unset means Playing reports false.
    std::function<bool()> OnPlaying;
    // Tree.
    std::function<void(int)> OnTreeAction;
    // Gets the error pointer Store was given; unset means Store succeeds.
    std::function<bool(QString*)> OnStoreTree;
    std::function<void()> OnClearTree;
    // Supervision.
    std::function<void()> OnShowConfig, OnDrainAlarms, OnDbBackupTick, OnShowDatabaseWindow,
        OnShowTestsWindow;
    // The simulated call.
    std::function<void()> OnRecord;
    // Unset means no call is active.
    std::function<bool()> OnCallActive;
    // The grids.
    std::function<int(Grid)> OnRecordCount;
    // Unset means CurrentFileName gives an empty QString, just as an unset OnRecordCount gives 0
    // rows.
    std::function<QString(Grid)> OnCurrentFileName;

    // Plugs every feature into the controller; Unplug takes them out again.
    void PlugInto(TMainController& c) {
        // The same object fills all six slots; the controller sees no difference between the
        // features being separate or one.
        c.SetFileActions(this);
        c.SetPlayer(this);
        c.SetTree(this);
        c.SetSupervision(this);
        c.SetRecorder(this);
        c.SetGrids(this);
    }
    // Static because it needs no fake: it sets the same six slots to nullptr.
    static void Unplug(TMainController& c) {
        c.SetFileActions(nullptr);
        c.SetPlayer(nullptr);
        c.SetTree(nullptr);
        c.SetSupervision(nullptr);
        c.SetRecorder(nullptr);
        c.SetGrids(nullptr);
    }

    // IFileActions
    bool Provides(IFileActions::Command c) const override { return bool(Of(c)); }
    // Relies on Provides having been true for c.
    void Run(IFileActions::Command c) override { Of(c)(); }
    void UpdateFileActions() override {
        if (OnUpdateFileActions) OnUpdateFileActions();
    }
    // IPlayer
    bool Provides(IPlayer::Command c) const override { return bool(Of(c)); }
    void Run(IPlayer::Command c) override { Of(c)(); }
    // The && makes an unset function count as not playing instead of calling an empty one.
    bool Playing() const override { return OnPlaying && OnPlaying(); }
    void Tick() override {
        if (OnPlayerTick) OnPlayerTick();
    }
    // ITreeActions
    void Action(int item) override {
        if (OnTreeAction) OnTreeAction(item);
    }
    // With no function set, storing the tree counts as done and the error is left untouched.
    bool Store(QString* error) override { return !OnStoreTree || OnStoreTree(error); }
    void Clear() override {
        if (OnClearTree) OnClearTree();
    }
    // ISupervision
    void ShowConfig() override {
        if (OnShowConfig) OnShowConfig();
    }
    void DrainAlarms() override {
        if (OnDrainAlarms) OnDrainAlarms();
    }
    void DbBackupTick() override {
        if (OnDbBackupTick) OnDbBackupTick();
    }
    void ShowDatabaseWindow() override {
        if (OnShowDatabaseWindow) OnShowDatabaseWindow();
    }
    void ShowTestsWindow() override {
        if (OnShowTestsWindow) OnShowTestsWindow();
    }
    // ICallRecorder
    void Record() override {
        if (OnRecord) OnRecord();
    }
    bool CallActive() const override { return OnCallActive && OnCallActive(); }
    // Has no function to set, so ending calls is always a no-op here.
    void EndAllCalls() override {}
    // ICallGrids
    int RecordCount(Grid g) const override { return OnRecordCount ? OnRecordCount(g) : 0; }
    QString CurrentFileName(Grid g) const override {
        return OnCurrentFileName ? OnCurrentFileName(g) : QString();
    }

private:
    // Returns a reference to the member itself, so setting a function after plugging in still
    // takes effect. ExportData leaves the switch and reaches the final return, as would any value
    // outside the listed commands.
    const std::function<void()>& Of(IFileActions::Command c) const {
        using C = IFileActions::Command;
        switch (c) {
            case C::Memo:
                return OnMemo;
            case C::DeleteFiles:
                return OnDeleteFiles;
            case C::MoveTo:
                return OnMoveTo;
            case C::CopyTo:
                return OnCopyTo;
            case C::PrintSetup:
                return OnPrintSetup;
            case C::PrintPreview:
                return OnPrintPreview;
            case C::Print:
                return OnPrint;
            case C::EmailFile:
                return OnEmailFile;
            case C::ExportData:
                break;
        }
        return OnExportData;
    }
    // Same shape: FastForward, or any unlisted value, falls through to OnFastForward; OnPlayerTick
    // serves Tick, not a command.
    const std::function<void()>& Of(IPlayer::Command c) const {
        using C = IPlayer::Command;
        switch (c) {
            case C::Play:
                return OnPlay;
            case C::Pause:
                return OnPause;
            case C::Stop:
                return OnStop;
            case C::Rewind:
                return OnRewind;
            case C::FastForward:
                break;
        }
        return OnFastForward;
    }
};
