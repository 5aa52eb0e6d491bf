/*
 * Carries what the measurement drawings share: the two features they refer to, the label text,
 * line widths, arrowheads, grips and XML elements. Arrow and grip geometry is computed once in
 * view pixels, then drawn by a GDI and a Render2D variant that must stay in step. UpdateHotState
 * records the grip under the pointer in m_handle, and AcceptStub later uses it to decide which end
 * a picked feature replaces. Loading takes two steps: ReadAnnotationElement keeps the ids, and
 * RemapStubs turns them into pointers once the objects can be looked up.
 */
#include "measure/drawing/Annotation.h"

#include <cmath>

#include "common/MColor.h"
#include "measure/features/CoordinateSystem.h"
#include "measure/features/MeasurementFeatures.h"
#include "measure/parameters/ParameterSets.h"
#include "platform/win/gdi/Gdi.h"
#include "render/overlay/Render2D.h"
#include "xmlpersist/MSAXWriter.h"

namespace Measure {

uint32_t AnnotationColorref(const MColor& colour)
{
    return ColorToColorref(colour);
}

void AnnotationRenderColour(const MColor& colour, float out[4])
{
    out[0] = colour.red;
    out[1] = colour.green;
    out[2] = colour.blue;
    // A negative alpha is drawn fully opaque; other values pass through unchanged.
    out[3] = colour.alpha < 0.0f ? 1.0f : colour.alpha;
}

// Selects the object at once and keeps the one it displaced, so the selection lasts exactly as
// long as this scope.
ScopedGdiSelection::ScopedGdiSelection(HDC dc, HGDIOBJ object, bool owned)
    : m_dc(dc), m_object(object), m_previous(SelectObject(dc, object)), m_owned(owned)
{
}

ScopedGdiSelection::~ScopedGdiSelection()
{
    // The old object goes back first, because GDI does not delete a pen or brush that is still
    // selected into a device context.
    if (m_previous)
        SelectObject(m_dc, m_previous);
    // Stock objects are passed with owned set to false and so are not deleted here.
    if (m_owned && m_object)
        DeleteObject(m_object);
}

MAnnotation::MAnnotation() = default;

// The ISAXReference base starts fresh instead of being copied; the annotation's own state comes
// through Assign.
MAnnotation::MAnnotation(const MAnnotation& other) : ISAXReference(), ISAXPersist(other)
{
    Assign(other);
}

MAnnotation::~MAnnotation() = default;

IMeasurementStub* MAnnotation::AdoptClone(IMeasurementStub* source)
{
    if (!source)
        return nullptr;
    // m_ownedClones owns the copy, and the returned pointer is valid only while its entry stays
    // there.
    m_ownedClones.emplace_back(source->CloneFeature());
    return m_ownedClones.back().get();
}

void MAnnotation::Assign(const MAnnotation& other, StubCopy stubs)
{
    // Without this test, assigning an annotation to itself in Clone mode would swap its features
    // for clones of themselves.
    if (&other == this)
        return;
    if (stubs == StubCopy::Clone) {
        m_stubFrom = AdoptClone(other.m_stubFrom);
        m_stubTo = AdoptClone(other.m_stubTo);
    } else {
        // Only the pointers are copied here, so the features must outlive this annotation as well,
        // including any clones that the other one owns.
        m_stubFrom = other.m_stubFrom;
        m_stubTo = other.m_stubTo;
    }
    m_extension = other.m_extension;
    m_template = other.GetLabelTemplate();
    m_handle = other.m_handle;
    m_arrowsOutside = other.m_arrowsOutside;
    m_system = other.m_system;
    m_labelName = other.m_labelName;
    // Parameters and font are duplicated, so each annotation has its own; the coordinate system
    // above is shared by pointer.
    m_parameters = other.m_parameters ? other.m_parameters->Clone() : nullptr;
    m_font = other.m_font ? std::make_unique<MFontMillimeters>(*other.m_font) : nullptr;
}

IMeasurementStub* MAnnotation::GetHandleStub() const
{
    // Only handles 0 and 1 stand for a feature; the label grip, the others and kNoHandle give
    // null.
    return m_handle == 0 ? m_stubFrom : m_handle == 1 ? m_stubTo : nullptr;
}

void MAnnotation::SetStubs(IMeasurementStub* from, IMeasurementStub* to)
{
    m_stubFrom = from;
    m_stubTo = to;
}

void MAnnotation::CollectStubs(std::vector<IMeasurementStub*>& out) const
{
    // Empty ends are skipped, so the result may hold fewer than two entries, and an entry's index
    // does not tell which end it is. A feature used at both ends is listed twice.
    if (m_stubFrom)
        out.push_back(m_stubFrom);
    if (m_stubTo)
        out.push_back(m_stubTo);
}

int32_t MAnnotation::SetStubAtHandle(IMeasurementStub* stub)
{
    // A null stub does not clear an end; SetStubs does that. The handle is returned whether or not
    // something was stored, so it is no sign of success.
    if (stub) {
        if (m_handle == 0)
            m_stubFrom = stub;
        else if (m_handle == 1)
            m_stubTo = stub;
    }
    return m_handle;
}

void MAnnotation::SetStubAnywhere(IMeasurementStub* stub)
{
    if (!stub)
        return;
    // Fills the from end before the to end; once both are set, a further stub is ignored.
    if (!m_stubFrom)
        m_stubFrom = stub;
    else if (!m_stubTo)
        m_stubTo = stub;
}

int32_t MAnnotation::AcceptStub(IMeasurementStub* stub)
{
    // With a grip in hand the stub replaces that end, although SetStubAtHandle as written here
    // stores nothing for 4. Without a grip it goes to the first free end, and for handles 2 and 3
    // it is dropped.
    if (m_handle == 0 || m_handle == 1 || m_handle == 4)
        return SetStubAtHandle(stub);
    if (m_handle == kNoHandle) {
        SetStubAnywhere(stub);
        return m_handle;
    }
    return m_handle;
}

MPoint MAnnotation::Express(const MPoint& p, const ICoordinateSystem* target) const
{
    // Without a target the point comes back as stored, in the coordinates of m_system.
    if (!target)
        return p;
    MPoint out;
    target->TransformPoint(out, p, m_system);
    return out;
}

MPoint MAnnotation::ExpressVector(const MPoint& v, const ICoordinateSystem* target) const
{
    if (!target)
        return v;
    MPoint out;
    target->TransformVector(out, v, m_system);
    return out;
}

const MFontMillimeters& MAnnotation::LabelFont() const
{
    // The annotation's own font wins, then the default of its parameters, then that of the shared
    // distance parameters. The reference may point into this object, so do not keep it across
    // Assign, which replaces both font and parameters.
    if (m_font || !m_parameters)
        return m_font ? *m_font : RPParametersMeasurementDistance::Shared().GetDefaultFont();
    return m_parameters->GetDefaultFont();
}

// Here p must be the index of a percent sign. A doubled sign shrinks to one, %l becomes the label
// name, and an unknown letter leaves the text untouched and returns false.
bool MAnnotation::ExpandPlaceholder(std::wstring& text, size_t p) const
{
    if (p + 1 >= text.size())
        return false;
    const wchar_t letter = text[p + 1];
    if (letter == L'%') {
        text.erase(p + 1, 1);
        return true;
    }
    if (letter == L'l') {
        text.replace(p, 2, m_labelName);
        return true;
    }
    return false;
}

std::wstring MAnnotation::BuildLabelText() const
{
    std::wstring text = GetLabelTemplate();
    size_t p = text.find(L'%');
    while (p != std::wstring::npos && p + 1 < text.size()) {
        ExpandPlaceholder(text, p);
        // Searching from p + 1 steps over a percent sign that was just produced: "%%l" shrinks to
        // "%l", and the scan goes on at the l, so it stays literal. A lone sign at the very end
        // also stays.
        p = text.find(L'%', p + 1);
    }
    return text;
}

double MAnnotation::GetPixelSize(const RPCoordinateSystem* view, const RPCoordinateSystem* target, bool always) const
{
    const double f = m_parameters ? m_parameters->GetUnitFactor() : 1.0;
    const bool scaled = m_parameters && m_parameters->IsTextScaledWithView();
    // Without a view, or for text that does not follow the zoom, the size is fixed by the unit
    // factor: 4 gives 0.25. A factor of 0 gives 1 rather than a division by zero. Setting always
    // skips the zoom test but still needs a view.
    if (!view || (!scaled && !always))
        return f != 0.0 ? 1.0 / f : 1.0;
    const ICoordinateSystem* system = target ? target : m_system;
    if (!system)
        return 1.0;
    MPoint v;
    // A view vector 1000 long is expressed in the target system and its length divided by 1000. If
    // it comes out 250 long there, one pixel covers 0.25 units.
    system->TransformVector(v, MPoint(1000, 0, 0), view);
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) / 1000.0;
}

