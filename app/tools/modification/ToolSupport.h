#pragma once
// What the modification tools' dialogs share: the active data set, its selected parts and
// the decimals lengths show with in the user unit.
#include <cstdint>
#include <vector>

class CTabCtrl;
class CWnd;

namespace CorvanCore {
class DataSet;
class Part;
}

namespace ModificationTools {

CorvanCore::DataSet* ActiveDataSet();
std::vector<CorvanCore::Part*> SelectedParts();
// 3 in millimetres, 4 in inches.
int LengthDecimals();
// The dialog's tab control `id` with the two mode tabs (whole parts, marked triangles).
void AddModeTabs(CWnd& dialog, CTabCtrl& tabs, uint32_t id, const uint32_t (&captions)[2]);

} // namespace ModificationTools
