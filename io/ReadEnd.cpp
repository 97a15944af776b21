#include "io/ReadEnd.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "io/Trace.h"

TableReadResult failedRead(TableReadError error, int64_t line)
{
    TableReadResult result;
    result.error = error;
    result.line = int(std::min<int64_t>(line, INT_MAX));
    return result;
}

TableReadResult finishRead(TableReadResult&& result, const RowMinimum& minimum)
{
    const size_t rows = result.data.empty() ? 0 : result.data[0].size();
    if (rows < minimum.rows && !minimum.tracedWhenShort)
        return failedRead(minimum.error);
    if (rows > size_t(INT_MAX))
        return failedRead(TableReadError::TooLarge);
    result.rowCount = int(rows);
    // A labelled table brings its own names; unnamed columns are named by their numbers here,
    // while unnamed rows stay without a stored name: their number is their name, and millions of
    // them would cost more than their values.
    if (result.colNames.empty())
        fillNumberNames(result.colNames, size_t(result.colCount));
    KTRACE << "Cols : " << result.colCount << " Rows : " << result.rowCount;
    if (rows < minimum.rows)
        return failedRead(minimum.error);
    return std::move(result);
}
