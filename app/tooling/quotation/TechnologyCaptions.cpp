// The technology's captions: defaults, XML, the registry exchange and comparison.
#include "tooling/quotation/TechnologyCaptions.h"

#include <iterator>

#include "tooling/quotation/TextRules.h"

namespace {

// The rows of one table tie each caption to its XML element, registry value and string resource,
// and row i describes captions[i]. Defaults, XML writing and the registry exchange walk the table
// by position, while XML reading and lookups go from an element name to a position through
// CaptionIndexOf. Options of a family are found by counting on from the family's first row, so
// such rows must stay together and in option order. Later sources overwrite earlier ones: the
// constructor loads the resource texts, and XML or registry values then replace them one by one.
struct CaptionField {
    const wchar_t* element;
    const wchar_t* registryName;
    unsigned stringId;
};

// In the XML order.
constexpr CaptionField kCaptionFields[] = {
    {L"DimensionX", L"delta x", 34671},
    {L"DimensionY", L"delta y", 34672},
    {L"DimensionZ", L"delta z", 34673},
    {L"Quality3D", L"3d data quality", 35276},
    {L"Draft", L"draft applied", 35277},
    {L"PartPlate0", L"parting plane 0", 35278},
    {L"PartPlate1", L"parting plane 1", 35279},
    {L"PartPlate2", L"parting plane 2", 35280},
    {L"PartPlate3", L"parting plane 3", 35281},
    {L"RibsWidth", L"width of ribs", 35282},
    {L"RibsHeight", L"height of ribs", 35283},
    {L"GeometricComplexity", L"geometric complexity", 35284},
    {L"LandSurfaces0", L"land surfaces 0", 35285},
    {L"LandSurfaces1", L"land surfaces 1", 35286},
    {L"LandSurfaces2", L"land surfaces 2", 35287},
    {L"Ribs0", L"ribs 0", 35288},
    {L"Ribs1", L"ribs 1", 35289},
    {L"Ribs2", L"ribs 2", 35290},
    {L"Ribs3", L"ribs 3", 35291},
    {L"CavityMultiplicity", L"cavity multiplicity", 35292},
    {L"InjectionMaterial", L"injection material", 35293},
    {L"InjectionPressure", L"injection pressure", 35294},
    {L"MinimalWallThickness", L"minimal wall thickness", 35295},
    {L"Material", L"material", 34110},
    {L"SlideComplexity0", L"slide complexity 0", 35296},
    {L"SlideComplexity1", L"slide complexity 1", 35290},
    {L"SlideComplexity2", L"slide complexity 2", 35297},
    {L"SlideSize0", L"slide size 0", 35298},
    {L"SlideSize1", L"slide size 1", 35299},
    {L"SlideSize2", L"slide size 2", 35300},
    {L"Strength0", L"strength 0", 35301},
    {L"Strength1", L"strength 1", 35302},
    {L"Strength2", L"strength 2", 35303},
    {L"Flow0", L"flow 0", 35304},
    {L"Flow1", L"flow 1", 35305},
    {L"Flow2", L"flow 2", 35306},
    {L"OtherMechanical0", L"other mechanism 0", 35307},
    {L"OtherMechanical1", L"other mechanism 1", 35308},
    {L"OtherMechanical2", L"other mechanism 2", 35309},
    {L"Removal0", L"removal 0", 35310},
    {L"Removal1", L"removal 1", 35311},
    {L"Removal2", L"removal 2", 35312},
    {L"Removal3", L"removal 3", 35313},
    {L"Removal4", L"removal 4", 35314},
    {L"Removal5", L"removal 5", 35315},
    {L"Gate0", L"gate 0", 35316},
    {L"Gate1", L"gate 1", 35317},
    {L"Gate2", L"gate 2", 35318},
    {L"Gate3", L"gate 3", 35319},
    {L"Gate4", L"gate 4", 35320},
    {L"Gate5", L"gate 5", 35321},
    {L"Gate6", L"gate 6", 35322},
    {L"Pins0", L"pins 0", 35329},
    {L"Pins1", L"pins 1", 35330},
    {L"Pins2", L"pins 2", 35331},
    {L"Eject0", L"eject 0", 35326},
    {L"Eject1", L"eject 1", 35327},
    {L"Eject2", L"eject 2", 35328},
    {L"Cooling0", L"cooling 0", 35323},
    {L"Cooling1", L"cooling 1", 35290},
    {L"Cooling2", L"cooling 2", 35324},
    {L"Cooling3", L"cooling 3", 35325},
    {L"GraniteSize0", L"graphite size 0", 35298},
    {L"GraniteSize1", L"graphite size 1", 35299},
    {L"GraniteSize2", L"graphite size 2", 35300},
    {L"CopperSize0", L"copper size 0", 35298},
    {L"CopperSize1", L"copper size 1", 35299},
    {L"CopperSize2", L"copper size 2", 35300},
    {L"GraniteComplexity0", L"graphite complexity 0", 35296},
    {L"GraniteComplexity1", L"graphite complexity 1", 35290},
    {L"GraniteComplexity2", L"graphite complexity 2", 35297},
    {L"CopperComplexity0", L"copper complexity 0", 35296},
    {L"CopperComplexity1", L"copper complexity 1", 35290},
    {L"CopperComplexity2", L"copper complexity 2", 35297},
    {L"Tolerance0", L"tolerance 0", 35332},
    {L"Tolerance1", L"tolerance 1", 35333},
    {L"Tolerance2", L"tolerance 2", 35334},
    {L"Tolerance3", L"tolerance 3", 35335},
    {L"Tolerance4", L"tolerance 4", 35336},
    {L"SurfaceRequirementsLower0", L"surface requirement low 0", 35596},
    {L"SurfaceRequirementsLower1", L"surface requirement low 1", 35338},
    {L"SurfaceRequirementsLower2", L"surface requirement low 2", 35339},
    {L"SurfaceRequirementsLower3", L"surface requirement low 3", 35340},
    {L"SurfaceRequirementsLower4", L"surface requirement low 4", 35341},
    {L"SurfaceRequirementsLower5", L"surface requirement low 5", 35342},
    {L"SurfaceRequirementsUpper0", L"surface requirement upp 0", 35596},
    {L"SurfaceRequirementsUpper1", L"surface requirement upp 1", 35338},
    {L"SurfaceRequirementsUpper2", L"surface requirement upp 2", 35339},
    {L"SurfaceRequirementsUpper3", L"surface requirement upp 3", 35340},
    {L"SurfaceRequirementsUpper4", L"surface requirement upp 4", 35341},
    {L"SurfaceRequirementsUpper5", L"surface requirement upp 5", 35342},
    {L"NumberOfParts", L"nr of parts", 33815},
    {L"InjectionMaterial2", L"inj material", 33816},
    {L"Machine", L"machine", 33811},
    {L"SetupTime", L"setup time", 33822},
    {L"OperatorWages", L"operator wages", 33842},
    {L"InjectionTime", L"injection time", 33849},
    {L"CoolingTime", L"cooling time", 33871},
    {L"EjectionTime", L"ejection time", 33874},
    {L"CycleTime", L"cycle time", 33875},
    {L"FinishingTime", L"finishing time", 33876},
    {L"ExtraCost", L"extra cost", 33901},
    {L"VolumePart", L"volume part", 33902},
    {L"MaterialWaste", L"material waste", 33903},
    {L"AdditionalCostVolume", L"add cost volume", 33904},
    {L"CostInjectedPart", L"cost inj part", 33955},
    {L"TotalCost", L"total cost", 33956},
    {L"CostInjectedPart2nd", L"cost inj part 2nd", 33955},
    {L"TotalCost2nd", L"total cost 2nd", 33956},
    {L"BatchSize", L"batch size", 34000},
    {L"SetupTimeBatch", L"batch setup time", 34001},
};
// The loops run to the table's length and index captions with it, so a row added without raising
// kCaptionCount would write past the array. Only the number is checked here, not the order of the
// rows.
static_assert(std::size(kCaptionFields) == CPricoraLabels::kCaptionCount);

// Searches row by row for an exact match, letter case included: "DimensionY" gives 1, "dimensiony"
// gives -1. A result of 0 or more is valid for both the table and captions; callers must test for
// -1 before using it.
int CaptionIndexOf(std::wstring_view element)
{
    for (size_t i = 0; i < std::size(kCaptionFields); ++i)
        if (element == std::wstring_view(kCaptionFields[i].element))
            return int(i);
    return -1;
}

// The first element of each option family and its length.
struct CaptionFamilyRange {
    // The remaining options must follow this element directly in kCaptionFields, since Option adds
    // its index to this row's position.
    const wchar_t* first;
    int length;
};

// Indexed by the value of CaptionFamily, so the entries must keep the enum's order: Gate is 3 and
// finds {Gate0, 7}. Nothing checks this when either list changes.
constexpr CaptionFamilyRange kCaptionFamilies[] = {
    {L"PartPlate0", 4}, {L"Ribs0", 4}, {L"Strength0", 3}, {L"Gate0", 7}, {L"Cooling0", 4},
    {L"Eject0", 3}, {L"Tolerance0", 5}, {L"SurfaceRequirementsUpper0", 6}, {L"SurfaceRequirementsLower0", 6},
};

} // namespace

