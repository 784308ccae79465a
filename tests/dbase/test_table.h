#pragma once
// The table the dBASE tests work on: a layout of their own (a 60-character tag, a five-digit
// board number the index orders by, a flag), filled and read through support/area_table.h.
#include "dbase/dbase_table.h"

namespace dbase_test {

inline const dbase::DbaseLayout kAreas{
    {{"AREATAG", 'C', 60, 0}, {"CBOARD", 'N', 5, 0}, {"CONVERTED", 'L', 1, 0}}, "CBOARD"};
inline const dbase::DbaseFiles kFiles{"PROG\\AREAS.FDD", "PROG\\AREAS.FDI"};

}  // namespace dbase_test
