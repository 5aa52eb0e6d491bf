#pragma once
// Fixtures, base plates and beams of older project files, as the fixture data root reads
// them inside "Holdrex": what the conversion needs of each, and a beam's box and direction
// arrows rebuilt from its size.
#include <cstdint>
#include <memory>
#include <string>

#include "document/legacy/fixtures/LegacyFixtureParts.h"
#include "document/legacy/model/LegacyPartData.h"
#include "xmlpersist/SAXPersist.h"

class MSaxStlBase;

namespace Old {

class MFFixture : public ISAXPersist {
public:
    enum HollowKind : int32_t { RoundHollow = 0, SquareHollow = 1 };

    // Takes the holder of the fixture's mesh.
    explicit MFFixture(STL_DATA* meshHolder);
    ~MFFixture() override;

    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    STL_DATA* GetMeshHolder() const { return m_holder.get(); }

    uint16_t type = 0;
    MFContact contact;
    MFBase base;
    bool stlIsReady = false;
    std::wstring stlPartName;
    std::wstring labelUser;
    std::wstring name;
    uint32_t color = 0; // 0x00BBGGRR
    bool visible = true;
    bool hollow = false;
    int32_t hollowType = RoundHollow;
    int32_t hollowShellThickness = 0;
    int32_t hollowStartHeight = 0;
    bool extendShaft = true;

private:
    std::unique_ptr<STL_DATA> m_holder;
    std::unique_ptr<MSaxStlBase> m_meshReader;
};

class MFBasePlateDefinition : public ISAXPersist {
public:
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    std::wstring typeName;
    std::wstring definitionFilename;
    int32_t gridSpacing = 0;
    int32_t holesX = 26;
    int32_t holesY = 13;
    std::wstring stlFilename;
    int32_t firstHoleX = 125000;
    int32_t firstHoleY = 125000;
    uint16_t gridOrientation = 0;
};

class MFBasePlate : public MFBasePlateDefinition {
public:
    explicit MFBasePlate(STL_DATA* meshHolder);
    ~MFBasePlate() override;

    // Takes the next number of the process-wide counter for its id and default name.
    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    STL_DATA* GetMeshHolder() const { return m_holder.get(); }
    // The counter of base plates (goes down as each is destroyed).
    static int32_t& Counter();

    std::wstring name;
    std::wstring basePlateId;
    uint16_t orientation = 0;
    int32_t position[3] = {0, 0, 0};
    uint16_t viewMode = 1;
    float rotationAngleZ = 0.0f;

private:
    std::unique_ptr<STL_DATA> m_holder;
    std::unique_ptr<MSaxStlBase> m_meshReader;
};

// One direction arrow of a beam.
struct MFBeamIndicator {
    STL_DATA data;
    int32_t axis = 0;
    double direction[3] = {0, 0, 1};
    int32_t lastCentre[3] = {0, 0, 0};
};

class MFBeam : public ISAXPersist {
public:
    // Builds the six arrows.
    MFBeam();
    ~MFBeam() override;

    // Position and size from the preferences; the arrows turned to their directions and
    // hidden in the current legacy scene.
    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    // The box kept (moved to the position) when it has the size, else made anew; the arrows
    // placed outside the middle of each face.
    void Rebuild();

    STL_DATA& GetMeshHolder() { return m_holder; }
    const MFBeamIndicator& GetIndicator(int i) const { return m_indicators[i]; }

    int32_t id = 0;
    int32_t position[3] = {0, 0, 0};
    int32_t sizeVector[3] = {0, 0, 0};

private:
    void TurnIndicators();

    STL_DATA m_holder;
    MFBeamIndicator m_indicators[6];
};

} // namespace Old
