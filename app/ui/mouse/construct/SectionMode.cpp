/*
 * Lets the user define a section plane or a coordinate system by picking a line, a plane, a
 * triangle or three points. Moves pick and highlight what lies under the pointer; releasing the
 * button repeats the pick and turns it into an origin and a normal. m_step counts the points
 * taken, and the value 3 means that a definition is complete, whichever way it was reached. A
 * complete definition is posted to the listeners and the mode is then left, except for triangles,
 * which are posted one by one while the mode stays.
 */
#include "ui/mouse/construct/SectionMode.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "kernel/geometry/VectorMath.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/database/SectionData.h"
#include "model/scene/parts/Part.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "ui/mouse/ItemProviders.h"
#include "ui/mouse/TrianglePicker.h"
#include "ui/mouse/construct/ConstructOverlay.h"
#include "ui/mouse/construct/ConstructServices.h"

namespace {

constexpr int kThreePointCursor = 200;
constexpr int kFirstPointCursor = 201;
constexpr int kSecondPointCursor = 202;
constexpr int kLineCursor = 567;
constexpr int kPlaneCursor = 194;
constexpr int kPointsCoincide = 36272;

// A preference that has not been stored counts as on.
bool ImmediateSnapping(const wchar_t* name)
{
    return CorvanCore::GetPreference<bool>(L"Snapping", name, true);
}

// Vectors too short to divide are left as they are: a degenerate definition keeps its zero
// normal rather than becoming NaN.
MMPoint3d<double> Normalised(MMPoint3d<double> v)
{
    NormalizeVector(v);
    return v;
}

} // namespace

MMouseSection::MMouseSection(CWnd* owner) : MMousePick(owner, kLineCursor), m_cursorId(kLineCursor)
{
    SetTrackOnlyWhileDown(false);
}

MMouseSection::~MMouseSection() = default;

void MMouseSection::SetCursorId(int id)
{
    m_cursorId = id;
}

// The two point-based sub-modes share the default case; their cursor then changes with each point
// in TakePoint.
void MMouseSection::ShowCursorOfSubMode()
{
    switch (GetSubMode()) {
    case SectionSubMode::Line:
        SetCursorId(kLineCursor);
        break;
    case SectionSubMode::Plane:
    case SectionSubMode::Triangle:
        SetCursorId(kPlaneCursor);
        break;
    default:
        SetCursorId(kThreePointCursor);
        break;
    }
}

void MMouseSection::UpdateCursor(UINT, const POINT*)
{
    ConstructOverlay::ShowCursor(m_cursorId);
}

void MMouseSection::OnActivate(bool active)
{
    // Switched first, because the test below relies on the new state.
    SetEnabled(active);
    // Delivery is off by now: the listeners lose the definition without hearing a reset.
    if (!active && IsSuspendedByTool())
        NotifySectionChanged();
}

// The section data is looked up, and created if needed, only for a taken definition. It stays null
// for a reset or when there is no view or data set, so listeners must expect null.
void MMouseSection::Post(int32_t code)
{
    CorvanCore::SectionData* sections = nullptr;
    if (code == DEFINITION_TAKEN)
        if (CorvanCore::DataSetView* view = GetOwnerView())
            if (CorvanCore::DataSet* set = view->GetDataSet())
                sections = CorvanCore::GetOrCreateSectionData(*set);
    // Lives on the stack for the length of the call, so a listener must not keep its address.
    Notification notification(sections, code, this);
    Notify(&notification);
}

// m_attached mirrors the listeners added through this class, each once and without null, so that
// NotifySectionChanged can detach them all later.
void MMouseSection::AddListener(MListener* listener)
{
    MNotifier::AddListener(listener);
    if (listener && std::find(m_attached.begin(), m_attached.end(), listener) == m_attached.end())
        m_attached.push_back(listener);
}

void MMouseSection::RemoveListener(MListener* listener)
{
    std::erase(m_attached, listener);
    MNotifier::RemoveListener(listener);
}

