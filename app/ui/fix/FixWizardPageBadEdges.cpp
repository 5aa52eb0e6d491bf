/*
 * Stitches near bad edges with a distance and an iteration count that live in three places: the
 * edits, m_distance and m_iterations, and the tolerances of the current fix profile. Activate
 * carries the profile's values to the edits, converted to the user's unit, and Deactivate carries
 * them back. Typing sends both values to the Automatic page at once, while the profile waits for
 * Deactivate. Both repairs run the same stitching step and differ in selfEstimate, which decides
 * between an estimated and an entered distance. Refresh loads the edits again once a valid count
 * exists.
 */
#include "ui/fix/FixWizardPageBadEdges.h"

#include "common/MUserUnit.h"
#include "dyndialog/layout/GridLayout.h"
#include "kernel/repair/profile/CorvanFixProfileCurrent.h"
#include "kernel/repair/profile/MStlAnalyser.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"
#include "ui/fix/FixRunner.h"

using namespace Corvan::Fix;

// Both edits share one handler because it sends both values each time. The handlers of the edits
// and the button are virtual, so an override in a derived page is reached through this map.
BEGIN_MESSAGE_MAP(CDlgFixWizardPageBadEdgesImpl, CDlgFixWizardRepairPage)
ON_WM_DESTROY()
ON_BN_CLICKED(CDlgFixWizardPageBadEdgesImpl::kStitchButton, StitchWithEnteredDistance)
ON_EN_CHANGE(CDlgFixWizardPageBadEdgesImpl::kDistance, SendStitchParametersToAutomaticPage)
ON_EN_CHANGE(CDlgFixWizardPageBadEdgesImpl::kIterations, SendStitchParametersToAutomaticPage)
END_MESSAGE_MAP()

CDlgFixWizardPageBadEdgesImpl::CDlgFixWizardPageBadEdgesImpl(IFixWizard* wizard)
    : CDlgFixWizardRepairPage(wizard), m_distanceEdit(MEdit::eDecimal), m_iterationsEdit(MEdit::eInteger | MEdit::eSigned)
{
    m_distanceEdit.SetAddTrailingZeroes(false);
    for (MEdit* edit : {&m_distanceEdit, &m_iterationsEdit})
        edit->SetFailOnIncorrectNumber(true);
}

CDlgFixWizardPageBadEdgesImpl::~CDlgFixWizardPageBadEdgesImpl()
{
    // The window has to go while this object is still whole: WM_DESTROY then still reaches this
    // class's OnDestroy, which uses the member controls. By the time a base class destructor runs
    // they would be gone.
    if (m_hWnd)
        DestroyWindow();
}

bool CDlgFixWizardPageBadEdgesImpl::CreateControls()
{
    if (!CDlgFixWizardRepairPage::CreateControls())
        return false;
    const CRect none(0, 0, 0, 0);
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const bool made =
        m_stitchGroup.Create(FixWizardText(36476), child | BS_GROUPBOX, none, this, kGroup) &&
        m_distanceLabel.Create(FixWizardText(36441), child, none, this, kDistanceLabel) &&
        m_distanceEdit.CreateEx(WS_EX_CLIENTEDGE, L"EDIT", L"", child | WS_TABSTOP, none, this, kDistance) &&
        m_unitLabel.Create(MUserUnit::GetInstance().GetAbbreviation(), child, none, this, UINT(-1)) &&
        m_iterationsLabel.Create(FixWizardText(36475), child, none, this, kIterationsLabel) &&
        m_iterationsEdit.CreateEx(WS_EX_CLIENTEDGE, L"EDIT", L"", child | WS_TABSTOP | ES_NUMBER, none, this,
                                  kIterations) &&
        m_stitchButton.Create(FixWizardText(36568), child | WS_TABSTOP | BS_OWNERDRAW, CRect(0, 0, 75, 24), this,
                              kStitchButton);
    if (!made)
        return false;
    m_stitchButton.INIT_PNG(L"BUTTONS_FIX_WIZARD", 20, 20, 4, 2);
    for (CWnd* w : {static_cast<CWnd*>(&m_stitchGroup), static_cast<CWnd*>(&m_distanceLabel),
                    static_cast<CWnd*>(&m_distanceEdit), static_cast<CWnd*>(&m_unitLabel),
                    static_cast<CWnd*>(&m_iterationsLabel), static_cast<CWnd*>(&m_iterationsEdit),
                    static_cast<CWnd*>(&m_stitchButton)})
        w->SetFont(m_font.get());
    return true;
}

