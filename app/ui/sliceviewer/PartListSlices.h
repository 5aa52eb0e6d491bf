#pragma once
// The imported slice sets of a data set as rows of the part list: shown, hidden, selected,
// recoloured and renamed like parts; their display is frames (5) or slices (6). Questions
// that only make sense for meshes get neutral answers.
#include <memory>

#include "ui/toolpages/partlist/PartListSource.h"

namespace SliceViewer {

class PartListSlices : public PartListSource {
public:
    void CollectRows(std::vector<Item*>& rows, const CorvanCore::DataSet* set) override;
    // Showing a set waits while the slice preview of the active data set is open.
    bool SetVisible(Item* item, bool visible) override;
    bool IsVisible(Item* item) override;
    // Only frames and slices; either resets the frame override.
    bool SetShadingMode(Item* item, int mode) override;
    int GetShadingMode(Item* item) override;
    bool UpdateItemState(Item*) override { return false; }
    bool SetTransparent(Item*, bool) override { return false; }
    bool IsTransparent(Item*) override { return false; }
    bool SetSelected(Item* item, bool selected) override;
    bool IsSelected(Item* item) override;
    // A new material or name marks the set modified.
    bool SetMaterial(Item* item, const MMaterial& material) override;
    MMaterial GetMaterial(Item* item) override;
    bool SetName(Item* item, const std::wstring& name) override;
    std::wstring GetName(Item* item) override;
    // The path of the file the set was read from.
    std::wstring GetFullPath(Item* item) override;
    bool IsNameValid(Item*, const std::wstring&) override { return true; }
    double GetSurfaceArea(Item*) override { return 0.0; }
    double GetVolume(Item*) override { return 0.0; }
    double GetPlacementVolume(Item*) override { return 0.0; }
    uint32_t GetTriangleCount(Item*) override { return 0; }
    uint32_t GetVisibleTriangleCount(Item*) override { return 0; }
    uint32_t GetPointCount(Item*) override { return 0; }
    uint32_t GetBadEdgeCount(Item*) override { return 0; }
    uint32_t GetBadContourCount(Item*) override { return 0; }
    uint32_t GetShellCount(Item*) override { return 0; }
    void SetWireframeAngle(Item*, float) override {}
    float GetWireframeAngle(Item*) override { return 0.0f; }
    int GetCopyCount(Item*) override { return 0; }
    std::wstring GetMainPartName(Item*) override { return {}; }
    bool SetMemoryState(Item*, int) override { return false; }
    int GetMemoryState(Item*) override { return 0; }
    bool SetSupportFlag(Item*, bool) override { return false; }
    bool IsSupport(Item*) override { return false; }
    bool SetSolidFlag(Item*, bool) override { return false; }
    bool IsSolid(Item*) override { return false; }
    // As read from its file while nothing was changed.
    bool IsSavedToOriginalFile(Item* item) override;
    bool IsSliceStack(Item*) override { return true; }
};

// Makes the part list's question whether the slice preview is open ask the slice manager
// of the active data set.
void InstallSlicePreviewAnswer();

} // namespace SliceViewer
