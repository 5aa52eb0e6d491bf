#pragma once
// The machine of a platform of an older project: a machine definition read from the file
// and the part data whose mesh is drawn as the platform plate.
#include <cstdint>
#include <memory>
#include <string>

#include "document/legacy/model/LegacyPartData.h"
#include "machines/MSAXMachine.h"
#include "xmlpersist/SAXPersist.h"

namespace Old {

// The state byte the older model kept on its machines.
class MSTATE {
public:
    virtual ~MSTATE();
    uint8_t stateByte = 2;
};

class Machine : public MSTATE, public MSAXMachine, public virtual ISAXReference {
public:
    // Defaults applied, a real machine named "TESTMACHINE" with its plate part.
    Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;
    ~Machine() override;

    // The definition's defaults; a real machine again.
    void SetDefaults() override;
    // The definition and maker of another machine; the plate part and flag stay.
    void CopyFrom(const Machine& other);

    // The language's name for no machine, "_none" or "_keine", in any case.
    static bool IsNoneName(const std::wstring& name);
    bool IsKyvern() const;

    // The plate mesh for the platform: cleared for no machine, a hollow box 1 mm high for a
    // rectangular platform, a tube 1 mm high for a round one (none for a Kyvern machine),
    // coloured by the plate part's material.
    virtual void BuildPlatformMesh();

    // Four colours of four floats (0 to 1) at floats 0, 4, 8 and 13 packed with red lowest,
    // each channel times 255 truncated; the shininess (float 12) kept as the fifth word.
    static void PackColourRecord(const float record[17], uint32_t words[4], float& shininess);

    STL_DATA* GetPlatformPart() const { return platformPart.get(); }

    std::wstring makerName;
    std::unique_ptr<STL_DATA> platformPart;
    bool realMachine = true;
};

} // namespace Old
