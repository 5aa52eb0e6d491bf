/*
 * Shows the repair figures of the shown part, counting only those whose boxes are ticked. The
 * boxes are loaded from the preferences when the dialog opens and saved when it is destroyed; in
 * between, OptionOn decides which counts run and which fields are enabled. UpdateInfo does the
 * measuring through the analyser belonging to the part's mesh, and remembers the part so that
 * later calls refresh it without being forced.
 */
#include "ui/toolpages/partinfo/PartFixInfoPage.h"

#include <memory>

#include "document/DocumentHooks.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "kernel/repair/profile/MStlAnalyser.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"
#include "model/operations/parts/PartStatistics.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/parts/Part.h"

// Each row gives the tick box, the preference key, one or two value fields (0 for no second) and
// whether the option needs kBadEdges. UpdateInfo picks rows by index and writes to the field ids
// directly, so reordering rows or changing ids here means changing it too.
const CToolPagePartFixInfo::Option CToolPagePartFixInfo::kOptions[7] = {
    {kInverted, L"m_inverted_normals", {5835, 0}, false},
    {kBadEdges, L"m_bad_edges", {1191, 1197}, false},
    {kNearBadEdges, L"m_near_bad_edges", {5836, 0}, true},
    {kPlanarHoles, L"m_planar_holes", {5837, 0}, true},
    {kShells, L"m_shells", {3225, 5838}, false},
    {kOverlapping, L"m_overlapping_triangles", {5839, 0}, false},
    {kIntersecting, L"m_intersecting_triangles", {5840, 0}, false},
};

CToolPagePartFixInfo::CToolPagePartFixInfo() : CToolPagePartInfoHelper(kToolSheetId, kTemplate) {}

void CToolPagePartFixInfo::SetAutoUpdate(bool on)
{
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance())
        preferences->SetValue(L"General/Other", L"part_fix_info_auto_update", on);
}

bool CToolPagePartFixInfo::IsAutoUpdate() const
{
    return CorvanCore::GetPreference<bool>(L"General/Other", L"part_fix_info_auto_update", false);
}

bool CToolPagePartFixInfo::Ticked(UINT box) const
{
    return IsDlgButtonChecked(int(box)) == BST_CHECKED;
}

// A dependent option keeps its own tick but counts as off while kBadEdges is unticked:
// kPlanarHoles ticked alone gives false.
bool CToolPagePartFixInfo::OptionOn(const Option& option) const
{
    return Ticked(option.box) && (!option.needsBadEdges || Ticked(kBadEdges));
}

// Only grays the boxes and leaves their ticks, so SaveOptions still stores them. The two ids must
// match the rows of kOptions that need bad edges.
void CToolPagePartFixInfo::EnableDependentBoxes()
{
    for (UINT id : {kNearBadEdges, kPlanarHoles})
        if (CWnd* box = GetDlgItem(int(id)))
            box->EnableWindow(Ticked(kBadEdges) ? TRUE : FALSE);
}

BOOL CToolPagePartFixInfo::OnInitDialog()
{
    CToolPagePartInfoHelper::OnInitDialog();
    for (const Option& option : kOptions)
        CheckDlgButton(int(option.box),
                       CorvanCore::GetPreference<bool>(kChapter, option.key, false) ? BST_CHECKED : BST_UNCHECKED);
    // CheckDlgButton sends no click, so the dependent boxes have to be brought into line here.
    EnableDependentBoxes();
    return TRUE;
}

void CToolPagePartFixInfo::SaveOptions()
{
    CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance();
    if (!preferences || !m_hWnd)
        return;
    for (const Option& option : kOptions)
        preferences->SetValue(kChapter, option.key, Ticked(option.box));
}

void CToolPagePartFixInfo::OnUpdateCmdUI()
{
    const int count = GetPartCount();
    // With one part and automatic update off, kUpdate is on and kNext is off; automatic update
    // turns kUpdate off.
    for (auto [id, on] : {std::pair{kUpdate, count > 0 && !IsAutoUpdate()}, std::pair{kNext, count > 1}})
        if (CWnd* control = GetDlgItem(int(id)))
            control->EnableWindow(on ? TRUE : FALSE);
}

void CToolPagePartFixInfo::ClearInfo()
{
    if (!m_hWnd)
        return;
    for (const Option& option : kOptions)
        for (UINT id : option.values)
            if (id)
                SetDlgItemText(int(id), L"");
}