int32_t MAnnotation::WidthToPixels(double width, const RPCoordinateSystem* view) const
{
    const ICoordinateSystem* override = m_parameters ? m_parameters->GetCoordinateSystemOverride() : nullptr;
    // An override that is not an RPCoordinateSystem casts to null, and GetPixelSize then falls
    // back to m_system.
    const auto* system = override ? dynamic_cast<const RPCoordinateSystem*>(override) : m_system;
    const double pixel = GetPixelSize(view, system, true);
    // Fractions are cut off: a width of 0.5 at 0.2 per pixel is 2.5 and gives 2. A pixel size of 0
    // gives 0 instead of dividing.
    const double px = pixel > 0.0 ? std::trunc(width / pixel) : 0.0;
    if (m_parameters) {
        const auto low = m_parameters->GetMinPixelWidth();
        const auto high = m_parameters->GetMaxPixelWidth();
        // The lower limit is tested first, so it also lifts a width of 0.
        if (low && px < double(*low))
            return int32_t(*low);
        if (high && px > double(*high))
            return int32_t(*high);
    }
    // A width beyond any screen is kept to one that still fits an int.
    return int32_t(std::fmin(std::fmax(px, -1e6), 1e6));
}

int32_t MAnnotation::LineWidthPixels(float width, const RPCoordinateSystem* view) const
{
    if (m_parameters && m_parameters->AreWidthsInModelUnits())
        return WidthToPixels(width, view);
    // Here the width already counts pixels. Negative ones become 0, which GDI draws as a line one
    // pixel wide.
    return int32_t(std::fmin(std::fmax(std::trunc(double(width)), 0.0), 1e6));
}

