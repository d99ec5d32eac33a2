// A dataset's rows to read: how many there are, the values of a row, and the current row (which
// a grid's current row follows). It changes no record; the calls store hands these out for the
// shown calls and the search result, so that the grids, the file actions and printing read
// those datasets without reaching them. A default-made one stands for no dataset. Main thread
// only, like the dataset it reads.
#pragma once

#include <QString>
#include <string>

class TVolgaDataset;

class TDatasetRows {
public:
    TDatasetRows() = default;
    TDatasetRows(TVolgaDataset* dataset) : set_(dataset) {}

    bool Active() const;
    int RecordCount() const;  // 0 when not active
    // 1-based; 0 when there is no current record.
    int RecNo() const;
    void SetRecNo(int recNo);
    // The field's index, or -1 when there is no such field (or no open dataset).
    int FieldNo(const std::string& name) const;
    // A row's value as text (its stored form), and as the grids show it.
    std::string TextAt(int row, int fieldNo) const;
    std::string DisplayTextAt(int row, int fieldNo) const;
    // The current record's value of `field` as text; empty without a current record.
    QString Text(const char* field) const;

private:
    TVolgaDataset* set_ = nullptr;
};
