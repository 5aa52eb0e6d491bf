/*
 * Gathers the stateless helpers of the handles together with three small stateful pieces: the
 * followers of a moved part, the companion mode and a scoped pen. The helpers look up the
 * application, database and document at each call and cope with their absence. The coordinate
 * system conversions all go through one replaceable source function, held for the whole program.
 * Companion expects Press, Move and Release in that order and clears its state at the release.
 */
#include "ui/mouse/handles/HandleSupport.h"

#include <algorithm>
#include <cmath>

#include "document/DocumentHooks.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/items/CoordinateSystems.h"
#include "model/scene/items/InteractiveSliceStack.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Input.h"
#include "ui/mouse/MouseMode.h"
#include "ui/mouse/selection/SelectMode.h"

namespace HandleSupport {

CorvanCore::IntegerBox PartBox(CorvanCore::Part* part)
{
    CorvanCore::IntegerBox box;
    part->GetBoundingBox(box, false, MMTransformMatrix());
    return box;
}

CorvanCore::IntegerBox UnionBox(const std::vector<CorvanCore::Part*>& parts)
{
    CorvanCore::IntegerBox all;
    for (CorvanCore::Part* part : parts)
        all.Unite(PartBox(part));
    return all;
}

// The box holds a low and high value per axis, x first. Halving truncates toward zero, so an axis
// from -3 to 0 has its middle at -1, not -2.
MMPoint3d<int32_t> Centre(const CorvanCore::IntegerBox& box)
{
    // Summed in 64 bits: boxes near the ends of the integer range must not wrap.
    auto mid = [](int32_t a, int32_t b) { return int32_t((int64_t(a) + b) / 2); };
    return {mid(box.v[0], box.v[1]), mid(box.v[2], box.v[3]), mid(box.v[4], box.v[5])};
}

double ViewExtent(const CorvanCore::ViewPoint& view)
{
    double window[6];
    view.GetViewWindow(window);
    return std::min(window[1] - window[0], window[3] - window[2]);
}

double ViewportMinSize(const CorvanCore::ViewPoint& view)
{
    int32_t viewport[4];
    view.GetViewportRect(viewport);
    return std::min(viewport[2], viewport[3]);
}

// Either source may be missing; the handles then listen to the other alone.
void Listen(MListener& handles)
{
    CorvanCore::Application* app = CorvanCore::Application::Instance();
    if (app && app->GetDatabase() && app->GetDatabase()->GetNotificationProxy())
        app->GetDatabase()->GetNotificationProxy()->AddListener(&handles);
    if (MNotifier* document = CorvanCore::GetDocumentNotifier())
        document->AddListener(&handles);
}

// The listener is muted only for the post and then gets its former state back, so one that was
// already disabled stays disabled.
void PostPlacementsChanged(MListener& handles)
{
    const bool enabled = handles.IsEnabled();
    handles.SetEnabled(false);
    CorvanCore::PostDocumentNotification(9, nullptr);
    handles.SetEnabled(enabled);
}

namespace {
// A local static is built at the first call, so a source can be installed during static
// initialisation of another source file without depending on the order.
CoordinateSystemSource& Systems()
{
    static CoordinateSystemSource source;
    return source;
}
} // namespace

void SetCoordinateSystemSource(CoordinateSystemSource source)
{
    Systems() = std::move(source);
}

bool ActiveCoordinateSystem(MMTransformMatrix& stored)
{
    // An empty source counts as the world system; calling an empty std::function would throw.
    return Systems() && Systems()(stored);
}

bool ToActiveCoordinateSystem(MMPoint3d<double>& vector)
{
    MMTransformMatrix stored;
    if (!ActiveCoordinateSystem(stored))
        return false;
    // The system's record keeps single precision; its rotation acts as stored.
    MMPoint3d<double> turned(0, 0, 0);
    // Only the 3x3 part is applied, so this suits directions and offsets, not positions: the
    // system's origin has no influence. The sum goes into a separate vector because each row needs
    // all three original components.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            turned[row] += double(float(stored.InverseAt(row, col))) * vector[col];
    vector = turned;
    return true;
}

bool ToActiveCoordinateSystemInt(MMPoint3d<int32_t>& vector)
{
    MMPoint3d<double> v(vector.x, vector.y, vector.z);
    if (!ToActiveCoordinateSystem(v))
        return false;
    // Clamped before the cast, since converting a double outside the integer range is undefined.
    // So 2.9 becomes 2, -2.9 becomes -2 and 3e9 becomes 2147483647.
    for (int i = 0; i < 3; ++i)
        vector[i] = int32_t(std::clamp(std::trunc(v[i]), -2147483648.0, 2147483647.0));
    return true;
}

CorvanCore::DataSet* ActiveDataSet()
{
    CorvanCore::Application* app = CorvanCore::Application::Instance();
    return app && app->GetDatabase() ? app->GetDatabase()->GetActiveDataSet() : nullptr;
}

std::vector<CorvanCore::IDataItem*> SliceStacks(CorvanCore::DataSet* set, bool selectedOnly)
{
    std::vector<CorvanCore::IDataItem*> stacks;
    if (!set)
        return stacks;
    for (CorvanCore::IDataItem* item : set->GetItems()) {
        if (!dynamic_cast<CorvanCore::IInteractiveSliceStack*>(item))
            continue;
        auto* selectable = dynamic_cast<CorvanCore::ISelectable*>(item);
        // With selectedOnly, a stack that offers no selection interface counts as not selected.
        if (!selectedOnly || (selectable && selectable->IsSelected()))
            stacks.push_back(item);
    }
    return stacks;
}

void SetSliceStackState(CorvanCore::DataSet* set, int32_t state, bool selectedOnly)
{
    for (CorvanCore::IDataItem* item : SliceStacks(set, selectedOnly)) {
        // Needs no null check: SliceStacks returns only items that passed this same cast.
        auto* stack = dynamic_cast<CorvanCore::IInteractiveSliceStack*>(item);
        if (stack->GetSliceStackKind() == CorvanCore::IInteractiveSliceStack::kShownKind)
            stack->SetInteractiveState(state);
    }
}

MovedPartFollowers::MovedPartFollowers(CorvanCore::DataSet* set) : m_measurements(set)
{
    CorvanCore::Application* app = CorvanCore::Application::Instance();
    CorvanCore::Database* database = app ? app->GetDatabase() : nullptr;
    // Systems are counted once, here; one added to a database that had none is not followed by
    // this object.
    if (database && Corvan::CountCoordinateSystems(database->GetMainDataSet()) > 0)
        m_systemsDatabase = database;
}

void MovedPartFollowers::PartMoved(const CorvanCore::Part* part, const MMTransformMatrix& before,
                                   const MMTransformMatrix& after)
{
    // The measurements come first, so they follow the part even when there are no systems or the
    // earlier placement cannot be inverted.
    m_measurements.FollowPart(part, before, after);
    if (!m_systemsDatabase)
        return;
    if (!m_systems)
        m_systems = Corvan::CoordinateSystemManager::GetOrCreate(m_systemsDatabase);
    if (!m_systems)
        return;
    // The change undoes the old placement and then applies the new one. A part shifted from x = 10
    // to x = 15 gives a shift of 5, which is what an attached system must move by, wherever it
    // lies itself.
    MMTransformMatrix change = before;
    if (!change.Invert())
        return;
    change.PreMultiply(after);
    m_systems->TransformAttachedSystems(part, change);
}

void Companion::Press(UINT flags, POINT p)
{
    if (!m_mode)
        return;
    m_mode->OnLButtonDown(flags, p);
    m_dragging = false;
    m_pressed = true;
    m_press = p;
}

void Companion::Move(UINT flags, POINT p, bool handleDragged)
{
    // Compared with the press and not with the previous move: Windows can send a move without any
    // motion, and that must not turn a click into a drag.
    if (m_mode && m_pressed && !handleDragged && (flags & MK_LBUTTON) && (p.x != m_press.x || p.y != m_press.y)) {
        m_mode->OnMove(flags, p);
        m_dragging = true;
    }
}

void Companion::Release(UINT flags, POINT p, bool handleDragged)
{
    if (!m_mode)
        return;
    constexpr int kClickBand = 8;
    // A drag is finished with the release alone, as the mode had its press already. The small band
    // is dropped before that release, so the mode sees a click when it handles it.
    if (m_dragging) {
        if (auto* select = dynamic_cast<MMouseSelect*>(m_mode))
            select->DropSmallBand(kClickBand);
        m_mode->OnLButtonUp(flags, p);
    } else if (!handleDragged) {
        // A press the companion has not had yet comes with the release, as a click.
        if (!m_pressed)
            m_mode->OnLButtonDown(flags, p);
        m_mode->OnLButtonUp(flags, p);
    }
    m_dragging = m_pressed = false;
}

void Companion::Draw(CorvanCore::IRenderingContext& context)
{
    if (m_mode && m_dragging)
        m_mode->DrawOverlay(&context);
}

POINT Pixel(const MMPoint3d<double>& window)
{
    // Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3, where a plain cast would
    // give 2 and -2.
    return {LONG(std::lround(window.x)), LONG(std::lround(window.y))};
}

void RefreshOverlays()
{
    DocumentHooks::GetCommandHost().RefreshAllViewOverlays();
}

COLORREF Colour(const wchar_t* name, const MColor& fallback)
{
    return ColorToColorref(CorvanCore::GetPreference<MColor>(L"Visualisation/Colors/Other", name, fallback));
}

// The initialisers run in the order the members are declared, so the pen exists before it is
// selected.
PenScope::PenScope(HDC dc, int width, COLORREF colour)
    : m_dc(dc), m_pen(::CreatePen(PS_SOLID, width, colour)), m_previous(::SelectObject(dc, m_pen))
{
}

// The old pen goes back first, because GDI does not delete a pen that is still selected into a
// context.
PenScope::~PenScope()
{
    ::SelectObject(m_dc, m_previous);
    ::DeleteObject(m_pen);
}

HCURSOR LoadCursorOr(int resource, LPCWSTR system)
{
    HCURSOR cursor = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(resource));
    return cursor ? cursor : ::LoadCursorW(nullptr, system);
}

} // namespace HandleSupport