// Listeners hear the reset first and are detached afterwards; the other way round they would miss
// it.
void MMouseSection::NotifySectionChanged()
{
    m_step = 0;
    ShowCursorOfSubMode();
    Post(DEFINITION_RESET);
    // A listener destroyed meanwhile has left the notifier already: only those still
    // attached are removed.
    for (MListener* listener : std::exchange(m_attached, {}))
        if (HasListener(listener))
            MNotifier::RemoveListener(listener);
}

// Abandons the points taken so far but posts nothing and keeps the listeners, so picking can start
// again from the first point.
void MMouseSection::OnCancel()
{
    m_step = 0;
    ShowCursorOfSubMode();
    UpdateCursor(0, nullptr);
}

// Triangles are picked with a provider limited to parts, the other sub-modes with the base class's
// own picker. The provider's type tells which kind the present picker is, so a change of sub-mode
// is noticed at the next pick.
MStlPickRPWrapper* MMouseSection::_GetPicker()
{
    using PartsOnly = ProviderByType<CorvanCore::Part>;
    MStlPickRPWrapper* existing = ExistingPicker();
    const bool partsOnly = existing && dynamic_cast<PartsOnly*>(existing->GetProvider()) != nullptr;
    if (GetSubMode() != SectionSubMode::Triangle) {
        // Dropped so that the base class does not go on with a picker limited to parts.
        if (partsOnly)
            AdoptPicker(nullptr);
        return MMousePick::_GetPicker();
    }
    CorvanCore::DataSetView* view = GetOwnerView();
    CorvanCore::DataSet* set = view ? view->GetDataSet() : nullptr;
    if (!set)
        return existing;
    // Reused only for the same data set; after a change of data set the provider is built anew.
    if (partsOnly && existing->GetDataSet() == set) {
        return existing;
    }
    auto* parts = new PartsOnly(set);
    parts->Refresh();
    if (existing) {
        // The picker object is kept and only its data set and provider are exchanged.
        existing->Retarget(set, parts);
        return existing;
    }
    AdoptPicker(std::make_unique<MStlPickRPWrapper>(set, parts));
    return ExistingPicker();
}

int32_t MMouseSection::PickUnderPointer(UINT flags, POINT point)
{
    const int subMode = GetSubMode();
    const bool held = (flags & MK_LBUTTON) != 0;
    const bool points = subMode == SectionSubMode::ThreePoints || subMode == SectionSubMode::CoordinateSystem;
    const bool planes = subMode == SectionSubMode::Plane || subMode == SectionSubMode::Triangle;
    // A held button overrides the snapping preferences, which only govern hovering. With the
    // preference off, nothing is picked and the highlight flags stay as they are.
    if (!held) {
        if (points && !ImmediateSnapping(L"points_immediate_snapping"))
            return 0;
        if (subMode == SectionSubMode::Line && !ImmediateSnapping(L"lines_immediate_snapping"))
            return 0;
        if (planes && !ImmediateSnapping(L"cylinder_immediate_snapping"))
            return 0;
    }
    int32_t result = 0;
    if (subMode == SectionSubMode::Line) {
        MMLine line;
        result = PickLine(line, point);
        // A new pick stores the geometry and shows it, a miss hides it, and an unchanged pick
        // leaves both alone. The plane and point branches below follow the same scheme.
        if (result == PICK_NEW) {
            SetLine(line);
            SetModeState(GetModeState() | DRAW_LINE);
        } else if (result == PICK_NOTHING) {
            SetModeState(GetModeState() & ~DRAW_LINE);
        }
    } else if (planes) {
        MMPlane plane;
        float corners[12];
        result = PickPlane(plane, corners, point, nullptr);
        if (result == PICK_NEW) {
            SetPlane(plane, corners);
            SetModeState(GetModeState() | DRAW_PLANE_TRIANGLE);
        } else if (result == PICK_NOTHING) {
            SetModeState(GetModeState() & ~DRAW_PLANE_TRIANGLE);
        }
    } else if (points) {
        MMPoint3d<double> picked;
        PickDetails details;
        result = PickPoint(picked, point, &details);
        if (result == PICK_NEW) {
            SetPoint(picked);
            SetModeState(GetModeState() | DRAW_POINT);
        } else if (result == PICK_NOTHING) {
            SetModeState(GetModeState() & ~DRAW_POINT);
        }
    }
    return result;
}

