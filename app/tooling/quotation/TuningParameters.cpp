// The tuning factors' defaults, comparison and their XML, binary and registry forms.
#include "tooling/quotation/TuningParameters.h"

#include <cmath>
#include <iterator>

#include "common/files/MFile.h"
#include "common/strings/MString.h"
#include "tooling/quotation/NumberText.h"

namespace {

// One factor: its member, XML element and registry value. The table is in the binary
// record's order, which is also the registry's.
struct TuningFactorField {
    // A pointer to member lets one loop handle every factor through this->*member. A factor
    // without a row would be missing from Assign and from the XML, binary and registry forms.
    float MPQTuningParameters::* member;
    const wchar_t* element;
    const wchar_t* registryName;
};

// The binary record has no names, only positions: moving or inserting a row would load existing
// records into the wrong factors. MaterialInfluence must stay the tenth row, because
// kTuningFactorsOfVersion0 counts up to it.
constexpr TuningFactorField kTuningFactorFields[] = {
    {&MPQTuningParameters::GeneralScale, L"GeneralScale", L"General scaling factor"},
    {&MPQTuningParameters::Cost2DData, L"Cost2DData", L"Absence of 3D data"},
    {&MPQTuningParameters::Percentage2ndImpression, L"Percentage2ndImpression", L"Second impression"},
    {&MPQTuningParameters::PercentageAdditionalImpression, L"PercentageAdditionalImpression",
     L"Additional impression"},
    {&MPQTuningParameters::SurfaceInfluence, L"SurfaceInfluence", L"Size influence factor"},
    {&MPQTuningParameters::PartingLineInfluence, L"PartingLineInfluence", L"Parting plane influence"},
    {&MPQTuningParameters::Electrodes, L"Electrodes", L"Electrodes factor"},
    {&MPQTuningParameters::CopperVsGraphite, L"CopperVsGraphite", L"Copper vs. graphite electrodes"},
    {&MPQTuningParameters::SlidesInserts, L"SlidesInserts", L"Slides / Inserts factor"},
    {&MPQTuningParameters::MaterialInfluence, L"MaterialInfluence", L"Material influence factor"},
    {&MPQTuningParameters::Finishing, L"Finishing", L"Finishing factor"},
    {&MPQTuningParameters::Injection, L"Injection", L"Injection / gate factor"},
    {&MPQTuningParameters::Ejection, L"Ejection", L"Ejection factor"},
    {&MPQTuningParameters::Cooling, L"Cooling", L"Cooling / heating factor"},
};
// Records before the second version end after the material influence.
constexpr size_t kTuningFactorsOfVersion0 = 10;

// The comparison runs in declaration order, which differs from the record's.
constexpr float MPQTuningParameters::* kTuningDeclarationOrder[] = {
    &MPQTuningParameters::GeneralScale,
    &MPQTuningParameters::Cost2DData,
    &MPQTuningParameters::Percentage2ndImpression,
    &MPQTuningParameters::PercentageAdditionalImpression,
    &MPQTuningParameters::SurfaceInfluence,
    &MPQTuningParameters::PartingLineInfluence,
    &MPQTuningParameters::Electrodes,
    &MPQTuningParameters::CopperVsGraphite,
    &MPQTuningParameters::SlidesInserts,
    &MPQTuningParameters::Finishing,
    &MPQTuningParameters::Injection,
    &MPQTuningParameters::Ejection,
    &MPQTuningParameters::Cooling,
    &MPQTuningParameters::MaterialInfluence,
};

// The order in which the elements are written; readers take any order.
constexpr float MPQTuningParameters::* kTuningWriteOrder[] = {
    &MPQTuningParameters::GeneralScale,
    &MPQTuningParameters::SurfaceInfluence,
    &MPQTuningParameters::Percentage2ndImpression,
    &MPQTuningParameters::PercentageAdditionalImpression,
    &MPQTuningParameters::PartingLineInfluence,
    &MPQTuningParameters::Cost2DData,
    &MPQTuningParameters::Electrodes,
    &MPQTuningParameters::CopperVsGraphite,
    &MPQTuningParameters::SlidesInserts,
    &MPQTuningParameters::Finishing,
    &MPQTuningParameters::Injection,
    &MPQTuningParameters::Ejection,
    &MPQTuningParameters::Cooling,
    &MPQTuningParameters::MaterialInfluence,
};

// Takes the name from the factor table, so writing and reading cannot use different names for one
// factor. A member without a row gives an empty name.
const wchar_t* TuningElementOf(float MPQTuningParameters::* member)
{
    for (const TuningFactorField& field : kTuningFactorFields)
        if (field.member == member)
            return field.element;
    return L"";
}

} // namespace

MPQTuningParameters::MPQTuningParameters()
{
    MPQTuningParameters::SetDefaults();
}

