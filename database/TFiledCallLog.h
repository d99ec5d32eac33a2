// A line in the event log for every filed call, saying the folder it went to ("Filed in
// 2026/December 2026/2026-12-11"). A feature that reacts to filed calls in its smallest form:
// it listens to the calls store's callFiled and reads the folder tree. Main thread only.
#pragma once

#include <QObject>

class TfmPelmorantDB;

class TFiledCallLog : public QObject {
    Q_OBJECT
public:
    explicit TFiledCallLog(TfmPelmorantDB& db, QObject* parent = nullptr);

private:
    void Filed(int channel, const QString& folderId);
    TfmPelmorantDB& db_;
};