void CDlgFixWizardPageBadEdgesImpl::Layout(bool apply)
{
    // The base builds its grid without applying it, so the group's rows can be added first and the
    // windows are moved once, at the end, when the caller asks for it.
    CDlgFixWizardRepairPage::Layout(false);
    if (CGridItem* group = AddGroupLayout(m_stitchGroup)) {
        m_layout->AddRow(group, 24, 0);
        CGridItem* line = m_layout->AddRow(group, 24, 0);
        const HWND columns[4][2] = {{m_distanceLabel.m_hWnd, m_iterationsLabel.m_hWnd},
                                    {m_distanceEdit.m_hWnd, m_iterationsEdit.m_hWnd},
                                    {m_unitLabel.m_hWnd, nullptr},
                                    {m_stitchButton.m_hWnd, nullptr}};
        for (int c = 0; c < 4; ++c) {
            CGridItem* column = m_layout->AddColumn(line, 75, c == 0 ? 100 : 0);
            m_layout->AddRow(column, 10, 0);
            for (HWND w : columns[c])
                if (w)
                    m_layout->AddRow(column, c == 3 ? 24 : 23, 0)->AddControl(w);
        }
        m_layout->AddRow(m_contentRow, 0, 100);
    }
    if (apply)
        ApplyLayout();
}

void CDlgFixWizardPageBadEdgesImpl::DoDataExchange(CDataExchange* dx)
{
    // The scope marks the page as loading only while values go to the controls.
    // SendStitchParametersToAutomaticPage tests this to tell such a write from typing.
    const LoadingScope loading(*this, !dx->m_bSaveAndValidate);
    CDlgFixWizardRepairPage::DoDataExchange(dx);
    if (!m_initialised)
        return;
    DDX(dx, kDistance, m_distance, 4);
    LONG iterations = m_iterations;
    DDX(dx, kIterations, iterations);
    m_iterations = int(iterations);
}

void CDlgFixWizardPageBadEdgesImpl::Activate()
{
    const MStlBaseOperatorFixerProfile* profile = GetCurrentFixProfile();
    if (!profile)
        return;
    m_distance = float(FixedToUnitValue(MUserUnit::GetInstance(), profile->badEdges.tolerances.distance));
    m_iterations = profile->badEdges.tolerances.iterations;
    UpdateData(FALSE);
}

void CDlgFixWizardPageBadEdgesImpl::Deactivate()
{
    // A text that is no number was refused by the exchange: the page's values stay.
    UpdateData(TRUE);
    MStlBaseOperatorFixerProfile* profile = GetCurrentFixProfile();
    if (!profile)
        return;
    FixProfileTolerances& t = profile->badEdges.tolerances;
    t.distance = UnitValueToFixed(MUserUnit::GetInstance(), double(m_distance));
    // delta is kept at half the distance: an entered 0.2 gives a distance of 0.2 and a delta of
    // 0.1 in the same unit.
    t.delta = t.distance / 2;
    // The edit's mode allows a sign, so a negative count is handled: -3 becomes 0 in the member as
    // well as in the profile.
    if (m_iterations < 0)
        m_iterations = 0;
    t.iterations = m_iterations;
}

void CDlgFixWizardPageBadEdgesImpl::Fix()
{
    FixStep step;
    step.flags = kStepStitch;
    step.countsRuns = true;
    step.fields = [](MStlBaseOperatorFixerProfile& p) { p.badEdges.selfEstimate = true; };
    step.historyType = 8;
    step.stepName = 50502;
    RunFixStep(step, [this] { ShowProfileStitchDistance(); });
}

