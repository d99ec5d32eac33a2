// A table model over a dataset of the table engine (read through TDatasetRows), for the
// program's grids. Suspending the grid's display of a dataset is a model reset (BeginUpdate /
// EndUpdate); a model can follow the pair of signals its rows' owner emits around a change.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

#include "TDatasetRows.h"

class TDatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString Title;
        QString Field;
        int Width = 0;  // at least this wide (at the reference font); 0: the view's default
        Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
        QString Sample =
            QString();  // the widest value of the column's format (a date, a time), if any
    };

    explicit TDatasetModel(QObject* parent = nullptr);
    void SetDataset(TDatasetRows rows, const std::vector<Column>& columns);
    // The display suspended from `about` to `done`, signals of `source` (e.g. the calls store's
    // callsAboutToChange and callsChanged).
    template <typename Source>
    void SuspendWhile(const Source* source, void (Source::*about)(), void (Source::*done)()) {
        connect(source, about, this, &TDatasetModel::BeginUpdate);
        connect(source, done, this, &TDatasetModel::EndUpdate);
    }
    const std::vector<Column>& Columns() const { return columns_; }
    // Samples of the widest date and time the program writes (in the system's format), of a
    // duration and of a telephone number.
    static QString SampleDate();
    static QString SampleTime();
    static QString SampleDuration() { return QStringLiteral("00:00:00"); }
    // A telephone number of twelve digits.
    static QString SampleNumber() { return QStringLiteral("000000000000"); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

    // Display suspended while the dataset changes; the view is rebuilt at the end.
    void BeginUpdate();
    void EndUpdate();
    void Refresh();

    static constexpr const char* kRowsMime = "application/x-pelmorant-call-rows";

private:
    TDatasetRows rows_;
    std::vector<Column> columns_;
    std::vector<int> fieldIndex_;
    int updating_ = 0;
};
