#include "tooling/design/pages/PartingPlanesHooks.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "document/CorvanDoc.h"
#include "kernel/field2d/surfaces/MtlPartingSurface.h"
#include "model/scene/parts/Part.h"
#include "tooling/design/pages/PartingPlanesPage.h"
#include "tooling/design/render/ToolingModeRenderer.h"
#include "tooling/kernel/calculation/MtlBorderPointPick.h"
#include "tooling/kernel/fill/MtlFillDispatch.h"
#include "tooling/model/ToolingGlobal.h"

namespace ToolingDesign {

namespace {

CToolPageMouldPartingPlanes* Page() { return CToolPageMouldPartingPlanes::Instance(); }

PartingPlanesState* State()
{
    CToolPageMouldPartingPlanes* page = Page();
    return page && page->State().IsAttached() ? &page->State() : nullptr;
}

// A picked scene point in the tooled part's own coordinates, where its field lies.
MMPoint3d<double> InPartCoordinates(const double (&point)[3])
{
    MMPoint3d<double> at(point[0], point[1], point[2]);
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    MToolingGlobal* tooling = document ? document->GetToolingGlobal() : nullptr;
    if (CorvanCore::Part* part = tooling ? tooling->GetMainPart() : nullptr) {
        MMPoint3d<double> local = at;
        if (part->GetTransformation().InverseTransform(local, at, false))
            return local;
    }
    return at;
}

int32_t HeightOf(const MMPoint3d<double>& at)
{
    return int32_t(std::lround(std::clamp(at.z, double(INT32_MIN), double(INT32_MAX))));
}

// The surfaces of the field the page is attached to.
class PagePlaneList : public ToolingPages::IPartingPlaneList {
public:
    int32_t GetCount() const override { return State() ? State()->Count() : 0; }
    // A picked point goes into the current surface's parting line with the picked height.
    bool SplitSurface(const double (&point)[3], double tolerance, bool option, ToolingPages::PlanePiece& piece) override
    {
        MtlPartingSurface* current = State() ? State()->Current() : nullptr;
        if (!current)
            return false;
        const MMPoint3d<double> at = InPartCoordinates(point);
        return Took(PickBorderPointAndSetHeight(*current, at.x, at.y, HeightOf(at), option, tolerance), *current, piece);
    }
    // The same into whichever surface's line the point lies on first.
    bool SplitList(const double (&point)[3], double tolerance, ToolingPages::PlanePiece& piece) override
    {
        M2dField* field = State() ? State()->Field() : nullptr;
        if (!field)
            return false;
        const MMPoint3d<double> at = InPartCoordinates(point);
        MtlPartingSurface* surface = nullptr;
        MtlPartingBorderPoint* taken = PickBorderPointAndSetHeight(field->RootPartingSurfaces(), at.x, at.y,
                                                                   HeightOf(at), tolerance, &surface);
        return surface && Took(taken, *surface, piece);
    }
    // The new point's twin on the neighbouring line takes its height and follows it.
    bool MergeWithNeighbour() override
    {
        // Asked right after the split: the point may not outlive the step (an undo makes
        // the field anew).
        MtlPartingBorderPoint* last = std::exchange(m_last, nullptr);
        MtlPartingBorderPoint* twin = last ? last->data.twin : nullptr;
        if (!twin)
            return false;
        last->data.linked = twin->data.linked = 1;
        SetBorderPointHeight(*twin, last->data.height, false, true);
        for (MtlPartingBorderPoint* p : {last, twin})
            if (MtlPartingSurface* surface = p->data.border ? p->data.border->GetSurface() : nullptr)
                FillSurface(*surface, true);
        ToolingModeRenderer::NoteToolingDataChanged();
        if (CToolPageMouldPartingPlanes* page = Page())
            page->RedrawViews();
        return true;
    }
    // The height pick and the frame's horizontal dialog path are not offered: the page's
    // own height window applies its heights.
    void SetCurrentPlaneValue(double) override {}
    void MoveCurrentPlane(double, bool) override {}
    void MoveSelectedPair(double, bool) override {}
    void FillNormals() override {}
    bool SelectPlane(int32_t plane) override { return State() && State()->SelectPicked(plane); }
    int32_t GetCurrentNumber() const override { return State() ? State()->CurrentNumber() : 0; }
    std::array<double, 2> GetCurrentPlaneValues() const override
    {
        const MtlPartingSurface* current = State() ? State()->Current() : nullptr;
        return current ? std::array<double, 2>{current->projectionDirection[0], current->projectionDirection[1]}
                       : std::array<double, 2>{0, 1};
    }

private:
    // The surface is refilled along its new point (or left for the switch that fills).
    bool Took(MtlPartingBorderPoint* point, MtlPartingSurface& surface, ToolingPages::PlanePiece& piece)
    {
        m_last = point;
        if (!point)
            return false;
        piece = {surface.number, point->data.height};
        FillSurface(surface, true);
        ToolingModeRenderer::NoteToolingDataChanged();
        if (CToolPageMouldPartingPlanes* page = Page()) {
            page->ShowState();
            page->RedrawViews();
        }
        return true;
    }
    MtlPartingBorderPoint* m_last = nullptr;
};

class PageHooks : public ToolingPages::IPartingPlanesPage {
public:
    // Point picks go into the current surface when only its border shows, else into any.
    int32_t GetSplitSwitch() const override
    {
        const PartingPlanesState* state = State();
        return state && state->BorderDisplay() == 2 ? 2 : 1;
    }
    // The page's pick tolerance, in millimetres.
    double GetScale() const override
    {
        const CToolPageMouldPartingPlanes* page = Page();
        return page ? page->PickToleranceMm() : 1.0;
    }
    void ShowNameText(const std::wstring& text) override
    {
        if (CToolPageMouldPartingPlanes* page = Page(); page && page->m_hWnd)
            page->SetDlgItemText(CToolPageMouldPartingPlanes::IDC_COUNT, text.c_str());
    }
    std::array<int32_t, 3> GetInteractionSwitches() const override { return m_switches; }
    void SetInteractionSwitches(const std::array<int32_t, 3>& switches) override { m_switches = switches; }
    void ShowValues() override { Show(); }
    void RefreshCurrentPlaneValues() override
    {
        if (PartingPlanesState* state = State())
            state->Reread();
        Show();
    }
    void ShowCurrentPlaneValue() override { Show(); }
    int32_t GetEditKind() const override { return 0; }
    // The state keeps the current number itself.
    void StoreCurrentPlane(int32_t) override {}
    void RefreshList() override
    {
        if (CToolPageMouldPartingPlanes* page = Page()) {
            page->ShowSurfaceStatus();
            page->RedrawViews();
        }
    }
    void Refresh() override { RefreshList(); }
    void Enable(bool enable) override
    {
        if (CToolPageMouldPartingPlanes* page = Page(); page && page->m_hWnd)
            page->EnableWindow(enable ? TRUE : FALSE);
    }
    void ApplyProjectionValues(double first, double second) override
    {
        if (CToolPageMouldPartingPlanes* page = Page())
            page->ApplyProjection(first, second);
    }

private:
    static void Show()
    {
        if (CToolPageMouldPartingPlanes* page = Page())
            page->ShowState();
    }
    std::array<int32_t, 3> m_switches{};
};

} // namespace

void InstallPartingPlanesHooks()
{
    static PagePlaneList planes;
    static PageHooks page;
    ToolingPages::Hooks hooks = ToolingPages::GetHooks();
    hooks.planes = &planes;
    hooks.page = &page;
    ToolingPages::InstallHooks(hooks);
}

} // namespace ToolingDesign
