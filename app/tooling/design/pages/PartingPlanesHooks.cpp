#include "tooling/design/pages/PartingPlanesHooks.h"

#include "kernel/field2d/surfaces/MtlPartingSurface.h"
#include "tooling/design/pages/PartingPlanesPage.h"

namespace ToolingDesign {

namespace {

CToolPageMouldPartingPlanes* Page() { return CToolPageMouldPartingPlanes::Instance(); }

PartingPlanesState* State()
{
    CToolPageMouldPartingPlanes* page = Page();
    return page && page->State().IsAttached() ? &page->State() : nullptr;
}

// The surfaces of the field the page is attached to.
class PagePlaneList : public ToolingPages::IPartingPlaneList {
public:
    int32_t GetCount() const override { return State() ? State()->Count() : 0; }
    // Inserting a picked point into a border needs the kernel's point insertion, which this
    // version lacks: nothing is found, so the frame records no split.
    bool SplitSurface(const double (&)[3], double, bool, ToolingPages::PlanePiece&) override { return false; }
    bool SplitList(const double (&)[3], double, ToolingPages::PlanePiece&) override { return false; }
    bool MergeWithNeighbour() override { return false; }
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
};

class PageHooks : public ToolingPages::IPartingPlanesPage {
public:
    // Point picks go into the current surface when only its border shows, else into any.
    int32_t GetSplitSwitch() const override
    {
        const PartingPlanesState* state = State();
        return state && state->BorderDisplay() == 2 ? 2 : 1;
    }
    double GetScale() const override { return 1.0; }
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
