/*
 * Handles a click on a single triangle: toggling its mark, inverting or deleting it, picking up
 * its colour, marking triangles of the same colour, or showing its angle or analysed value.
 * OnLButtonDown picks the triangle once and the sub-mode selects the action. Marking and inverting
 * run inside an undo scope and end by notifying the document and redrawing; deletion is left to an
 * operation. Colour pick-up and the analysis read-out reach other parts of the program through two
 * registered interfaces that may be absent. RegisterMarkingModes at the end ties mode numbers to
 * the classes that serve them.
 */
#include "ui/mouse/marking/MarkTriangle.h"

#include <cmath>
#include <string>
#include <vector>

#include "common/MUserUnit.h"
#include "common/strings/LoadResourceText.h"
#include "document/CorvanDoc.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/OperationTriangles.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/database/History.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "model/scene/parts/UniquePart.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"
#include "ui/mouse/ItemProviders.h"
#include "ui/mouse/MouseManager.h"
#include "ui/mouse/MouseModeFactory.h"
#include "ui/mouse/Picker.h"
#include "ui/mouse/marking/MarkPlane.h"
#include "ui/mouse/marking/MarkRegionModes.h"
#include "ui/mouse/marking/MarkShellModes.h"

namespace {

constexpr int kDefaultCursor = 194;
constexpr int kToggleKind = 70;
constexpr int kInvertKind = 80;
constexpr int kColourAreaKind = 308;
constexpr int32_t kInvertEvent = 30;
constexpr int32_t kMarksChanged = 20;
constexpr int32_t kOrientationChanged = 23;
constexpr int kAngleText = 34728;

// Cursor slots: the default one, then one per sub-mode group.
struct CursorRow {
    int subMode;
    int resource;
};
// The row's position is also its slot in m_cursors, so the array in the class needs at least as
// many slots as there are rows. Toggle must stay first, because slot 0 doubles as the fallback.
constexpr CursorRow kCursorRows[] = {{MarkTriangleSubMode::Toggle, 194},     {MarkTriangleSubMode::Invert, 193},
                                     {MarkTriangleSubMode::Delete, 195},     {MarkTriangleSubMode::TakeColour, 629},
                                     {MarkTriangleSubMode::ColourArea, 630}, {MarkTriangleSubMode::Angle, 672}};

// Both are bare pointers that are not owned here. Whoever registers an object must keep it alive
// until it is replaced or reset to null.
IPaintColourTaker* g_colourTaker = nullptr;
IToolingAnalysisValues* g_analysis = nullptr;

} // namespace

// Gives the corners in their stored order as three bracketed x y z groups, in mesh units without
// conversion to the user's unit. The shell modes use the same text in their log lines.
std::wstring MMouseMarkTriangle::CornersText(const MStlTriangle& t)
{
    std::wstring out;
    for (int k = 0; k < 3; ++k) {
        const MStlPoint& p = *t.points[k];
        out += (k ? L" [" : L"[") + std::to_wstring(p.x) + L' ' + std::to_wstring(p.y) + L' ' + std::to_wstring(p.z) + L']';
    }
    return out;
}

namespace {

// Listeners are notified first, so that the redraw shows the state they have reacted to.
void Changed(int32_t code)
{
    PostCurrentDocumentNotification(code, nullptr);
    CorvanCore::RedrawAllViews();
}

// Blocks until the user closes the box.
void Inform(const std::wstring& text) { ::MessageBoxW(nullptr, text.c_str(), L"", MB_OK | MB_ICONINFORMATION); }

} // namespace

MMouseMarkTriangle::MMouseMarkTriangle(CWnd* owner) : MMouseMarkBase(owner, kDefaultCursor)
{
    for (size_t i = 0; i < std::size(kCursorRows); ++i)
        m_cursors[i] = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kCursorRows[i].resource));
}

