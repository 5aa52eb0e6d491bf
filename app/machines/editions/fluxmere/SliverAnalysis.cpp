/*
 * Finds thin triangles by comparing longest edge with shortest height, marks them and, if asked,
 * colours them. The dialog fills its controls from the preferences, checks and saves the typed
 * values on OK and hands them over as parameters. The command then gives the selected parts to an
 * operation, which clears old marks, measures each distinct mesh and passes the new marks on to
 * its copies. SetParts must come before the operation is executed, since an empty list makes it
 * fail.
 */
#include "machines/editions/fluxmere/SliverAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <limits>
#include <memory>

#include "common/MColor.h"
#include "document/DocumentHooks.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/mesh/storage/MStlOnDiskStore.h"
#include "machines/editions/fluxmere/DesignLink.h"
#include "machines/editions/pages/subpages/PageServices.h"
#include "model/operations/commands/MarkingOperations.h"
#include "model/operations/manager/MemoryStates.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/ColorOperations.h"
#include "model/operations/parts/PartCollection.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/PartUtilities.h"
#include "model/scene/parts/StlMarking.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/Format.h"

namespace Fluxmere {

// The load covers the parts collected from the active data set, not just those in m_parts, and its
// result decides whether the step goes on.
bool OperationSliverAnalysis::_PreOperation()
{
    // Swap files of crashed earlier sessions would otherwise accumulate; the sweep runs once
    // per process.
    CleanupStaleStlOnDiskFiles();
    std::vector<CorvanCore::Part*> active;
    CorvanCore::CollectPartsOfDataSet(active, Corvan::Editions::PagesActiveDataSet());
    return CorvanCore::EnsurePartsInMemory(active, true);
}

double LongestEdgeOverHeight(const MStlTriangle& t)
{
    // A triangle with corners (0,0,0), (3,0,0) and (0,4,0) has a squared longest edge of 25 and a
    // doubled area of 12, so it scores 25 / 12, about 2.08. That equals the longest edge 5 over
    // the shortest height 2.4.
    const MStlPoint* p[3] = {t.points[0], t.points[1], t.points[2]};
    if (!p[0] || !p[1] || !p[2])
        return std::numeric_limits<double>::infinity();
    double e[3][3];
    double longest = 0.0;
    for (int i = 0; i < 3; ++i) {
        const MStlPoint& a = *p[i];
        const MStlPoint& b = *p[(i + 1) % 3];
        // Coordinates are widened before the subtraction, so differences and products are formed
        // in double.
        e[i][0] = double(b.x) - double(a.x);
        e[i][1] = double(b.y) - double(a.y);
        e[i][2] = double(b.z) - double(a.z);
        longest = std::max(longest, e[i][0] * e[i][0] + e[i][1] * e[i][1] + e[i][2] * e[i][2]);
    }
    // The cross product of the first two edges has the length of twice the triangle's area. The
    // third edge matters only for the longest-edge search.
    const double cx = e[0][1] * e[1][2] - e[0][2] * e[1][1];
    const double cy = e[0][2] * e[1][0] - e[0][0] * e[1][2];
    const double cz = e[0][0] * e[1][1] - e[0][1] * e[1][0];
    const double twiceArea = std::sqrt(cx * cx + cy * cy + cz * cz);
    // Squared longest edge over twice the area equals longest edge over shortest height.
    return twiceArea > 0.0 ? longest / twiceArea : std::numeric_limits<double>::infinity();
}

void OperationSliverAnalysis::SetParts(std::vector<CorvanCore::Part*> parts)
{
    m_parts = std::move(parts);
    for (CorvanCore::Part* part : m_parts)
        AddToUndoScope(part);
}

bool OperationSliverAnalysis::_DoOperation()
{
    using CorvanCore::Part;
    const OperationSliverAnalysisParameters& p = m_parameters;
    if (m_parts.empty())
        return false;
    // Start from clean marks so earlier selections are not reported as slivers.
    Marking::UnmarkAll unmark;
    {
        // The clearing runs as an operation of its own over the same parts. It holds only a
        // pointer to the functor, so `unmark` is declared outside this block and outlives the
        // call.
        auto clear = std::make_unique<OperationMarkBase>(0);
        for (Part* part : m_parts)
            clear->AddToUndoScope(part);
        clear->GetParameters().functor = &unmark;
        std::unique_ptr<CorvanCore::IOperation> owned(clear.release());
        ExecuteOperation(owned);
    }
    const CorvanCore::DataSet* active = Corvan::Editions::PagesActiveDataSet();
    std::vector<Part*> distinct;
    // Parts sharing one mesh are reduced to one entry, so the mesh is measured and its slivers are
    // counted once.
    CorvanCore::CollectDistinctMeshes(distinct, m_parts);
    m_found = 0;
    for (Part* part : distinct) {
        MStlBase* mesh = part->GetStl();
        if (!mesh)
            continue;
        mesh->UnmarkAllTriangles();
        IStlMarkTriangles& marking = mesh->GetMarking();
        const double threshold = double(p.threshold);
        mesh->ForEachTriangle([&](MStlTriangle* t) {
            // The comparison is strict: with a threshold of 100, a longest edge of 10 over a
            // height of 0.1 scores 100 and stays unmarked, while a height of 0.05 scores 200 and
            // is marked.
            if (LongestEdgeOverHeight(*t) > threshold) {
                marking.Mark(t);
                ++m_found;
            }
        });
        // Copies receive the marks before the notification goes out, so listeners find both in
        // step.
        Part::SyncMarkingFromMeshToCopies(part, active);
        CorvanCore::PostDocumentNotification(CorvanCore::DocMarkingChanged, part);
    }
    CorvanCore::OperationFake::LogExtendedInfo(hvn::win::FormatW(
        L"Triangles longer than %.4f times their shortest height: %llu", double(p.threshold), (unsigned long long)m_found));
    // Colouring works from the marks just set, so it has to follow the loop, and it keeps them so
    // the slivers stay selected.
    if (p.useColour && m_found > 0) {
        OperationColorMarkedTrianglesParameters colouring;
        colouring.color = p.colour;
        colouring.keep_marking = true;
        CorvanCore::ExecuteColorMarkedTriangles(colouring, m_parts, 0);
    }
    // Finding no slivers still counts as success; the log line above then reports 0.
    return true;
}

} // namespace Fluxmere

