#pragma once
// What the rotation and translation handles share: the boxes and centres they are placed
// by, from the parts' cached boxes (so a hover step costs the same for a part of any size),
// the notice of a finished drag, the active user coordinate system, the slice stacks they
// move, what follows a moved part, the companion mode beside them, and
// their pens, colours and cursors.
#include <functional>
#include <vector>

#include "common/MColor.h"
#include "kernel/geometry/MMPoint.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "measure/Measurements.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/items/ItemInterfaces.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/window/Input.h"

class MMOUSE;
namespace CorvanCore {
class DataSet;
class Database;
class IRenderingContext;
class IDataItem;
class Part;
class ViewPoint;
} // namespace CorvanCore
namespace Corvan {
class CoordinateSystemManager;
}

namespace HandleSupport {

// The part's box in scene coordinates.
CorvanCore::IntegerBox PartBox(CorvanCore::Part* part);
// The union of the parts' boxes; empty without parts.
CorvanCore::IntegerBox UnionBox(const std::vector<CorvanCore::Part*>& parts);
// Integer midpoints, as the parts' rotation points and the handles' reference are.
MMPoint3d<int32_t> Centre(const CorvanCore::IntegerBox& box);
// The smaller extent of the view's visible world window, and of its viewport in pixels:
// what the handles and rings are sized by.
double ViewExtent(const CorvanCore::ViewPoint& view);
double ViewportMinSize(const CorvanCore::ViewPoint& view);
// The handles hear the database's notification proxy and the document.
void Listen(MListener& handles);
// Tells the document the placements changed (code 9), the handles not hearing it themselves.
void PostPlacementsChanged(MListener& handles);
// The stored transform of the active user coordinate system; false while the world system
// is active. The fitting layer installs it; without it the world system is always active.
using CoordinateSystemSource = std::function<bool(MMTransformMatrix&)>;
void SetCoordinateSystemSource(CoordinateSystemSource source);
bool ActiveCoordinateSystem(MMTransformMatrix& stored);
// The vector turned by the rotation of the active system's inverse; false (unchanged) with
// the world system active. The integer form truncates.
bool ToActiveCoordinateSystem(MMPoint3d<double>& vector);
bool ToActiveCoordinateSystemInt(MMPoint3d<int32_t>& vector);

// The application's active data set; null without one.
CorvanCore::DataSet* ActiveDataSet();
// The selected imported slice stacks (all of them with `selectedOnly` false) in the data set.
std::vector<CorvanCore::IDataItem*> SliceStacks(CorvanCore::DataSet* set, bool selectedOnly);
// Sets the display state of those of them that are of the kind the handles show.
void SetSliceStackState(CorvanCore::DataSet* set, int32_t state, bool selectedOnly);

// What follows a moved part, taken as a move begins so that no step walks the data sets
// again: the measurements of the part's data set on it and the user coordinate systems
// attached to it. Every tool that moves parts step by step tells it each step.
class MovedPartFollowers {
public:
    explicit MovedPartFollowers(CorvanCore::DataSet* set);
    // The part went from `before` to `after`: what follows it takes that change.
    void PartMoved(const CorvanCore::Part* part, const MMTransformMatrix& before, const MMTransformMatrix& after);

private:
    Measure::MeasurementCache m_measurements;
    // Null while the database holds no user system: no manager is made for nothing to
    // move. The manager is found (or made) by the first step, within its undo action.
    CorvanCore::Database* m_systemsDatabase = nullptr;
    Corvan::CoordinateSystemManager* m_systems = nullptr;
};

// The mode beside the handles (the selection, say): it gets the presses the handles let
// through, the drags that start there and the clicks beside the handles.
class Companion {
public:
    void Set(MMOUSE* mode) { m_mode = mode; }
    MMOUSE* Get() const { return m_mode; }
    bool IsDragging() const { return m_dragging; }
    void Press(UINT flags, POINT p);
    // While the left button is down away from the press and no handle is dragged.
    void Move(UINT flags, POINT p, bool handleDragged);
    // Ends its drag (a selection band under 8 pixels both ways counts as a click), or,
    // with no handle dragged, makes the press a click.
    void Release(UINT flags, POINT p, bool handleDragged);
    // Its overlay while it drags.
    void Draw(CorvanCore::IRenderingContext& context);

private:
    MMOUSE* m_mode = nullptr;
    bool m_dragging = false;
    bool m_pressed = false;
    POINT m_press{};
};

// A window point rounded to the nearest pixel.
POINT Pixel(const MMPoint3d<double>& window);

// The overlays of all views drawn again, the handles following the pointer.
void RefreshOverlays();

// A handle colour of the "Other" colour chapter as a GDI colour.
COLORREF Colour(const wchar_t* name, const MColor& fallback);
// A solid pen selected into the context for its lifetime; the previous pen comes back.
class PenScope {
public:
    PenScope(HDC dc, int width, COLORREF colour);
    ~PenScope();
    PenScope(const PenScope&) = delete;
    PenScope& operator=(const PenScope&) = delete;

private:
    HDC m_dc;
    HPEN m_pen;
    HGDIOBJ m_previous;
};
// The program's cursor resource, or the system cursor where the program has none.
HCURSOR LoadCursorOr(int resource, LPCWSTR system);

} // namespace HandleSupport