void MMouseMarkTriangle::SetPaintColourTaker(IPaintColourTaker* taker) { g_colourTaker = taker; }
void MMouseMarkTriangle::SetToolingAnalysis(IToolingAnalysisValues* analysis) { g_analysis = analysis; }

HCURSOR MMouseMarkTriangle::CursorOf(int subMode) const
{
    // Both read-outs share one cursor.
    if (subMode == MarkTriangleSubMode::AnalysedValue)
        subMode = MarkTriangleSubMode::Angle;
    for (size_t i = 0; i < std::size(kCursorRows); ++i)
        if (kCursorRows[i].subMode == subMode)
            return m_cursors[i];
    // A sub-mode without a row gets the default cursor.
    return m_cursors[0];
}

void MMouseMarkTriangle::UpdateCursor(UINT flags, const POINT* point)
{
    // A null point selects the default cursor whatever the sub-mode; the base class steps in only
    // if the cursor failed to load.
    HCURSOR cursor = point ? CursorOf(GetSubMode()) : m_cursors[0];
    if (cursor)
        ::SetCursor(cursor);
    else
        MMouseMarkBase::UpdateCursor(flags, point);
}

void MMouseMarkTriangle::OnLButtonDown(UINT flags, POINT point)
{
    std::vector<CorvanCore::Part*> parts;
    if (!CollectMarkableParts(parts))
        return;
    CorvanCore::DataSetView* view = GetOwnerView();
    if (!view || !view->GetDataSet())
        return;
    const int subMode = GetSubMode();
    // A picker for this click alone, over the parts of the view's data set.
    MSPicker picker(view->GetDataSet(), new ProviderByType<CorvanCore::Part>(view->GetDataSet()));
    // These two change the triangle itself; the other sub-modes only set marks or read values.
    const bool ownMesh = subMode == MarkTriangleSubMode::Invert || subMode == MarkTriangleSubMode::Delete;
    CorvanCore::Part* part = nullptr;
    MStlTriangle* triangle = PickMarkableTriangle(picker, *this, part, point, ownMesh);
    if (!triangle || !part)
        return;
    switch (subMode) {
    case MarkTriangleSubMode::Toggle:
        ToggleMark(triangle, part);
        break;
    case MarkTriangleSubMode::Invert:
        InvertTriangle(triangle, part);
        break;
    case MarkTriangleSubMode::Delete:
        DeleteTriangle(triangle, part);
        break;
    case MarkTriangleSubMode::TakeColour:
        TakeColour(triangle, part);
        break;
    case MarkTriangleSubMode::ColourArea:
        // Shift matters to this sub-mode alone and widens the action from the connected region to
        // the whole mesh.
        MarkColourArea(triangle, part, (flags & MK_SHIFT) != 0);
        break;
    case MarkTriangleSubMode::Angle:
        ShowAngle(*triangle);
        break;
    case MarkTriangleSubMode::AnalysedValue:
        ShowAnalysedValue(*triangle);
        break;
    default:
        break;
    }
}

void MMouseMarkTriangle::ToggleMark(MStlTriangle* triangle, CorvanCore::Part* part)
{
    CorvanCore::UndoableActionScope scope(kToggleKind);
    CorvanCore::OperationFake::LogExtendedInfo(L"Toggle Marking for Triangle: " + CornersText(*triangle) +
                                               L", part: " + part->GetName());
    // Works on the part's marking directly, without the transfer to and from the mesh that the
    // shell mode makes. A second click on the same triangle restores the first state.
    CorvanCore::StlMarking* marking = part->GetMarking();
    if (marking->IsMarked(triangle))
        marking->Unmark(triangle);
    else
        marking->Mark(triangle);
    Changed(kMarksChanged);
}