// ---- arrowheads

void MAnnotation::DrawArrowFromDC(HDC dc, const MPoint& p, const MPoint& h, const MPoint& l, const RPCoordinateSystem& view)
{
    DrawArrowDC(dc, p, h, l, true, view);
}

void MAnnotation::DrawArrowToDC(HDC dc, const MPoint& p, const MPoint& h, const MPoint& l, const RPCoordinateSystem& view)
{
    DrawArrowDC(dc, p, h, l, false, view);
}

void MAnnotation::DrawArrowFrom2D(IVRender2D& r, const MPoint& p, const MPoint& h, const MPoint& l,
                                  const RPCoordinateSystem& view)
{
    DrawArrow2D(r, p, h, l, true, view);
}

void MAnnotation::DrawArrowTo2D(IVRender2D& r, const MPoint& p, const MPoint& h, const MPoint& l,
                                const RPCoordinateSystem& view)
{
    DrawArrow2D(r, p, h, l, false, view);
}

namespace {

// The three corners of an arrowhead; with arrows outside, the tail's far end too.
struct AnnotationArrowShape {
    // Index 1 is the tip and 0 and 2 are the barbs; the drawing code relies on this order. The
    // tail end is set only when tail is true.
    POINT corners[3];
    bool tail = false;
    POINT tailEnd{};
};

LONG AnnotationPixel(double v)
{
    // Clamped before the cast, since converting a double that LONG cannot hold is undefined in
    // C++.
    return LONG(std::fmin(std::fmax(std::trunc(v), -1e9), 1e9));
}

POINT AnnotationPoint(const MPoint& p)
{
    return POINT{AnnotationPixel(p.x), AnnotationPixel(p.y)};
}

// p is the tip, h half the head's width and l its length; first says which end the arrow is for.
// With p (0,0), h (0,3) and l (10,0), the first arrow has its barbs at (-10,3) and (-10,-3). With
// outside set they move to (10,3) and (10,-3), and the tail runs to (20,0).
AnnotationArrowShape AnnotationArrow(const MPoint& p, const MPoint& h, MPoint l, bool first, bool outside)
{
    AnnotationArrowShape shape;
    if (outside) {
        shape.tail = true;
        // The tail needs l in its original direction, so it must be computed before l is negated
        // to turn the head round.
        shape.tailEnd = AnnotationPoint(first ? p + l * 2.0 : p - l * 2.0);
        l = -l;
    }
    const MPoint c0 = first ? p + h - l : p + h + l;
    const MPoint c2 = first ? p - h - l : p - h + l;
    shape.corners[0] = AnnotationPoint(c0);
    shape.corners[1] = AnnotationPoint(p);
    shape.corners[2] = AnnotationPoint(c2);
    return shape;
}

} // namespace