CPricoraLabels::CPricoraLabels()
{
    CPricoraLabels::SetDefaults();
}

// Replaces every caption, including texts read from XML or edited in the registry, so it belongs
// before those are loaded. One id may fill several slots: 35298 gives SlideSize0, GraniteSize0 and
// CopperSize0 the same text. Each slot still holds its own string, so changing one later leaves
// the others.
void CPricoraLabels::SetDefaults()
{
    // Shared ids give the graphite and lower-surface captions their counterparts' texts.
    for (size_t i = 0; i < std::size(kCaptionFields); ++i)
        captions[i] = quotation::ResourceText(kCaptionFields[i].stringId);
}

bool CPricoraLabels::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    const int index = CaptionIndexOf(tag);
    if (index < 0)
        return false;
    // Read into a local first, so a failed read leaves the caption as it was. The caller gets
    // false both for this and for an unknown element.
    std::wstring text;
    if (!reader.ReadValue(text))
        return false;
    captions[size_t(index)] = std::move(text);
    return true;
}

bool CPricoraLabels::Write(MSAXWriter& writer) const
{
    // The names come from the table HandleTag searches, so what is written can be read back, in
    // whatever order. The first failed write ends the loop, leaving the earlier elements in the
    // output.
    for (size_t i = 0; i < std::size(kCaptionFields); ++i)
        if (!writer.WriteValue(kCaptionFields[i].element, captions[i]))
            return false;
    return true;
}