void MMouseMarkTriangle::InvertTriangle(MStlTriangle* triangle, CorvanCore::Part* part)
{
    CorvanCore::UndoableActionScope scope(kInvertKind);
    auto event = CorvanCore::HistoryUtilities::ScopedOperationEvent::ScopedOperationEventForPart(part, kInvertEvent);
    CorvanCore::OperationFake::LogExtendedInfo(L"Invert Triangle: " + CornersText(*triangle) + L", part: " + part->GetName());
    triangle->Invert(0);
    // The mesh no longer matches the file it came from.
    if (CorvanCore::OriginalFileInfo* original = part->GetOriginalFileInfo())
        original->SetSyncState(true);
    // Closed before the notification, so the history entry is complete when listeners run.
    event.Close();
    Changed(kOrientationChanged);
}

void MMouseMarkTriangle::DeleteTriangle(MStlTriangle* triangle, CorvanCore::Part* part)
{
    // The operation logs, notifies and redraws by itself.
    auto operation = std::make_unique<CorvanCore::OperationDeleteTriangle>();
    // The triangle comes first here, unlike in the surface operation, where the part leads.
    operation->GetParameters() = {triangle, part};
    std::unique_ptr<CorvanCore::IOperation> run(std::move(operation));
    ExecuteOperation(run);
}

// Returns a 24-bit colour without the top byte. `own` tells whether it came from the triangle or
// from the part's material. With neither available the result is 0 and `own` is false.
uint32_t MMouseMarkTriangle::TriangleOrMaterialColour(const MStlTriangle& triangle, CorvanCore::Part& part, bool& own)
{
    const uint32_t word = *triangle.GetColor();
    own = triangle.HasColor();
    // The mask drops the top byte, so a word of 0x40123456 yields 0x123456.
    if (own)
        return word & 0x00FFFFFFu;
    CorvanCore::PartMaterial* material = CorvanCore::GetOrCreatePartMaterial(part);
    if (!material)
        return 0;
    MColor diffuse;
    material->GetColors().GetDiffuse(diffuse.red, diffuse.green, diffuse.blue, diffuse.alpha);
    return CorvanCore::PackColorRounded(diffuse) & 0x00FFFFFFu;
}

void MMouseMarkTriangle::TakeColour(MStlTriangle* triangle, CorvanCore::Part* part)
{
    bool own = false;
    const uint32_t colour = TriangleOrMaterialColour(*triangle, *part, own);
    if (g_colourTaker)
        g_colourTaker->TakePaintColour(colour, own);
    // The pipette stays armed for the next pick.
    if (MMouseManagerBase* mice = GetManager()) {
        // Colour and manager are held in locals by now, so nothing below reads this mode's members
        // once the modes are popped. Mode 0 is the number RegisterMarkingModes gives to this
        // class; its sub-mode has to be set again on the mode that becomes active.
        mice->PopAllModes();
        if (MMOUSE* mode = mice->ActivateMode(0))
            mode->SetSubMode(MarkTriangleSubMode::TakeColour);
    }
    CorvanCore::RedrawAllViews();
}

void MMouseMarkTriangle::MarkColourArea(MStlTriangle* triangle, CorvanCore::Part* part, bool everywhere)
{
    CorvanCore::UndoableActionScope scope(kColourAreaKind);
    const uint32_t word = *triangle->GetColor();
    CString line;
    line.Format(L"Color Area based on triangle: %s with color 0x%0X, part: %s", CornersText(*triangle).c_str(),
                word & 0x00FFFFFFu, part->GetName().c_str());
    CorvanCore::OperationFake::LogExtendedInfo(std::wstring(line.GetString()));
    CorvanCore::StlMarking& marking = *part->GetMarking();
    if (!everywhere) {
        ToggleSameColourRegion(marking, triangle);
    } else {
        // A set top bit makes the word negative as a signed number, which counts as having no
        // colour.
        const bool seedColourless = int32_t(word) < 0;
        MStlBase* mesh = part->GetStl();
        // Connectivity and visibility do not matter here: every triangle of the colour.
        mesh->ForEachTriangle([&](MStlTriangle* t) {
            const uint32_t other = *t->GetColor();
            // Colourless triangles match each other whatever their remaining bits: 0x80000000 and
            // 0x80001234 are one group. Otherwise the full 32-bit words must be equal, not just
            // the 24 bits written to the log.
            if (!(seedColourless && int32_t(other) < 0) && other != word)
                return;
            // Each triangle flips on its own, unlike a shell click, which gives the whole shell
            // one state. With 3 of 10 matching triangles marked, the other 7 are marked
            // afterwards.
            if (marking.IsMarked(t))
                marking.Unmark(t);
            else
                marking.Mark(t);
        });
    }
    Changed(kMarksChanged);
}

