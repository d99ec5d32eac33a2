/*
 * Forwards each read to the dataset and answers 0, -1 or empty text when there is no dataset or it
 * is not active, so a default-made handle can be read without checks.
 */
#include "TDatasetRows.h"

#include "TVolgaDataset.h"

bool TDatasetRows::Active() const {
    return set_ && set_->Active();
}

int TDatasetRows::RecordCount() const {
    return Active() ? set_->RecordCount() : 0;
}

int TDatasetRows::RecNo() const {
    return Active() ? set_->RecNo() : 0;
}

void TDatasetRows::SetRecNo(int recNo) {
    if (Active()) set_->SetRecNo(recNo);
}

// Unlike the other reads, this looks the name up whenever a dataset is set, even one that is not
// active.
int TDatasetRows::FieldNo(const std::string& name) const {
    if (!set_) return -1;
    const TVolgaDataField* f = set_->FindField(name);
    return f ? f->FieldNo() : -1;
}

std::string TDatasetRows::TextAt(int row, int fieldNo) const {
    return Active() ? set_->TextAt(row, fieldNo) : std::string();
}

std::string TDatasetRows::DisplayTextAt(int row, int fieldNo) const {
    return Active() ? set_->DisplayTextAt(row, fieldNo) : std::string();
}

QString TDatasetRows::Text(const char* field) const {
    // An active dataset with no records also gives empty text instead of reading a field.
    if (!Active() || set_->RecordCount() == 0) return QString();
    return QString::fromStdString(set_->FieldByName(field).AsString());
}
