#pragma once
// The crash-recovery copy of a model: the project file's whole database, every data set
// with every part, mesh, placement and colour, written plain (no previews, no product
// section, no encryption) and with the part history whatever the history setting is. It
// replaces the previous copy in one step (a new file renamed over it after its data is on
// the disk), so that a crash while writing leaves the previous copy whole.
// The deflated blob entries of the previous copy are taken again where their bytes did not
// change, so a copy after an operation on a small part costs little more than that part.
#include <string>

namespace CorvanCore {
class Database;
}

bool SaveRecoveryCopy(CorvanCore::Database* database, const std::wstring& path);
