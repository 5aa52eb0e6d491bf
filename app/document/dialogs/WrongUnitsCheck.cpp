/*
 * Measures the longest side of a part's bounding box in millimetres and questions the part when
 * that size is unlikely for the user's unit. The answer stays in the dialog member, so one given
 * for all parts carries over to later calls on the same object. The dialog's codes (0 convert, 1
 * keep, 2 end) are translated into the returned ones (0 keep, 1 convert, 2 end).
 */
#include "document/dialogs/WrongUnitsCheck.h"

#include <algorithm>
#include <string>

#include "common/MUserUnit.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/parts/Part.h"

WrongUnitsSettings WrongUnitsSettings::FromPreferences()
{
    using CorvanCore::GetPreference;
    const std::wstring chapter = L"Import/Auto_Unit_Conversion";
    const WrongUnitsSettings d;
    WrongUnitsSettings s;
    s.checkMillimetres = GetPreference<bool>(chapter, L"inch_to_mm_auto_enable", d.checkMillimetres);
    s.millimetreThreshold =
        GetPreference<float>(chapter, L"inch_to_mm_if_size_less_than", float(d.millimetreThreshold));
    s.checkInches = GetPreference<bool>(chapter, L"mm_to_inch_auto_enable", d.checkInches);
    s.inchThreshold = GetPreference<float>(chapter, L"mm_to_inch_if_size_bigger_than", float(d.inchThreshold));
    return s;
}

int WrongUnitsCheck::Check(CorvanCore::Part* part)
{
    // A remembered "keep" or "end" needs no measuring. A remembered "convert" still goes through
    // the size test below, so that parts of a plausible size stay as they are.
    const bool remembered = m_dialog.m_sameForAll;
    if (remembered && m_dialog.m_answer == 1)
        return 0;
    if (remembered && m_dialog.m_answer == 2)
        return 2;
    MStlBase* mesh = part ? part->GetStl() : nullptr;
    if (!mesh)
        return 0;
    const double extent = std::max({mesh->GetBoundingBoxMaxX() - mesh->GetBoundingBoxMinX(),
                                    mesh->GetBoundingBoxMaxY() - mesh->GetBoundingBoxMinY(),
                                    mesh->GetBoundingBoxMaxZ() - mesh->GetBoundingBoxMinZ()});
    const double sizeMm = MUnit::ConvertFromStlUnitsToMmDbl(extent);
    int kind = CDlgWrongUnits::KindTooSmall;
    if (MUserUnit::GetInstance().GetUnit() != MUserUnit::UNIT_INCH) {
        if (!m_settings.checkMillimetres || sizeMm >= m_settings.millimetreThreshold)
            return 0;
    } else {
        // The threshold is in inches, the size in millimetres: the default of 40 becomes 1016, and
        // a part of exactly 1016 mm is kept.
        if (!m_settings.checkInches || sizeMm <= m_settings.inchThreshold * 25.4)
            return 0;
        kind = CDlgWrongUnits::KindTooLarge;
    }
    m_dialog.SetWrongUnitsTexts(kind, part->GetName().c_str(), sizeMm);
    if (remembered)
        return 1;
    m_dialog.DoModal();
    if (m_dialog.m_answer == 0)
        return 1;
    return m_dialog.m_answer == 2 ? 2 : 0;
}
