#pragma once
// The scenes of an older project: a scene of all parts, one per platform and those the user
// made, each with its view settings and grid, in one process-wide list. Listeners of the
// manager hear 0 with a new scene, 1 with a removed one and 2 with the new current scene.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "document/legacy/model/LegacyNotifier.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "model/exchange/MScene.h"
#include "model/exchange/MSceneManager.h"
#include "model/exchange/MSceneProperty.h"

namespace Old {

// The view point data of older files: 268 bytes, little-endian.
inline constexpr size_t kViewDataSize = 268;
using ViewData = std::array<uint8_t, kViewDataSize>;

// One transform block of the view data: a word, the rotation by rows, 36 bytes the older
// program kept there, the translation.
struct ViewTransformBlock {
    uint32_t word = 0;
    MMTransformMatrix transform;
    std::array<uint8_t, 36> reserved{};
};

struct ViewRecord {
    uint8_t kind = 2;
    std::array<uint8_t, 3> kindPadding{};
    float window[4] = {0, 0, 0, 0}; // y0, x0, x1, y1
    int32_t viewport[4] = {0, 0, 0, 0}; // left, top, right, bottom
    int32_t further[4] = {0, 0, 0, 0};
    ViewTransformBlock first;
    uint8_t kind2 = 2;
    std::array<uint8_t, 3> kind2Padding{};
    float angles[3] = {0, 0, 0};
    float centre[3] = {0, 0, 0};
    uint32_t words[3] = {0, 0, 0};
    ViewTransformBlock second;
};

// Orders each range (x0 <= x1, y0 <= y1) and widens the narrower around its centre to the
// length of the wider.
void SquareViewWindow(float window[4]);
// The record of view data, its window squared.
ViewRecord ViewRecordFromData(const ViewData& data);
ViewData ViewDataFromRecord(const ViewRecord& record);
// The current element's blob as view data; false when it holds no blob or too few bytes.
bool ReadViewData(MSAXReader& reader, ViewData& data);

class MSceneCorvan : public MScene {
public:
    explicit MSceneCorvan(const std::wstring& name);
    ~MSceneCorvan() override;

    // A platform scene has its platform's machine rebuild the plate mesh.
    virtual void Update();

    bool isPlatformScene = false;
    bool hasViewRecord = false;
    ViewRecord viewRecord;
    // Grid visible, axis, auto extend.
    MSceneProperty<bool> gridVisible{false};
    MSceneProperty<bool> gridAxis{true};
    MSceneProperty<bool> gridAutoExtend{true};
    // Grid size, a further value, auto extend factor, thick lines, height z.
    MSceneProperty<int32_t> gridSize{10000};
    MSceneProperty<int32_t> gridFurther{1000000};
    MSceneProperty<int32_t> gridAutoExtendFactor{1};
    MSceneProperty<int32_t> gridThickLines{10};
    MSceneProperty<int32_t> gridHeightZ{0};
};

class MSceneManagerCorvan : public MSceneManager, public MNotifier {
public:
    enum Code : int { SceneCreated = 0, SceneRemoved = 1, CurrentSceneChanged = 2 };

    MSceneManagerCorvan();
    ~MSceneManagerCorvan() override;

    // "Scene" makes a scene named "Loaded Scene" and reads it; nothing else is read.
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;

    // A scene appended: -1 for "Default", else the next number.
    MSceneCorvan* AddScene(const std::wstring& name);
    // "Default" reuses the one there; an empty name takes the first free "<Scene> n";
    // the current scene's view record is handed on.
    MScene* CreateScene(const std::wstring& name, bool notify);
    MScene* CreateUnnamedScene() { return CreateScene(std::wstring(), false); }
    // The first plain "Default" and "Parts" (1); only once.
    void InitScenes();

    MScene* FindSceneById(int32_t id) const;
    // Null for a scene that is not one of this model's kind ("Default").
    MSceneCorvan* FindLegacySceneById(int32_t id) const;
    MScene* GetCurrentScene() const { return FindSceneById(currentSceneId); }
    void SetCurrentScene(int32_t id);
    // The first two scenes are never removed.
    bool RemoveScene(int32_t id);
    void RemoveAllButFirstTwo();
    void RemoveNonPlatformScenes();
    void MergeScenesNamedLikeFirstTwo();

    int32_t currentSceneId = 1;
    int32_t previousSceneId = 1;

protected:
    std::unique_ptr<MScene> NewScene(const std::wstring& label) override;

private:
    void MoveToRemoved(size_t index);
    bool m_initialised = false;
};

} // namespace Old
