/*
 * Presents a dataset's rows as a flat, read-only table model. SetDataset sets the rows and the
 * column list, Refresh maps each column's field name to the dataset's field index, and data()
 * reads each cell's display text through those indexes. BeginUpdate and EndUpdate nest a counter;
 * while it is above zero the model reports no rows and no data, and the outermost EndUpdate ends
 * the reset and maps the fields again. Rows can be dragged out as a list of their row numbers.
 */
#include "TDatasetModel.h"

#include <QMimeData>
#include <algorithm>

#include "SystemFormat.h"

TDatasetModel::TDatasetModel(QObject* parent) : QAbstractTableModel(parent) {}

// The field mapping is left to Refresh after the reset. While an update is running Refresh is
// skipped and fieldIndex_ stays empty, so data() shows nothing until EndUpdate.
void TDatasetModel::SetDataset(TDatasetRows rows, const std::vector<Column>& columns) {
    beginResetModel();
    rows_ = rows;
    columns_ = columns;
    fieldIndex_.clear();
    endResetModel();
    Refresh();
}

// Formats a fixed date in the system's date format; the column widths are measured on this text.
QString TDatasetModel::SampleDate() {
    TDateTime day = 0;
    TVolgaFormatSettings::EncodeDate(2026, 12, 28, day);
    return QString::fromStdString(SystemFormat().FormatDate(day));
}

QString TDatasetModel::SampleTime() {
    TDateTime time = 0;
    TVolgaFormatSettings::EncodeTime(22, 58, 58, 0, time);
    return QString::fromStdString(SystemFormat().FormatTime(time));
}

void TDatasetModel::Refresh() {
    if (updating_ > 0) return;
    beginResetModel();
    // A column whose field the dataset lacks keeps -1 and shows empty cells.
    fieldIndex_.assign(columns_.size(), -1);
    if (rows_.Active()) {
        for (size_t i = 0; i < columns_.size(); ++i)
            fieldIndex_[i] = rows_.FieldNo(columns_[i].Field.toStdString());
    }
    endResetModel();
}

void TDatasetModel::BeginUpdate() {
    // Only the outermost call begins the reset. Begin, Begin, End, End emits one begin, then at
    // the second End one end followed by Refresh. An EndUpdate without a matching BeginUpdate is
    // ignored.
    if (updating_++ == 0) beginResetModel();
}

void TDatasetModel::EndUpdate() {
    if (updating_ == 0) return;
    if (--updating_ == 0) {
        endResetModel();
        Refresh();
    }
}

int TDatasetModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || updating_ > 0) return 0;
    return rows_.RecordCount();
}

int TDatasetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant TDatasetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || updating_ > 0 || !rows_.Active()) return {};
    const int col = index.column();
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(columns_[col].Alignment);
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    if (index.row() >= rows_.RecordCount()) return {};
    int field = col < static_cast<int>(fieldIndex_.size()) ? fieldIndex_[col] : -1;
    if (field < 0) return {};
    return QString::fromStdString(rows_.DisplayTextAt(index.row(), field));
}

QVariant TDatasetModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || section < 0 || section >= static_cast<int>(columns_.size()))
        return {};
    if (role == Qt::DisplayRole) return columns_[section].Title;
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

Qt::ItemFlags TDatasetModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList TDatasetModel::mimeTypes() const {
    return {kRowsMime};
}

QMimeData* TDatasetModel::mimeData(const QModelIndexList& indexes) const {
    auto* mime = new QMimeData;
    QByteArray rows;
    // Only indexes of column 0 are counted, so each selected row is written once. For example,
    // rows 3 and 7 give "3\n7\n".
    for (const QModelIndex& i : indexes)
        if (i.column() == 0) rows += QByteArray::number(i.row()) + '\n';
    mime->setData(kRowsMime, rows);
    return mime;
}
