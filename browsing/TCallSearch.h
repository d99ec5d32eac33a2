// The search over all calls: runs a statement through the calls store, whose search result the
// search grid's model shows, or empties it. A statement the query engine rejects is shown to the
// user with the engine's message, and the grid stays empty. Main thread only.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class TfmPelmorantDB;

class TCallSearch : public QObject {
    Q_OBJECT
public:
    explicit TCallSearch(TfmPelmorantDB& db, QObject* parent = nullptr);

    // "Search": false when the engine rejected the statement (the message was shown).
    bool Search(const QString& statement);
    // "Clear": the result is closed and the grid empties.
    void Clear();
    const QString& LastError() const { return lastError_; }

signals:
    // A search ran or was cleared: the result grid and what the file actions may do changed.
    void resultChanged();

private:
    void Done();

    TfmPelmorantDB& db_;
    QString lastError_;
};
