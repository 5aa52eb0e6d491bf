#pragma once
// What the modification tools' dialogs share: the active data set, its selected parts and
// the decimals lengths show with in the user unit.
#include <vector>

namespace CorvanCore {
class DataSet;
class Part;
}

namespace ModificationTools {

CorvanCore::DataSet* ActiveDataSet();
std::vector<CorvanCore::Part*> SelectedParts();
// 3 in millimetres, 4 in inches.
int LengthDecimals();

} // namespace ModificationTools
