// The record lists the service answers with: record element and the element
// names that fill fields, in the order the reader compares them.
#pragma once

#include "data/records/Comment.h"
#include "data/records/HistoryPrank.h"
#include "data/records/PrankCategory.h"
#include "data/records/PrankOption.h"
#include "data/records/SinglePrank.h"
#include "data/service/RecordListReader.h"

namespace jc::lists {

// The call-status answer: `historyprank` records.
const RecordList<HistoryPrank>& prankStatus();
// The account's history: `entry` records.
const RecordList<HistoryPrank>& history();
// The prank-option catalogue: `prankoption` records.
const RecordList<PrankOption>& prankOptions();
// The category list: `cat` records.
const RecordList<PrankCategory>& prankCategories();
// The shared-prank library: `entry` records.
const RecordList<SinglePrank>& libraryPranks();
// Comments on a shared prank: `entry` records.
const RecordList<Comment>& comments();

}  // namespace jc::lists