void MPQTuningParameters::SetDefaults()
{
    GeneralScale = 100.0f;
    Cost2DData = 40.0f;
    Percentage2ndImpression = 30.0f;
    PercentageAdditionalImpression = 10.0f;
    SurfaceInfluence = 100.0f;
    PartingLineInfluence = 40.0f;
    Electrodes = 100.0f;
    CopperVsGraphite = 70.0f;
    SlidesInserts = 100.0f;
    Finishing = 100.0f;
    Injection = 100.0f;
    Ejection = 100.0f;
    Cooling = 100.0f;
    MaterialInfluence = 100.0f;
    // From here on the members have no row in the factor table. Assign, IsEqual and the stored
    // forms pass them by, so loading a technology's factors does not change them.
    drawingCostFactor = 50.0f;
    blockMarginExtra = 0.0f;
    blockMargin = 0.0f;
    areaFactorOff = true;
    cavityHoursOffset = 3.0f;
    partHoursOffset = 15.0f;
}

bool MPQTuningParameters::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    // The value goes straight into the matching member, and factors whose elements never arrive
    // keep what they had. Names must match exactly, letter case included.
    for (const TuningFactorField& field : kTuningFactorFields)
        if (tag == field.element)
            return reader.ReadValue(this->*field.member);
    return false;
}

bool MPQTuningParameters::Write(MSAXWriter& writer) const
{
    // This list decides only the order and which factors are written; one left out here would
    // still be read but no longer saved.
    for (float MPQTuningParameters::* member : kTuningWriteOrder)
        writer.WriteValue(TuningElementOf(member), this->*member, 8, false);
    return true;
}

// Copies row by row instead of the whole object, so the target keeps its own calculation
// constants.
MPQTuningParameters& MPQTuningParameters::Assign(const MPQTuningParameters& other)
{
    for (const TuningFactorField& field : kTuningFactorFields)
        this->*field.member = other.*field.member;
    return *this;
}

bool MPQTuningParameters::IsEqual(const MPQTuningParameters& other) const
{
    // The order decides only which difference ends the loop first, not the result. A factor that
    // is not a number equals nothing, not even itself, so it makes the objects differ.
    for (float MPQTuningParameters::* member : kTuningDeclarationOrder) {
        if (!quotation::WithinTolerance(this->*member, other.*member))
            return false;
    }
    return true;
}

bool MPQTuningParameters::ReadBinary(MFile& file, int version)
{
    // Version 0 or below reads 10 values, a later one all 14. After a short record Finishing,
    // Injection, Ejection and Cooling keep their present values, so the caller should set those
    // beforehand.
    const size_t fields = version > 0 ? std::size(kTuningFactorFields) : kTuningFactorsOfVersion0;
    for (size_t i = 0; i < fields; ++i) {
        float value = 0.0f;
        // Read into a local so that a failed read does not touch this factor. Those read before it
        // stay changed, so after false the object may mix old and new values.
        if (file.READ(&value, 1) != 1)
            return false;
        this->*kTuningFactorFields[i].member = value;
    }
    return true;
}

bool MPQTuningParameters::WriteBinary(MFile& file) const
{
    // All 14 factors are written but no version, so the caller must see to it that ReadBinary
    // later gets a version above 0. With 0 it would stop after ten and leave four values unread in
    // the file.
    for (const TuningFactorField& field : kTuningFactorFields)
        if (file.WRITE(&(this->*field.member), 1) != 1)
            return false;
    return true;
}

bool MPQTuningParameters::ReadRegistry(HKEY root, const wchar_t* keyPath)
{
    for (const TuningFactorField& field : kTuningFactorFields) {
        MString text;
        // Every factor is required here: unlike the binary form there is no shorter older layout.
        // The first missing value ends the reading, and the factors before it keep what was just
        // read.
        if (!text.LOAD_REG_STRING(root, keyPath, field.registryName))
            return false;
        this->*field.member = float(quotation::LeadingNumber(text.C_STR()));
    }
    return true;
}

bool MPQTuningParameters::WriteRegistry(HKEY root, const wchar_t* keyPath) const
{
    for (const TuningFactorField& field : kTuningFactorFields) {
        // Stored as text because ReadRegistry parses text. A failed save ends the loop with the
        // earlier values already in the registry.
        const MString text(quotation::FixedText(this->*field.member).c_str());
        if (!text.SAVE_REG_STRING(root, keyPath, field.registryName))
            return false;
    }
    return true;
}

namespace quotation {

bool WithinTolerance(double a, double b)
{
    // The allowed difference grows with the numbers, about a ten-thousandth of their mean size.
    // Near 100 it is about 0.01, so 100 and 100.009 are equal but 100 and 100.02 are not. The
    // inner 0.0001 leaves a margin of about 0.00000001 around zero, where a purely relative limit
    // would shrink to nothing.
    return std::fabs(a - b) <= 0.0001 * ((std::fabs(a) + std::fabs(b)) / 2.0 + 0.0001);
}

} // namespace quotation