void CToolPagePartFixInfo::UpdateInfo(bool force)
{
    if (!m_hWnd || !IsWindowVisible())
        return;
    // Counts the user had measured for the shown part follow its fixes and undos; a part
    // not measured yet waits for Update.
    CorvanCore::Part* shown = GetShownPart();
    const bool compute = force || IsAutoUpdate() || (shown && shown == m_measured);
    // Figures that are not being recomputed stay readable but grayed.
    if (!compute)
        for (const Option& option : kOptions)
            for (UINT id : option.values)
                if (CWnd* control = id ? GetDlgItem(int(id)) : nullptr)
                    control->EnableWindow(FALSE);
    CorvanCore::Part* part = shown;
    if (!part || !compute)
        return;
    // Remembered before the checks below, so a part that cannot be measured now is tried again at
    // the next call.
    m_measured = part;
    // A part swapped out stays as shown when the user keeps it there.
    if (!DocumentHooks::GetPartMemoryStates().EnsurePartMemoryState(part, 0, true))
        return;
    MStlBase* mesh = part->GetStl();
    if (!mesh)
        return;
    std::unique_ptr<DocumentHooks::ScopedStatusMessage> status;
    // The message lasts until the function returns; automatic updates run without it.
    if (!IsAutoUpdate())
        status = std::make_unique<DocumentHooks::ScopedStatusMessage>(uint32_t(kComputing));
    MStlAnalyser& analyser = GetMeshAnalyser(mesh);
    MStlBaseOperatorFixerProfile defaults;
    MStlBaseOperatorFixerProfile* profile = DocumentHooks::GetFixUtilities().GetCurrentFixProfile();
    if (!profile) {
        defaults.SetDefaults();
        profile = &defaults;
    }
    // The analyser outlives this call while the profile may be a local, so no return may come
    // between here and the reset to null below.
    analyser.profile = profile;
    // Clearing waits until every early exit is past, so an abandoned update leaves the old figures
    // standing.
    ClearInfo();
    if (OptionOn(kOptions[0]))
        SetDlgItemText(5835, CountText(analyser.GetInvertedNormalsCount()));
    if (OptionOn(kOptions[1])) {
        // Border counts need the full topology a compact mesh does not keep.
        if (mesh->GetHybrid().GetState() == MStlStorageState::Compact)
            mesh->GetHybrid().SetStorageState(MStlStorageState::Standard);
        SetDlgItemText(1191, CountText(Operations::GetPartBadEdgeCountWithSubParts(part)));
        SetDlgItemText(1197, CountText(Operations::GetPartBadContourCountWithSubParts(part)));
        if (OptionOn(kOptions[2])) {
            // The near bad edges are counted again only when the analyser's stored result is no
            // longer valid.
            if (!analyser.IsNearBadEdgesValid())
                analyser.UpdateNearBadEdges();
            SetDlgItemText(5836, CountText(analyser.nearBadEdges));
        }
        if (OptionOn(kOptions[3]))
            SetDlgItemText(5837, CountText(analyser.GetHolesCount()));
    }
    if (OptionOn(kOptions[4])) {
        SetDlgItemText(3225, CountText(Operations::GetPartShellCount(part)));
        SetDlgItemText(5838, CountText(analyser.GetNoiseShellsCount()));
    }
    if (OptionOn(kOptions[5]))
        SetDlgItemText(5839, CountText(analyser.GetDoubleSurfacesCount(false)));
    if (OptionOn(kOptions[6])) {
        const int32_t crossing = analyser.GetIntersectingTrianglesCount();
        // A negative count means the test failed and shows a text instead; 0 is a real result.
        SetDlgItemText(5840, crossing < 0 ? ResourceText(kTestFailed) : CountText(crossing));
    }
    // The default profile is local and the current one may go; the mesh's analyser stays.
    analyser.profile = nullptr;
    // Undoes the graying of an earlier call for the options that are on; fields of the others end
    // up empty and disabled.
    for (const Option& option : kOptions)
        for (UINT id : option.values)
            if (CWnd* control = id ? GetDlgItem(int(id)) : nullptr)
                control->EnableWindow(OptionOn(option) ? TRUE : FALSE);
}

LRESULT CToolPagePartFixInfo::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A click here changes only which boxes are available; the figures wait for the next
    // UpdateInfo.
    if (message == WM_COMMAND && LOWORD(wParam) == kBadEdges && HIWORD(wParam) == BN_CLICKED) {
        EnableDependentBoxes();
        return 0;
    }
    // WM_DESTROY reaches the page while its child controls still exist, so their ticks can still
    // be read.
    if (message == WM_DESTROY)
        SaveOptions();
    return CToolPagePartInfoHelper::WindowProc(message, wParam, lParam);
}