void MMouseSection::OnMove(UINT flags, POINT point)
{
    const int32_t result = PickUnderPointer(flags, point);
    // An unchanged pick falls through both branches, which saves a redraw on each small move.
    if (result == PICK_NEW) {
        InvalidateOwnerView();
    } else if (result == PICK_NOTHING) {
        SetModeState(0);
        ConstructOverlay::RedrawOverlayNow(*this);
        ResetPicks();
    }
}

void MMouseSection::TakePoint(const MMPoint3d<double>& point)
{
    const auto refuse = [this] { ConstructOverlay::Inform(*this, kPointsCoincide); };
    switch (m_step) {
    case 0:
        m_first = point;
        SetCursorId(kFirstPointCursor);
        m_step = 1;
        break;
    case 1:
        // A refused point leaves m_step unchanged, so the next click tries the same step again.
        if (point == m_first) {
            refuse();
            return;
        }
        m_second = point;
        SetCursorId(kSecondPointCursor);
        m_step = 2;
        break;
    case 2:
        if (point == m_first || point == m_second) {
            refuse();
            return;
        }
        // Tells OnLButtonUp to post the definition and leave the mode.
        m_step = 3;
        if (GetSubMode() == SectionSubMode::CoordinateSystem) {
            // The service is optional. This sub-mode leaves m_origin and m_normal untouched.
            if (const auto& define = ConstructServices::GetServices().defineUserCoordinateSystem)
                define(m_first, m_second, point);
        } else {
            m_origin = m_first;
            // Points (0,0,0), (1,0,0) and (0,1,0) give the differences (-1,0,0) and (0,-1,0) and
            // the normal (0,0,1). Taking the points in the opposite sense reverses it; three
            // points on one line give a zero normal.
            m_normal = Normalised(Cross(m_first - m_second, m_first - point));
        }
        break;
    default:
        break;
    }
}

void MMouseSection::OnLButtonUp(UINT flags, POINT point)
{
    // Picks what lies under the pointer even without immediate snapping.
    OnMove(flags | MK_LBUTTON, point);
    switch (GetSubMode()) {
    case SectionSubMode::Line: {
        MMLine line;
        if (GetLine(line)) {
            m_origin = line.A;
            // The plane stands at right angles to the line through its point A, with the normal
            // pointing from B to A: A (0,0,10) and B (0,0,0) give (0,0,1).
            m_normal = Normalised(line.A - line.B);
            m_step = 3;
        }
        break;
    }
    case SectionSubMode::Plane: {
        MMPlane plane;
        if (GetPlane(plane)) {
            m_normal = Normalised(plane.normal);
            m_origin = plane.point;
            m_step = 3;
        }
        break;
    }
    case SectionSubMode::Triangle: {
        MMPoint3d<double> triangle[3];
        const int32_t result = PickTriangle(triangle, point);
        // An unchanged pick counts as well, so clicking the same triangle again posts it again.
        if (result == PICK_NEW || result == PICK_SAME) {
            SetTriangle(triangle);
            // The mode stays: the listener takes one triangle after the other.
            Post(DEFINITION_TAKEN);
        }
        break;
    }
    case SectionSubMode::ThreePoints:
    case SectionSubMode::CoordinateSystem: {
        MMPoint3d<double> picked;
        // One point is taken per click, and only the third brings m_step to 3.
        if (GetPoint(picked))
            TakePoint(picked);
        break;
    }
    default:
        break;
    }
    // Reached after every sub-mode, but the triangle case never sets m_step and so does not leave.
    // The definition is posted before leaving, while the origin and normal just set are in place.
    if (m_step == 3) {
        Post(DEFINITION_TAKEN);
        Leave();
    }
}
