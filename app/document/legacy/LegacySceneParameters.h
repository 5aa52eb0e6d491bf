#pragma once
// The display settings that older project files keep per scene below "SceneParameters":
// the six section planes (process-wide, per scene id, so that the conversion can copy the
// settings of any scene), the grid, the stored view of each scene and the active scene.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "document/legacy/model/LegacyScenes.h"
#include "kernel/geometry/MMPoint.h"
#include "model/exchange/MSceneProperty.h"
#include "xmlpersist/SAXPersist.h"

namespace CorvanCore {
class SectionData;
}

namespace Old {

struct LegacySectionRecord {
    MSceneProperty<bool> Enable{false};
    MSceneProperty<bool> HideFront{false};
    MSceneProperty<bool> FlipFront{false};
    MSceneProperty<int32_t> Position{0};
    MSceneProperty<int32_t> Step{10000};
    MSceneProperty<int32_t> SliderMin{0};
    MSceneProperty<int32_t> SliderMax{0};
    MSceneProperty<MMPoint3d<double>> NormalVector{MMPoint3d<double>(0, 0, 0)};
    // Red in the lowest byte, then green, then blue.
    MSceneProperty<uint32_t> Color{0u};
};

struct LegacySectionProperties {
    static constexpr int kRecords = 6;
    MSceneProperty<bool> EnableSections{true};
    MSceneProperty<bool> SectionsOnly{false};
    MSceneProperty<bool> SolidSections{false};
    MSceneProperty<int32_t> ActiveSection{-1};
    LegacySectionRecord records[kRecords];

    // Every property back to its default alone.
    void Reset();
};

// Made on first use; lives until the program ends.
LegacySectionProperties& GetLegacySectionProperties();

// The section settings of one scene id (each value falling back to its default) into a
// section record of the current model.
void CopySectionSettings(uint32_t sceneId, CorvanCore::SectionData& target);

class CorvanSAXSceneParameterSectionParameters : public ISAXPersist {
public:
    void SetDefaults() override { index = -1; }
    // Property elements outside records 0 to 5 are skipped.
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter&) const override { return false; }
    int32_t index = -1;
};

class CorvanSAXSceneParameterSections : public ISAXPersist {
public:
    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter&) const override { return false; }
    CorvanSAXSceneParameterSectionParameters sectionParameters;
};

class CorvanSAXSceneParameterGrid : public ISAXPersist {
public:
    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter&) const override { return false; }

    MSceneProperty<bool> gridVisible{false};
    MSceneProperty<bool> axis{true};
    MSceneProperty<bool> autoExtend{true};
    MSceneProperty<int32_t> gridSize{10000};
    MSceneProperty<int32_t> further{1000000};
    MSceneProperty<int32_t> autoExtendFactor{1};
    MSceneProperty<int32_t> thickLines{10};
    MSceneProperty<int32_t> heightZ{0};
};

class CorvanSAXSceneParameterViewPoint : public ISAXPersist {
public:
    void SetDefaults() override { pendingScene = 0; }
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    // Each view record goes to the scene its number names; others are dropped.
    void ResolveReferences(MSAXReader& reader) override;
    bool Write(MSAXWriter&) const override { return false; }

    uint32_t pendingScene = 0;
    std::map<uint32_t, ViewRecord> views;
};

// The readers of the fixture and support display settings: nothing of theirs is kept.
class CorvanSAXSceneParameterIgnored : public ISAXPersist {
public:
    bool HandleTag(const std::wstring& tag, MSAXReader&) override;
    bool Write(MSAXWriter&) const override { return false; }
};

class CorvanSAXSceneParameters : public ISAXPersist {
public:
    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    // The named scene, scene 1 when none or one named like scene 1.
    void ResolveReferences(MSAXReader& reader) override;
    bool Write(MSAXWriter&) const override { return false; }

    CorvanSAXSceneParameterSections sections;
    CorvanSAXSceneParameterGrid grid;
    CorvanSAXSceneParameterIgnored holdrexParams;
    CorvanSAXSceneParameterIgnored supportParams;
    CorvanSAXSceneParameterViewPoint viewPoints;
    MSceneCorvan* scene = nullptr;

private:
    uint32_t m_sceneNumber = 0;
    bool m_sceneRead = false;
};

} // namespace Old
