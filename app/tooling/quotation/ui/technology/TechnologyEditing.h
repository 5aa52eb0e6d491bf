#pragma once
// What the technology dialogs do to a quotation's technology list, apart from the
// dialogs themselves: the name rule, the refusals, erasing technologies and materials
// with the current indices kept right, and the tuning-data file the list lives in.
#include <cstddef>
#include <string>

class CPricoraCalc;
class MPQCustomTunedTagList;
class MPQTechnologyList;
class CPricoraTuningParameters;

namespace quotation::technology {

// Whether a technology other than `ownName`'s carries the name, without letter case.
// With `ownName` given, the name itself (in any case) stays allowed.
bool NameTaken(const MPQTechnologyList& list, const std::wstring& name, const std::wstring* ownName = nullptr);

enum class DeleteRefusal
{
    None,
    Current,  // the quotation prices with it
    Default,  // new technologies are made from it
    Missing,  // no such technology
};
DeleteRefusal CheckDelete(const CPricoraCalc& calc, size_t index);

// Erases the technology (refusals checked first); the same technology stays current. The
// row to select afterwards: the same position, else the new last; the list's length when
// it is empty or the erase was refused.
size_t EraseTechnology(CPricoraCalc& calc, size_t index);

// Erases the material; the technology's current material moves down with it. Refused
// (false) for the current material of the current technology, which the quotation prices
// with.
bool EraseMaterial(CPricoraCalc& calc, size_t technology, size_t material);

// The technology a pick list's row stands for: a row of the list, or the row after the
// last for the technology of the default name; null when that has no technology.
const CPricoraTuningParameters* PickedSource(const MPQTechnologyList& list, size_t row);

// The file's "Technologies" and "CustomTags" replace the lists; the current technology is
// the default one. A file that cannot be read leaves both lists as they were; false with
// the reason.
bool LoadTuningData(const std::wstring& path, CPricoraCalc& calc, MPQCustomTunedTagList& tags,
                    std::wstring& error);
// The older form of the tuning data, kept by earlier installations in the user's registry:
// the technologies of the "Tuning" key (its default value naming the current one) replace
// the calculation's when the key lists any, and the "Custom tags" key's tags replace the
// list. `found`: either key was there; `complete`: everything in them was read, so the
// keys may be dropped once the data is written to the file.
struct RegistryTuning {
    bool found = false;
    bool complete = true;
};
RegistryTuning LoadTuningFromRegistry(CPricoraCalc& calc, MPQCustomTunedTagList& tags);
// Both keys with their subkeys go, after the data moved into the tuning-data file.
void ForgetRegistryTuning();
// Written beside the target first and renamed over it on success, the folders made: a
// failed write leaves the old file. False with the reason.
bool SaveTuningData(const std::wstring& path, const CPricoraCalc& calc, const MPQCustomTunedTagList& tags,
                    std::wstring& error);

} // namespace quotation::technology
