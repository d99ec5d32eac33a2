// Comparison of stored values, used by sorting, Locate, unique keys, ranges and filters.
#pragma once

#include <vector>

#include "TVolgaField.h"
#include "TVolgaRecordView.h"

// Compares the values of field `f` in two buffers of the same table: negative, zero, positive.
int VolgaCompareValues(const TVolgaField& f, TVolgaRecordView a, TVolgaRecordView b,
                       bool caseInsensitive);
// Compares the value of `fa` in `a` with that of `fb` in `b`, by `fa`'s type (fields of two
// compatible types, as in a filter comparing two fields of one record).
int VolgaCompareFieldPair(const TVolgaField& fa, TVolgaRecordView a, const TVolgaField& fb,
                          TVolgaRecordView b, bool caseInsensitive);
// Compares over a key list, field by field until one differs.
int VolgaCompareRecords(const std::vector<TVolgaField*>& keys, TVolgaRecordView a,
                        TVolgaRecordView b, bool caseInsensitive);