void MAnnotation::DrawArrowDC(HDC dc, const MPoint& p, const MPoint& h, const MPoint& l, bool first,
                              const RPCoordinateSystem& view)
{
    if (!m_parameters)
        return;
    const AnnotationArrowShape shape = AnnotationArrow(p, h, l, first, m_arrowsOutside);
    // This pen stays selected until the function returns, so the tail and the arrowhead drawn by
    // DrawArrowheadDC both use it.
    ScopedGdiSelection pen(dc, CreatePen(PS_SOLID, LineWidthPixels(m_parameters->GetLineWidth(), &view),
                                         AnnotationColorref(m_parameters->GetLineColour())));
    if (shape.tail) {
        MoveToEx(dc, shape.corners[1].x, shape.corners[1].y, nullptr);
        LineTo(dc, shape.tailEnd.x, shape.tailEnd.y);
    }
    DrawArrowheadDC(dc, shape.corners, view);
}

void MAnnotation::DrawArrowheadDC(HDC dc, const POINT corners[3], const RPCoordinateSystem&)
{
    if (!m_parameters)
        return;
    switch (m_parameters->GetArrowStyle()) {
    case 0:
        MoveToEx(dc, corners[0].x, corners[0].y, nullptr);
        LineTo(dc, corners[1].x, corners[1].y);
        LineTo(dc, corners[2].x, corners[2].y);
        break;
    case 1: {
        // Polygon fills with the selected brush and outlines with the pen, so both take the line
        // colour for a solid head.
        ScopedGdiSelection brush(dc, CreateSolidBrush(AnnotationColorref(m_parameters->GetLineColour())));
        Polygon(dc, corners, 3);
        break;
    }
    case 2: {
        // An empty brush is needed here because Polygon would otherwise fill the outline with
        // whatever brush is selected.
        ScopedGdiSelection brush(dc, GetStockObject(NULL_BRUSH), false);
        Polygon(dc, corners, 3);
        break;
    }
    default:
        break;
    }
}

void MAnnotation::DrawArrow2D(IVRender2D& r, const MPoint& p, const MPoint& h, const MPoint& l, bool first,
                              const RPCoordinateSystem& view)
{
    if (!m_parameters)
        return;
    const AnnotationArrowShape shape = AnnotationArrow(p, h, l, first, m_arrowsOutside);
    float colour[4];
    AnnotationRenderColour(m_parameters->GetLineColour(), colour);
    // These pen settings are what DrawArrowhead2D draws with, and they remain on the renderer
    // after the return.
    r.SetPenColor(colour[0], colour[1], colour[2], colour[3]);
    r.SetPenWidth(LineWidthPixels(m_parameters->GetLineWidth(), &view));
    r.EnablePen(true);
    if (shape.tail)
        r.Line(shape.corners[1].x, shape.corners[1].y, shape.tailEnd.x, shape.tailEnd.y);
    DrawArrowhead2D(r, shape.corners, view);
}