namespace {

// Rounds to the nearest byte and clamps before the cast, because converting an out-of-range double
// to int is undefined. 0.5 gives 128, 1.0 reaches 255.5 and is held at 255, and a negative channel
// gives 0.
int ColourByte(float channel)
{
    const double scaled = double(channel) * 255.0 + 0.5;
    return scaled <= 0.0 ? 0 : scaled >= 255.0 ? 255 : int(scaled);
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgFluxmereSliverAnalysis, CDialogCorvan)
ON_BN_CLICKED(CDlgFluxmereSliverAnalysis::kUseColour, OnUseColour)
END_MESSAGE_MAP()

CDlgFluxmereSliverAnalysis::CDlgFluxmereSliverAnalysis(CWnd* parent) : CDialogCorvan(kTemplate, parent) {}

void CDlgFluxmereSliverAnalysis::LoadSettings()
{
    useColour = CorvanCore::GetPreference<int32_t>(kChapter, L"is_color_used", 1) != 0 ? 1 : 0;
    const MColor c = CorvanCore::GetPreference<MColor>(kChapter, L"color", MColor(1, 0, 1, 1));
    // Packs red into the lowest byte, then green, then blue. The default colour (1, 0, 1) becomes
    // 0xFF00FF; alpha is dropped.
    colour = COLORREF(ColourByte(c.red) | ColourByte(c.green) << 8 | ColourByte(c.blue) << 16);
    threshold = CorvanCore::GetPreference<float>(kChapter, kSliverThresholdKey, 100.0f);
}

// Without a preferences object nothing is stored, but the members keep their values, so the
// current run still uses them.
void CDlgFluxmereSliverAnalysis::SaveSettings()
{
    CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance();
    if (!preferences)
        return;
    preferences->SetValue(kChapter, L"is_color_used", int32_t(useColour));
    // Existing settings files carry alpha -1 here; keep writing it that way. Readers ignore
    // alpha anyway.
    preferences->SetValue(kChapter, L"color",
                          MColor(float(colour & 0xFF) / 255.0f, float(colour >> 8 & 0xFF) / 255.0f,
                                 float(colour >> 16 & 0xFF) / 255.0f, -1.0f));
    preferences->SetValue(kChapter, kSliverThresholdKey, threshold);
}

BOOL CDlgFluxmereSliverAnalysis::OnInitDialog()
{
    // The settings come first because the controls below are filled from the members they set.
    LoadSettings();
    CDialogCorvan::OnInitDialog();
    if (GetDlgItem(kFoldOut)) {
        AddDropContainer(nullptr, kFoldOut, false, true, false);
        InitDropContainers();
    }
    m_colourButton.Attach(kColour, this, colour);
    SetDlgItemText(int(kRatio), hvn::win::FormatW(L"%.4f", double(threshold)).c_str());
    CheckDlgButton(int(kUseColour), useColour ? BST_CHECKED : BST_UNCHECKED);
    if (CWnd* button = GetDlgItem(kColour))
        button->EnableWindow(useColour != 0);
    return TRUE;
}

void CDlgFluxmereSliverAnalysis::OnUseColour()
{
    useColour = IsDlgButtonChecked(int(kUseColour)) == BST_CHECKED ? 1 : 0;
    if (CWnd* button = GetDlgItem(kColour))
        button->EnableWindow(useColour != 0);
}

// A refused value returns before anything is saved or closed, leaving the dialog open with the
// focus on the ratio field.
void CDlgFluxmereSliverAnalysis::OnOK()
{
    CString text;
    GetDlgItemText(int(kRatio), text);
    wchar_t* end = nullptr;
    const double typed = std::wcstod(text.GetString(), &end);
    while (end && (*end == L' ' || *end == L'\t'))
        ++end;
    // The whole field must be a number: "100 " passes, while "100x", an empty field and an
    // infinite value fail. The limit is compared as float because 1.15f lies slightly below the
    // double 1.15; compared as double, a typed 1.15 would slip past it.
    const bool number = end && end != text.GetString() && *end == 0 && std::isfinite(typed);
    // Non-numeric text is refused with the same message as a too-small threshold.
    if (!number || float(typed) <= kMinimumRatio) {
        AfxMessageBox(kRatioTooSmallText, MB_OK);
        if (CWnd* edit = GetDlgItem(kRatio))
            GotoDlgCtrl(edit);
        return;
    }
    threshold = float(typed);
    // The loaded colour stays in force when the button has no window; otherwise the mask keeps
    // just the three colour bytes.
    colour = m_colourButton.m_hWnd ? m_colourButton.GetColor() & 0xFFFFFFu : colour;
    useColour = IsDlgButtonChecked(int(kUseColour)) == BST_CHECKED ? 1 : 0;
    SaveSettings();
    EndDialog(IDOK);
}

Fluxmere::OperationSliverAnalysisParameters CDlgFluxmereSliverAnalysis::BuildParameters() const
{
    return {useColour != 0, threshold, uint32_t(colour)};
}

namespace Fluxmere {

bool RunSliverAnalysisCommand(CWnd* parent)
{
    CDlgFluxmereSliverAnalysis dialog(parent);
    if (dialog.DoModal() != IDOK) {
        // The dialog covered the views while it ran: they are drawn again also after Cancel.
        CorvanCore::RedrawAllViews();
        return false;
    }
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectSelectedPartsOfDataSet(parts, Corvan::Editions::PagesActiveDataSet());
    // Parts and parameters are set through the concrete type, before ownership moves to the
    // interface pointer that ExecuteOperation takes.
    auto operation = std::make_unique<OperationSliverAnalysis>();
    operation->SetParts(std::move(parts));
    operation->GetParameters() = dialog.BuildParameters();
    std::unique_ptr<CorvanCore::IOperation> owned = std::move(operation);
    const bool done = ExecuteOperation(owned);
    CorvanCore::RedrawAllViews();
    return done;
}

void RegisterFluxmereCommands()
{
    DocumentHooks::ToolPageCommand& analysis = DocumentHooks::GetToolPageCommand(kSliverAnalysisCommand);
    analysis.run = [] { RunSliverAnalysisCommand(AfxGetMainWnd()); };
    // The command is enabled as soon as the active data set holds a part, though the run takes the
    // selected ones; with none selected the operation returns false.
    analysis.enabled = [] {
        std::vector<CorvanCore::Part*> parts;
        CorvanCore::CollectPartsOfDataSet(parts, Corvan::Editions::PagesActiveDataSet());
        return !parts.empty();
    };
    DocumentHooks::ToolPageCommand& designLink = DocumentHooks::GetToolPageCommand(kDesignLinkImportCommand);
    designLink.run = [] { RunDesignLinkImport(); };
    designLink.enabled = [] { return true; };
}

} // namespace Fluxmere
