#pragma once
// Parts just appended to the active data set are set out on the active machine's platform
// in rows: left to right 10 mm apart, rows running towards smaller y, each part standing on
// the platform, clear of the parts that were there before and of each other.
#include <cstdint>

namespace CorvanCore {
class Database;
}

// The last `count` parts of the active data set (in its order) are the new ones. Nothing
// happens without a database, an active machine or new parts.
void PlaceNewPartsInRows(CorvanCore::Database* database, uint32_t count);
