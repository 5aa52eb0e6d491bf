#pragma once
// The two faces the fix wizard and its pages show each other. The wizard keeps its pages
// only as CDlgFixWizardPage and each page sees the wizard only as IFixWizard, so a page
// class never needs the wizard's type and the wizard never needs a page's. The operation
// sets and their order are what the two sides rely on.
#include <utility>

#include "platform/win/Types.h"

namespace CorvanCore {
class Part;
}
class CWnd;

namespace Corvan::Fix {

// Page keys in page-list order.
enum FixWizardPageKey : int {
    kPageAnalysis = 0,
    kPageAutomatic = 1,
    kPageSeparator1 = 2,
    kPageNormals = 3,
    kPageBadEdges = 4,
    kPageNoiseShells = 5,
    kPageHoles = 6,
    kPageTriangles = 7,
    kPageDoubleSurfaces = 8,
    kPageShells = 9,
    kPageSeparator2 = 10,
    kPageProfiles = 11,
};

inline bool IsSeparatorPageKey(int key)
{
    return key == kPageSeparator1 || key == kPageSeparator2;
}

// The wizard state the pages set: the analysis's proposals, and the one where nothing is
// left to repair (Go then closes the wizard).
constexpr int kWizardStateNone = 0;
constexpr int kWizardStateAutomatic = 1;
constexpr int kWizardStateDone = 14;

} // namespace Corvan::Fix

class CDlgFixWizardPage;

// The wizard as a page sees it; one adapter object per page, owned by the page.
class IFixWizard {
public:
    virtual ~IFixWizard() = default;
    // The part of the part chooser while it is still among the parts a fix takes; else null.
    virtual CorvanCore::Part* GetSelectedPart() = 0;
    virtual int GetState() = 0;
    virtual void SetState(int state) = 0;
    // The marking task (1 to 11) the marking-tool starter reads from the open wizard.
    virtual void SetFlag(int task) = 0;
    virtual int GetRecommendedPage() = 0;
    virtual void SetRecommendedPage(int key) = 0;
    // Null when no page has the key.
    virtual CDlgFixWizardPage* GetPage(int key) = 0;
    virtual void ActivateAllPages() = 0;
    virtual void DeactivateAllPages() = 0;
    virtual void UnifySelectedPart() = 0;
    virtual void UpdateGoButton() = 0;
    // Closes the wizard when nothing is left to repair, else shows the recommended page.
    virtual void GoToRecommendedPage() = 0;
    // The current page recomputes its results and the title follows; a page other than the
    // Analysis one withdraws the recommendation.
    virtual void RefreshCurrentPage() = 0;
};

// A page as the wizard sees it.
class CDlgFixWizardPage {
public:
    // Deletes the whole page object.
    virtual ~CDlgFixWizardPage() = default;
    virtual bool Create(CWnd* parent) = 0;
    // Destroys the page window, then deletes the page object.
    virtual void Destroy() = 0;
    virtual void OnUnitChanged() = 0;
    virtual unsigned GetTitleId() = 0;
    virtual int GetKey() = 0;
    virtual CorvanCore::Part* GetCurrentPart() = 0;
    virtual void Activate() = 0;
    virtual void Deactivate() = 0;
    virtual void Fix() = 0;
    virtual void UpdateControls() = 0;
    virtual void Refresh() = 0;
    virtual CWnd* GetWindow() = 0;
    // Parameters two pages share: the hole-fill grid size, the stitching tolerance and its
    // iterations.
    virtual void SetGridSize(float size) = 0;
    virtual void SetStitchTolerance(float tolerance) = 0;
    virtual void SetStitchIterations(int iterations) = 0;
    virtual void SetStitchToleranceOfPage(float tolerance) = 0;
    virtual void Update() = 0;
    // The page's description text id, which is also the state the wizard's Go acts on.
    virtual unsigned GetDescriptionState() = 0;
};

// Joins a page class to the page face: every operation goes to the page class's own.
template <class Impl>
class CDlgFixWizardPageAdapter : public Impl, public CDlgFixWizardPage {
public:
    template <class... Args>
    explicit CDlgFixWizardPageAdapter(Args&&... args) : Impl(std::forward<Args>(args)...)
    {
    }

    bool Create(CWnd* parent) override { return Impl::CreatePage(parent); }
    void Destroy() override
    {
        Impl::DestroyWindow();
        delete this;
    }
    void OnUnitChanged() override { Impl::OnUnitChanged(); }
    unsigned GetTitleId() override { return Impl::GetTitleId(); }
    int GetKey() override { return Impl::GetKey(); }
    CorvanCore::Part* GetCurrentPart() override { return Impl::GetCurrentPart(); }
    void Activate() override { Impl::Activate(); }
    void Deactivate() override { Impl::Deactivate(); }
    void Fix() override { Impl::Fix(); }
    void UpdateControls() override { Impl::UpdateData(FALSE); }
    void Refresh() override { Impl::Refresh(); }
    CWnd* GetWindow() override { return Impl::GetWindow(); }
    void SetGridSize(float size) override { Impl::SetGridSize(size); }
    void SetStitchTolerance(float tolerance) override { Impl::SetStitchTolerance(tolerance); }
    void SetStitchIterations(int iterations) override { Impl::SetStitchIterations(iterations); }
    void SetStitchToleranceOfPage(float tolerance) override { Impl::SetStitchToleranceOfPage(tolerance); }
    void Update() override { Impl::Update(); }
    unsigned GetDescriptionState() override { return Impl::GetDescriptionState(); }
};
