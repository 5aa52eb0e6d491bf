/*
 * Builds the mesh of a machine's platform and gives it the colours of its material. The mesh
 * belongs to the part data made in the constructor. A machine whose name stands for none gets an
 * empty mesh; otherwise the platform's shape decides between box and tube. The part's material is
 * then packed into four words and a shininess, which become the mesh's display attributes.
 */
#include "document/legacy/model/LegacyMachine.h"

#include <algorithm>
#include <cwctype>

#include "common/MInternalUnits.h"
#include "document/legacy/model/LegacyPreferences.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlPrimitiveCreator.h"

namespace Old {

namespace {

// The sizes are compared first because std::equal reads as many characters from b as a has.
bool EqualsNoCase(const std::wstring& a, const std::wstring& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

// The first channel lands in the lowest byte, and fractions are cut off, not rounded: 1, 0.5, 0, 1
// gives 0xFF007FFF, as 0.5 * 255 = 127.5 becomes 127.
uint32_t PackChannels(const float* rgba)
{
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i) {
        const float c = std::clamp(rgba[i], 0.0f, 1.0f);
        word |= uint32_t(c * 255.0f) << (8 * i);
    }
    return word;
}

} // namespace

MSTATE::~MSTATE() = default;

Machine::Machine() : platformPart(std::make_unique<STL_DATA>())
{
    SetDefaults();
    SetName(L"TESTMACHINE");
}

Machine::~Machine()
{
    platformPart.reset();
}

void Machine::SetDefaults()
{
    GetPlatform().SetDefaults();
    realMachine = true;
}

void Machine::CopyFrom(const Machine& other)
{
    Assign(other);
    makerName = other.makerName;
}

// The fixed names are accepted besides the loaded text, so they count as none whatever that text
// is.
bool Machine::IsNoneName(const std::wstring& name)
{
    return EqualsNoCase(name, LoadLegacyText(TextNoneMachine)) || EqualsNoCase(name, L"_none") ||
           EqualsNoCase(name, L"_keine");
}

bool Machine::IsKyvern() const
{
    return EqualsNoCase(makerName, L"Kyvern");
}

// The shininess sits at index 12, between the third and fourth colour, so the last colour starts
// at 13. It is passed on unclamped.
void Machine::PackColourRecord(const float record[17], uint32_t words[4], float& shininess)
{
    words[0] = PackChannels(record);
    words[1] = PackChannels(record + 4);
    words[2] = PackChannels(record + 8);
    words[3] = PackChannels(record + 13);
    shininess = record[12];
}

void Machine::BuildPlatformMesh()
{
    MStlBase* mesh = platformPart->GetMesh();
    if (IsNoneName(GetName())) {
        mesh->Clear(false);
        return;
    }
    const double units = StdBase::MInternalUnits::Get();
    // Half a unit below the origin's height: an origin at 2 units gives 1.5.
    const double z = (GetOriginZ() - 0.5 * units) / units;
    bool built = false;
    if (IsRoundPlatform() == MSAXMachinePlatform::Box) {
        // The tray builder of the Kyvern edition is not part of this program; its machines
        // get the plain plate.
        const double centre[3] = {(GetPlatformSizeX() / 2.0 + GetOriginX()) / units,
                                  (GetPlatformSizeY() / 2.0 + GetOriginY()) / units, z};
        built = CreateHollowBoxPrimitive(mesh, centre, GetPlatformSizeX() / units, GetPlatformSizeY() / units, 1.0);
    } else if (IsRoundPlatform() == MSAXMachinePlatform::Circle && !IsKyvern()) {
        // For a round platform the origin is already the centre, while the box above adds half its
        // size to it.
        const double centre[3] = {GetOriginX() / units, GetOriginY() / units, z};
        built = CreateTubePrimitive(mesh, centre, GetPlatformDiameter() / 2.0 / units, 0.1, 1.0);
    }
    if (!built)
        return;
    MMaterial material;
    platformPart->material->colours.GetValue(MScene::kDefaultSceneId, material);
    float record[17];
    material.GetAmbient(record[0], record[1], record[2], record[3]);
    material.GetDiffuse(record[4], record[5], record[6], record[7]);
    material.GetSpecular(record[8], record[9], record[10], record[11], record[12]);
    material.GetEmissive(record[13], record[14], record[15], record[16]);
    uint32_t words[4];
    MStlDisplayAttributes attributes;
    PackColourRecord(record, words, attributes.materialValue);
    attributes.material0 = words[0];
    attributes.colour = words[1];
    attributes.material2 = words[2];
    attributes.material3 = words[3];
    attributes.hasColour = true;
    mesh->SetDisplayAttributes(attributes);
}

} // namespace Old