void CDlgFixWizardPageBadEdgesImpl::StitchWithEnteredDistance()
{
    FixStep step;
    step.flags = kStepStitch;
    step.countsRuns = true;
    step.fields = [](MStlBaseOperatorFixerProfile& p) { p.badEdges.selfEstimate = false; };
    step.historyType = 6;
    step.stepName = 50503;
    step.historyText = [] {
        std::wstring lines;
        const MStlBaseOperatorFixerProfile* p = GetCurrentFixProfile();
        return p ? FormatStitchParameterLines(lines, *p) : lines;
    };
    RunFixStep(step, [this] { Refresh(); });
}

void CDlgFixWizardPageBadEdgesImpl::Update()
{
    // The pointer gets its value inside the count, so it may be read only after counted has proved
    // true. UpdateNearBadEdges runs before nearBadEdges is read, so the number returned is the
    // updated one.
    MStlAnalyser* used = nullptr;
    const bool counted = RunAnalysisStep([](MStlBaseOperatorFixerProfile& p) { p.badEdges.selfEstimate = true; },
                                         [&used](MStlAnalyser& a) {
                                             used = &a;
                                             a.UpdateNearBadEdges();
                                             return int(a.nearBadEdges);
                                         });
    if (!counted)
        return;
    ShowStitchDistance(used->EstimateStitchDistance());
    Refresh();
}

void CDlgFixWizardPageBadEdgesImpl::Refresh()
{
    // An analyser without a valid count gives nullopt instead of an outdated number; nothing is
    // counted here. The early return then leaves the edits and the Go button without an update.
    const std::optional<int> count = ShowResult(
        [](MStlAnalyser& a) { return a.IsNearBadEdgesValid() ? std::optional<int>(a.nearBadEdges) : std::nullopt; },
        {36695, 36531, 36532, 36481}, GetFixRunCount() == 0, false);
    if (!count)
        return;
    // An analysis with the estimate may have changed the profile's distance.
    Activate();
    if (*count == 0)
        ShowDistanceDescription(36481);
    if (m_wizard)
        m_wizard->UpdateGoButton();
}

void CDlgFixWizardPageBadEdgesImpl::OnUnitChanged()
{
    if (m_unitLabel.m_hWnd)
        m_unitLabel.SetWindowText(MUserUnit::GetInstance().GetAbbreviation());
    // The profile's distance is not tied to the unit on screen, so loading it again gives the same
    // length in the new unit. The profile's values replace the numbers in the edits.
    Activate();
}

void CDlgFixWizardPageBadEdgesImpl::SendStitchParametersToAutomaticPage()
{
    if (IsLoading())
        return;
    UpdateData(TRUE);
    CDlgFixWizardPage* automatic = m_wizard ? m_wizard->GetPage(kPageAutomatic) : nullptr;
    if (!automatic)
        return;
    // SetStitchTolerance sets the Automatic page's tolerance; this page's own distance has a
    // different setter, SetStitchToleranceOfPage. The two setters called here change members only,
    // so UpdateControls follows to bring the values to the controls.
    automatic->SetStitchTolerance(m_distance);
    automatic->SetStitchIterations(m_iterations);
    automatic->UpdateControls();
}

void CDlgFixWizardPageBadEdgesImpl::OnDestroy()
{
    // The group's state is saved while its window still exists, and the base cleans up last, after
    // the page's own controls are gone.
    StoreGroupState(kGroup, kManualGroupStitching);
    for (CWnd* w : {static_cast<CWnd*>(&m_stitchButton), static_cast<CWnd*>(&m_iterationsEdit),
                    static_cast<CWnd*>(&m_iterationsLabel), static_cast<CWnd*>(&m_unitLabel),
                    static_cast<CWnd*>(&m_distanceEdit), static_cast<CWnd*>(&m_distanceLabel),
                    static_cast<CWnd*>(&m_stitchGroup)})
        if (w->m_hWnd)
            w->DestroyWindow();
    CDlgFixWizardRepairPage::OnDestroy();
}

CDlgFixWizardPage* Corvan::Fix::CreateBadEdgesPage(IFixWizard* wizard)
{
    return CreateRepairPage<CDlgFixWizardPageBadEdgesImpl>(wizard);
}