void MAnnotation::DrawArrowhead2D(IVRender2D& r, const POINT corners[3], const RPCoordinateSystem&)
{
    if (!m_parameters)
        return;
    switch (m_parameters->GetArrowStyle()) {
    case 0: {
        r.Line(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
        r.Line(corners[1].x, corners[1].y, corners[2].x, corners[2].y);
        break;
    }
    case 1: {
        // A filled head changes the brush, so the attributes are saved and put back, keeping the
        // fill out of later drawing.
        const IVRender2D::DrawAttributes kept = r.GetAttributes();
        float colour[4];
        AnnotationRenderColour(m_parameters->GetLineColour(), colour);
        r.SetBrushColor(colour[0], colour[1], colour[2], colour[3]);
        r.EnableBrush(true);
        r.Triangle(corners[0], corners[1], corners[2]);
        r.GetAttributes() = kept;
        break;
    }
    case 2:
        r.Polyline(corners, 3);
        break;
    default:
        break;
    }
}

// ---- grips

bool MAnnotation::GetHandlePosition(int32_t index, MPoint& out, const ICoordinateSystem* system) const
{
    // Handles 3 and 4 have no position here, so the loops over all five skip them. The label grip
    // may also report that it has none.
    switch (index) {
    case 0:
        out = GetPointFrom(system);
        return true;
    case 1:
        out = GetPointTo(system);
        return true;
    case 2:
        return GetLabelHandlePosition(out, system);
    default:
        return false;
    }
}

namespace {
// Painting order: where grips overlap, a later one covers an earlier one. Hit testing runs from 0
// to 4 instead.
constexpr int32_t kAnnotationHandleOrder[5] = {0, 1, 3, 2, 4};

RECT AnnotationHandleBox(int32_t handle, const MPoint& at, int32_t r)
{
    const LONG x = AnnotationPixel(at.x), y = AnnotationPixel(at.y);
    // Boxes other than that of handle 0 are one pixel larger to the right and below. At (100,50)
    // with radius 4, handle 0 spans 96 to 104 across and the others 96 to 105.
    const LONG extra = handle == 0 ? 0 : 1;
    return RECT{x - r, y - r, x + r + extra, y + r + extra};
}
} // namespace

std::vector<RECT> MAnnotation::GripBoxes(const RPCoordinateSystem& view) const
{
    std::vector<RECT> boxes;
    // Reads m_parameters without a test, so callers must have checked it, as both DrawHandles
    // functions do.
    const int32_t r = m_parameters->GetHandleRadius();
    for (const int32_t handle : kAnnotationHandleOrder) {
        MPoint at;
        if (GetHandlePosition(handle, at, &view))
            boxes.push_back(AnnotationHandleBox(handle, at, r));
    }
    std::vector<MPoint> extra;
    CollectExtraGrips(extra, view);
    // Extra grips take the smaller box of handle 0 and come last, over the numbered ones.
    for (const MPoint& at : extra)
        boxes.push_back(AnnotationHandleBox(0, at, r));
    return boxes;
}

void MAnnotation::DrawHandlesDC(HDC dc, const RPCoordinateSystem& view)
{
    if (!m_parameters)
        return;
    const COLORREF colour = AnnotationColorref(m_parameters->GetHandleColour());
    ScopedGdiSelection pen(dc, CreatePen(PS_SOLID, 1, colour));
    ScopedGdiSelection brush(dc, CreateSolidBrush(colour));
    for (const RECT& box : GripBoxes(view))
        Ellipse(dc, box.left, box.top, box.right, box.bottom);
}

void MAnnotation::DrawHandles2D(IVRender2D& r, const RPCoordinateSystem& view)
{
    if (!m_parameters)
        return;
    const IVRender2D::DrawAttributes kept = r.GetAttributes();
    float colour[4];
    AnnotationRenderColour(m_parameters->GetHandleColour(), colour);
    r.SetPenColor(colour[0], colour[1], colour[2], colour[3]);
    r.SetBrushColor(colour[0], colour[1], colour[2], colour[3]);
    r.SetPenWidth(1);
    r.EnablePen(true);
    r.EnableBrush(true);
    for (const RECT& box : GripBoxes(view))
        r.Ellipse(box.left, box.top, box.right, box.bottom);
    r.GetAttributes() = kept;
}

// On a hit, position holds the centre of the grip found. On a miss it may hold that of the last
// grip tried, so look at m_handle first. Extra grips are not tested.
void MAnnotation::UpdateHotState(MPoint& position, const MPoint& point, const RPCoordinateSystem& view)
{
    m_handle = kNoHandle;
    const double radius = m_parameters ? m_parameters->GetHandleRadius() : 0;
    for (int32_t handle = 0; handle < 5; ++handle) {
        // The lowest handle wins where grips overlap, and stopping here keeps position from being
        // overwritten by the next one.
        if (m_handle != kNoHandle)
            break;
        if (!GetHandlePosition(handle, position, &view))
            continue;
        // Distance is measured in the view plane only; depth is ignored. Without parameters the
        // radius is 0, and only an exact hit counts.
        const double dx = position.x - point.x, dy = position.y - point.y;
        if (std::sqrt(dx * dx + dy * dy) <= radius)
            m_handle = handle;
    }
}

// ---- persistence

bool MAnnotation::WriteAnnotationElements(MSAXWriter& writer) const
{
    writer.WriteReference(L"StubFrom", dynamic_cast<const ISAXReference*>(m_stubFrom));
    writer.WriteReference(L"StubTo", dynamic_cast<const ISAXReference*>(m_stubTo));
    writer.WriteValue(L"AnnotationParseText", GetLabelTemplate());
    writer.WriteValue(L"ArrowPosition", std::wstring(m_arrowsOutside ? L"Outside" : L"Inside"));
    return true;
}

bool MAnnotation::ReadAnnotationElement(const std::wstring& name, MSAXReader& reader)
{
    if (name == L"StubFrom" || name == L"StubTo") {
        std::wstring text;
        // False means that the element was unknown or its value unusable; the stored state is then
        // unchanged.
        if (!reader.ReadValue(text) || text.empty())
            return false;
        unsigned int id = 0;
        // std::stoul throws on text that is no number or is out of range, and either case is
        // turned into a plain false.
        try {
            id = unsigned(std::stoul(text));
        } catch (...) {
            return false;
        }
        (name == L"StubFrom" ? m_readFrom : m_readTo) = id;
        // The feature may not have been read yet, so only its id is kept and this annotation is
        // registered for the later lookup.
        reader.AddToReferenceResolver(this);
        return true;
    }
    if (name == L"AnnotationParseText") {
        std::wstring text;
        if (!reader.ReadValue(text))
            return false;
        SetLabelTemplate(text);
        return true;
    }
    if (name == L"ArrowPosition") {
        std::wstring text;
        if (!reader.ReadValue(text))
            return false;
        // Only these two spellings are accepted; with other text the arrow position stays as it
        // was.
        if (text == L"Inside" || text == L"Outside") {
            m_arrowsOutside = text == L"Outside";
            return true;
        }
        return false;
    }
    return false;
}

void MAnnotation::RemapStubs(const HvnSAX::ReaderReferenceTable& table)
{
    auto resolve = [&table](unsigned int id) -> IMeasurementStub* {
        // An unknown id and an object that is no measurement feature both resolve to null, which
        // leaves that end empty.
        const auto found = table.objects.find(id);
        return found == table.objects.end() ? nullptr : dynamic_cast<IMeasurementStub*>(found->second);
    };
    // An id of 0 means that none was read, and the present pointer is kept.
    if (m_readFrom)
        m_stubFrom = resolve(m_readFrom);
    if (m_readTo)
        m_stubTo = resolve(m_readTo);
    // Clearing the ids means a second call leaves the resolved pointers alone.
    m_readFrom = m_readTo = 0;
}

} // namespace Measure