// The angle in degrees between the normal and the horizontal plane, for a normal of unit length: z
// = 0 gives 0, z = 0.5 gives 30 and z = -1 gives -90.
float MMouseMarkTriangle::NormalAngle(const MStlTriangle& triangle)
{
    // Rounding can push z slightly past 1, where asin would return NaN; the clamp prevents that.
    const float z = std::fmax(-1.0f, std::fmin(1.0f, triangle.normal[2]));
    return std::asin(z) * 57.295776f;
}

void MMouseMarkTriangle::ShowAngle(const MStlTriangle& triangle)
{
    CString text;
    // The resource text must contain one floating-point placeholder for this value.
    text.Format(LoadResourceText(kAngleText).c_str(), double(NormalAngle(triangle)));
    Inform(text.GetString());
}

void MMouseMarkTriangle::ShowAnalysedValue(const MStlTriangle& triangle)
{
    if (!g_analysis)
        return;
    double fraction = 0;
    if (!g_analysis->FractionAt(triangle, fraction))
        return; // no mask: nothing to show
    // Exact comparison is meant for the two ends of the range: 0 gives -1 and 1 gives 1, while
    // 0.999 still counts as in between.
    const int position = fraction == 0 ? -1 : fraction == 1 ? 1 : 0;
    // Maps the fraction linearly onto the analysed range: 0.25 between 100 and 500 gives 200.
    const double value = fraction * (g_analysis->GetMaximum() - g_analysis->GetMinimum()) + g_analysis->GetMinimum();
    const MUserUnit& unit = MUserUnit::GetInstance();
    const double shown = unit.ConvertFromStlUnitsToUI(int32_t(value));
    // Six consecutive texts, a pair for each position, with the second of a pair used from 1
    // upwards. An in-between value shown as 0.2 takes 34731 and one shown as 2.5 takes 34732; the
    // top of the range takes 34733 or 34734. Keep the resource numbers contiguous and in this
    // order.
    const int text = 34729 + 2 * (position + 1) + (shown >= 1 ? 1 : 0);
    CString line;
    // All six texts must take the number first and the unit name second.
    line.Format(LoadResourceText(text).c_str(), shown, unit.GetName());
    Inform(line.GetString());
}

// Each number has to agree with the GetModeIndex of the class it creates, for instance 2 for the
// shell and 7 for the polyline. TakeColour relies on 0 being the triangle mode.
void RegisterMarkingModes()
{
    RegisterMouseMode(0, [](CWnd* owner) { return std::make_unique<MMouseMarkTriangle>(owner); });
    RegisterMouseMode(2, [](CWnd* owner) { return std::make_unique<MMouseMarkShell>(owner); });
    RegisterMouseMode(3, [](CWnd* owner) { return std::make_unique<MMouseMarkSurface>(owner); });
    RegisterMouseMode(4, [](CWnd* owner) { return std::make_unique<MMouseMarkEdge>(owner); });
    RegisterMouseMode(5, [](CWnd* owner) { return std::make_unique<MMouseMarkPlane>(owner); });
    RegisterMouseMode(1, [](CWnd* owner) { return std::make_unique<MMouseMarkWindow>(owner); });
    RegisterMouseMode(7, [](CWnd* owner) { return std::make_unique<MMouseMarkPolyline>(owner); });
    RegisterMouseMode(8, [](CWnd* owner) { return std::make_unique<MMouseMarkPolygon>(owner); });
}