// Works in both directions in one pass. Once the subkey is open the result is 0: trouble with a
// single value only skips that caption, so 0 does not tell that every caption was exchanged.
LONG CPricoraLabels::ExchangeWithRegistry(HKEY technologyKey)
{
    HKEY key = nullptr;
    // Reading and writing rights are asked for together because missing values are written in the
    // same pass. A user who may only read the subkey is therefore refused as a whole and keeps the
    // present captions.
    const LONG opened =
        RegOpenKeyExW(technologyKey, L"Labels", 0, KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY, &key);
    if (opened != ERROR_SUCCESS)
        return opened;
    for (size_t i = 0; i < std::size(kCaptionFields); ++i) {
        const wchar_t* name = kCaptionFields[i].registryName;
        DWORD type = REG_NONE;
        DWORD bytes = 0;
        // Without a data buffer this call reports only the type and the size in bytes, which
        // decide what happens next.
        const LONG found = RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes);
        // The caption in use becomes the stored value. From then on the stored text wins at each
        // exchange, even if the resource text has changed, for instance with the language.
        if (found == ERROR_FILE_NOT_FOUND) {
            const std::wstring& text = captions[i];
            // The registry counts bytes and expects the terminator to be included: a caption of 5
            // characters is stored as (5 + 1) * 2 = 12 bytes.
            RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                           DWORD((text.size() + 1) * 2));
            continue;
        }
        // A value of another type, such as a number, is neither read nor overwritten; the caption
        // stays.
        if (found != ERROR_SUCCESS || type != REG_SZ)
            continue;
        // One character more than the value holds, so a value without terminator ends too.
        std::wstring buffer(bytes / 2 + 1, L'\0');
        // The size given is the value's own, not the buffer's, so the extra character is never
        // written and remains zero. With 12 bytes the buffer has 12 / 2 + 1 = 7 characters, of
        // which at most 6 are filled.
        DWORD size = bytes;
        // The value may change between the two calls. If it has grown, the call fails for lack of
        // room, and the type is tested again in case it was replaced; either way the caption
        // stays.
        if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) !=
                ERROR_SUCCESS ||
            type != REG_SZ)
            continue;
        // Assigning from a C string ends the caption at the first zero. Taking the whole buffer
        // would keep the terminator and the spare character, and Equals, which compares lengths,
        // would then see a difference in equal texts.
        captions[i] = buffer.c_str();
    }
    // The loop leaves a value only by continue, so the subkey is closed on every path after a
    // successful open. The technology's key stays open for the caller.
    RegCloseKey(key);
    return ERROR_SUCCESS;
}

bool CPricoraLabels::Equals(const CPricoraLabels& other) const
{
    for (size_t i = 0; i < captions.size(); ++i)
        if (!quotation::EqualNoCase(captions[i], other.captions[i]))
            return false;
    return true;
}

// The pointer leads into captions, so text assigned through it changes the caption itself. It is
// valid only as long as this object lives.
std::wstring* CPricoraLabels::Find(std::wstring_view element)
{
    const int index = CaptionIndexOf(element);
    return index < 0 ? nullptr : &captions[size_t(index)];
}

const std::wstring* CPricoraLabels::Find(std::wstring_view element) const
{
    const int index = CaptionIndexOf(element);
    return index < 0 ? nullptr : &captions[size_t(index)];
}

int CPricoraLabels::OptionCount(CaptionFamily family)
{
    // A value beyond the last family counts as having no options, which also makes Option refuse
    // every index for it.
    return size_t(family) < std::size(kCaptionFamilies) ? kCaptionFamilies[size_t(family)].length : 0;
}

const std::wstring& CPricoraLabels::Option(CaptionFamily family, int index) const
{
    // Static because a reference to it is returned; a local string would be gone when the caller
    // looks at it.
    static const std::wstring none;
    // This test also guards the table access below: an unknown family has 0 options, so no index
    // passes.
    if (index < 0 || index >= OptionCount(family))
        return none;
    const CaptionFamilyRange& range = kCaptionFamilies[size_t(family)];
    // PartPlate0 is at row 5, so option 2 of PartPlate is captions[5 + 2], the caption of
    // PartPlate2. The first name must exist in the table, or the sum would start from -1.
    return captions[size_t(CaptionIndexOf(range.first) + index)];
}
