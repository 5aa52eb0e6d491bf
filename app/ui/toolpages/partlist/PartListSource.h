#pragma once
// The row sources of the part list. The list does not know the kinds of items it shows:
// every row belongs to a source that offers the items of a data set, answers each question
// the list asks about one of them and carries out each change. Sources hold no rows; the
// controller keeps {item, source} pairs and passes the item back on every call. "Set"
// operations answer true when they changed the item, false when it already had the value
// or the change was refused.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/MMaterial.h"
#include "kernel/mesh/tracking/MChangeTracker.h"
#include "kernel/mesh/tracking/MStlRevisionGuid.h"

namespace CorvanCore {
class DataSet;
class IDataItem;
class Part;
} // namespace CorvanCore

class PartListSource {
public:
    using Item = CorvanCore::IDataItem;

    virtual ~PartListSource() = default;
    // Appends the source's items of the data set in data-set order.
    virtual void CollectRows(std::vector<Item*>& rows, const CorvanCore::DataSet* set) = 0;
    virtual bool SetVisible(Item* item, bool visible) = 0;
    virtual bool IsVisible(Item* item) = 0;
    // Modes 1 to 6 as the shading column shows them.
    virtual bool SetShadingMode(Item* item, int mode) = 0;
    virtual int GetShadingMode(Item* item) = 0;
    // Adjusts the shading mode to the item's state; run for every row at every rebuild.
    virtual bool UpdateItemState(Item* item) = 0;
    virtual bool SetTransparent(Item* item, bool transparent) = 0;
    virtual bool IsTransparent(Item* item) = 0;
    virtual bool SetSelected(Item* item, bool selected) = 0;
    virtual bool IsSelected(Item* item) = 0;
    virtual bool SetMaterial(Item* item, const MMaterial& material) = 0;
    virtual MMaterial GetMaterial(Item* item) = 0;
    virtual bool SetName(Item* item, const std::wstring& name) = 0;
    virtual std::wstring GetName(Item* item) = 0;
    virtual std::wstring GetFullPath(Item* item) = 0;
    // Shows its own error message when it answers false.
    virtual bool IsNameValid(Item* item, const std::wstring& name) = 0;
    // Fixed-point units squared and cubed.
    virtual double GetSurfaceArea(Item* item) = 0;
    virtual double GetVolume(Item* item) = 0;
    virtual double GetPlacementVolume(Item* item) = 0;
    virtual uint32_t GetTriangleCount(Item* item) = 0;
    virtual uint32_t GetVisibleTriangleCount(Item* item) = 0;
    virtual uint32_t GetPointCount(Item* item) = 0;
    virtual uint32_t GetBadEdgeCount(Item* item) = 0;
    virtual uint32_t GetBadContourCount(Item* item) = 0;
    virtual uint32_t GetShellCount(Item* item) = 0;
    virtual void SetWireframeAngle(Item* item, float degrees) = 0;
    virtual float GetWireframeAngle(Item* item) = 0;
    virtual int GetCopyCount(Item* item) = 0;
    virtual std::wstring GetMainPartName(Item* item) = 0;
    // 0 standard, 1 compact, 2 on disk.
    virtual bool SetMemoryState(Item* item, int state) = 0;
    virtual int GetMemoryState(Item* item) = 0;
    virtual bool SetSupportFlag(Item* item, bool on) = 0;
    virtual bool IsSupport(Item* item) = 0;
    virtual bool SetSolidFlag(Item* item, bool on) = 0;
    virtual bool IsSolid(Item* item) = 0;
    virtual bool IsSavedToOriginalFile(Item* item) = 0;
    // Rows of imported slice stacks have their own shading pictures and menu.
    virtual bool IsSliceStack(Item*) { return false; }
};

// The source of the parts of a data set. Its only state: per part (by global GUID) whether
// its mesh had a wireframe at the last UpdateItemState; the map only grows.
class PartListParts : public PartListSource {
public:
    // The operation kind of the support and solid flag changes.
    static constexpr int32_t kMeshFlagKind = 2101;
    // The operation kinds of a name, a transparency and a wireframe angle set in a row.
    static constexpr int32_t kNameKind = 2103, kTransparencyKind = 2104, kWireframeAngleKind = 2105;
    // The document notification of a changed shading mode.
    static constexpr int32_t kShadingChanged = 31;

    void CollectRows(std::vector<Item*>& rows, const CorvanCore::DataSet* set) override;
    // Showing a part drawn in the sixth mode waits while the slice preview is open.
    bool SetVisible(Item* item, bool visible) override;
    bool IsVisible(Item* item) override;
    // Modes 1, 4 and 6 need the mesh at least compact, 2 and 3 in standard storage with a
    // wireframe: the user is asked to load it, and declining keeps the mode.
    bool SetShadingMode(Item* item, int mode) override;
    int GetShadingMode(Item* item) override;
    bool UpdateItemState(Item* item) override;
    bool SetTransparent(Item* item, bool transparent) override;
    bool IsTransparent(Item* item) override;
    bool SetSelected(Item* item, bool selected) override;
    bool IsSelected(Item* item) override;
    bool SetMaterial(Item* item, const MMaterial& material) override;
    MMaterial GetMaterial(Item* item) override;
    bool SetName(Item* item, const std::wstring& name) override;
    std::wstring GetName(Item* item) override;
    // The original file's folder and extension with the part's name as title.
    std::wstring GetFullPath(Item* item) override;
    bool IsNameValid(Item* item, const std::wstring& name) override;
    double GetSurfaceArea(Item* item) override;
    double GetVolume(Item* item) override;
    double GetPlacementVolume(Item* item) override;
    uint32_t GetTriangleCount(Item* item) override;
    uint32_t GetVisibleTriangleCount(Item* item) override;
    uint32_t GetPointCount(Item* item) override;
    uint32_t GetBadEdgeCount(Item* item) override;
    uint32_t GetBadContourCount(Item* item) override;
    uint32_t GetShellCount(Item* item) override;
    void SetWireframeAngle(Item* item, float degrees) override;
    float GetWireframeAngle(Item* item) override;
    int GetCopyCount(Item* item) override;
    std::wstring GetMainPartName(Item* item) override;
    bool SetMemoryState(Item* item, int state) override;
    int GetMemoryState(Item* item) override;
    // Undoable steps that mark the document modified.
    bool SetSupportFlag(Item* item, bool on) override;
    bool IsSupport(Item* item) override;
    bool SetSolidFlag(Item* item, bool on) override;
    bool IsSolid(Item* item) override;
    bool IsSavedToOriginalFile(Item* item) override;

    // The shading mode a rebuild gives a part: `hadWireframe` is what the map held.
    static int AdjustedShadingMode(int mode, int memoryState, bool hasWireframe, bool hadWireframe);

private:
    // A part's placement volume while neither its mesh nor its placement changed: it is a
    // walk over every triangle, and the list asks for it on every refresh.
    struct PlacementVolume {
        MCacheSlot geometry;
        MCacheSlot placement;
        const void* mesh = nullptr;
        double volume = 0;
    };

    std::map<MStlRevisionSystem::MGuid, bool> m_hadWireframe;
    std::map<const CorvanCore::Part*, PlacementVolume> m_placementVolumes;
};

std::shared_ptr<PartListSource> CreatePartListParts();
