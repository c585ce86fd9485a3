// Reading lists of object ids and pairs of them out of the content database.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "contentdb/statement.h"

// The first column of every row of sql: true when the rows ended normally.
bool DlnaDBQueryIds(const DlnaSql &sql, std::vector<int32_t> *ids);
// The first two columns of every row of sql.
bool DlnaDBQueryIdPairs(const DlnaSql &sql, std::vector<std::pair<int32_t, int32_t>> *pairs);
