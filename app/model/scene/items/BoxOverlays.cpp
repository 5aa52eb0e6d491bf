/*
 * Draws the edges of a box over the scene with GDI, either as whole lines with optional size
 * labels or as short marks at the corners. Both box drawers first project the eight corners to the
 * screen, which also picks the hidden corner and the half of the edge table to walk; the edge
 * drawing relies on that choice for its pens. In a corner's index, 4 stands for the x side, 2 for
 * y and 1 for z, and callers that bring their own corners must keep that order.
 */
#include "model/scene/items/BoxOverlays.h"

#include <cmath>
#include <cstdio>

#include "kernel/polygon2d/ContourLayer.h"
#include "common/MInternalUnits.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/items/ItemInterfaces.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/mfc/AfxGdi.h"

namespace CorvanCore {

namespace {

// A corner, then its neighbours along x, y and z. Entries 0-3 and entries 4-7 each list
// every edge of the box once.
constexpr int kCornerTable[8][4] = {{0, 4, 2, 1}, {3, 7, 1, 2}, {5, 1, 7, 4}, {6, 2, 4, 7},
                                    {1, 5, 3, 0}, {2, 6, 0, 3}, {4, 0, 6, 5}, {7, 3, 5, 6}};

struct Projected {
    POINT screen[8];
    int hidden = 0;
    int half = 0; // first entry of the table half in use
};

bool Project(IRenderingContext* context, const double corners[8][3], Projected& out)
{
    if (!context || !context->GetDC() || !context->GetViewPoint())
        return false;
    MMTransformMatrix view;
    context->GetViewPoint()->GetViewMatrix(view);
    double nearest = 0;
    for (int k = 0; k < 8; ++k) {
        MMPoint3d<double> s;
        view.Transform(s, MMPoint3d<double>(corners[k][0], corners[k][1], corners[k][2]), false);
        out.screen[k] = POINT{TruncateContourCoordinate(s.x), TruncateContourCoordinate(s.y)}; // behind the camera too
        // The strict comparison keeps the lowest index on a tie: if corners 0, 2, 4 and 6 share
        // the smallest z, 0 is taken.
        if (k == 0 || s.z < nearest) {
            nearest = s.z;
            out.hidden = k;
        }
    }
    const int h = out.hidden;
    // Every edge joins a corner with an even number of set bits to one with an odd number. Corners
    // 0, 3, 5 and 6 head entries 0-3 and corners 1, 2, 4 and 7 head entries 4-7, so the chosen
    // half always has an entry headed by the hidden corner.
    out.half = (h == 1 || h == 2 || h == 4 || h == 7) ? 4 : 0;
    return true;
}

COLORREF PenColour(const MColor& c, float scale = 1.f)
{
    auto byte = [scale](float v) {
        const float b = v * scale * 255.f + 0.5f;
        // Clamped before the conversion, since a float outside the byte range has no defined
        // result; the negated test also sends NaN to 0. A channel of 1 at scale 0.25 gives 64.25
        // and so 64.
        return BYTE(!(b > 0.f) ? 0 : b >= 255.f ? 255 : b);
    };
    return RGB(byte(c.red), byte(c.green), byte(c.blue));
}

void Line(HDC dc, POINT a, POINT b)
{
    MoveToEx(dc, a.x, a.y, nullptr);
    LineTo(dc, b.x, b.y);
}

// The edges at the hidden corner with `thin`, the other nine with `wide`; each edge as a
// whole line or as its end tenths.
void DrawEdges(IRenderingContext* context, const Projected& p, HPEN thin, HPEN wide, bool ends)
{
    HDC dc = context->GetDC()->GetSafeHdc();
    for (int e = p.half; e < p.half + 4; ++e) {
        const int* entry = kCornerTable[e];
        // With corner 2 hidden, half is 4 and entry 5 {2, 6, 0, 3} gets the thin pen for its three
        // edges; entries 4, 6 and 7 get the wide one.
        SelectObject(dc, entry[0] == p.hidden ? thin : wide);
        for (int n = 1; n < 4; ++n) {
            const POINT a = p.screen[entry[0]], b = p.screen[entry[n]];
            if (ends)
                DrawEdgeEnds(context, a.x, a.y, b.x, b.y);
            else
                Line(dc, a, b);
        }
    }
}

long RoundHalfAway(double v)
{
    return std::lround(v);
}

} // namespace

std::wstring DimensionLabel(wchar_t axis, double internalSize)
{
    const double perUserUnit = StdBase::MInternalUnits::GetUserUnits();
    const double perMillimetre = StdBase::MInternalUnits::Get();
    // The unit is recognised by its ratio to the millimetre: with 100 internal units per
    // millimetre and 2540 per user unit the ratio is 25.4, and a size of 5080 on X reads "X:
    // 2.0000".
    const bool inches = perMillimetre > 0 && std::fabs(perUserUnit / perMillimetre - 25.4) < 1e-6;
    char text[64];
    std::snprintf(text, sizeof text, inches ? "%.4f" : "%.3f", perUserUnit > 0 ? internalSize / perUserUnit : 0.0);
    std::wstring out{axis, L':', L' '};
    for (const char* c = text; *c; ++c)
        out += wchar_t(*c);
    return out;
}

void DrawEdgeEnds(IRenderingContext* context, int x1, int y1, int x2, int y2)
{
    if (!context || !context->GetDC())
        return;
    HDC dc = context->GetDC()->GetSafeHdc();
    const POINT a{x1, y1}, b{x2, y2};
    // From x 0 to x 100 the two pieces run 0 to 10 and 90 to 100.
    const POINT nearA{LONG(RoundHalfAway(0.9 * x1 + 0.1 * x2)), LONG(RoundHalfAway(0.9 * y1 + 0.1 * y2))};
    const POINT nearB{LONG(RoundHalfAway(0.1 * x1 + 0.9 * x2)), LONG(RoundHalfAway(0.1 * y1 + 0.9 * y2))};
    Line(dc, a, nearA);
    Line(dc, nearB, b);
}

void DrawBoxCornerMarks(IRenderingContext* context, const double corners[8][3], const MColor& visible,
                        const MColor& hidden)
{
    Projected p;
    if (!Project(context, corners, p))
        return;
    HDC dc = context->GetDC()->GetSafeHdc();
    HPEN wide = CreatePen(PS_SOLID, 2, PenColour(visible));
    HPEN thin = CreatePen(PS_SOLID, 1, PenColour(hidden));
    // DrawEdges drops what SelectObject returns, so the pen to restore has to be fetched before it
    // runs.
    HGDIOBJ previous = GetCurrentObject(dc, OBJ_PEN);
    DrawEdges(context, p, thin, wide, true);
    SelectObject(dc, previous);
    DeleteObject(wide);
    DeleteObject(thin);
}

void DrawDimensionBox(IRenderingContext* context, const IntegerBox& box, const MColor& colour, bool labels)
{
    double corners[8][3];
    for (int k = 0; k < 8; ++k) {
        // Corner 5 is 4 + 1, so it takes the upper x, the lower y and the upper z.
        corners[k][0] = box[(k & 4) ? 1 : 0];
        corners[k][1] = box[(k & 2) ? 3 : 2];
        corners[k][2] = box[(k & 1) ? 5 : 4];
    }
    Projected p;
    if (!Project(context, corners, p))
        return;
    HDC dc = context->GetDC()->GetSafeHdc();
    HPEN wide = CreatePen(PS_SOLID, 2, PenColour(colour));
    HPEN thin = CreatePen(PS_SOLID, 1, PenColour(colour, 0.25f));
    HGDIOBJ previous = GetCurrentObject(dc, OBJ_PEN);
    DrawEdges(context, p, thin, wide, false);
    // The pens must be out of the device context before they are deleted. The label frames below
    // are therefore outlined with the pen that was selected on entry.
    SelectObject(dc, previous);
    DeleteObject(wide);
    DeleteObject(thin);
    if (!labels)
        return;

    // Subtracting from 7 flips all three bits and gives the diagonally opposite corner. With
    // corner 2 hidden it is 5, whose entry {5, 1, 7, 4} leads along x, y and z to the edges that
    // carry the labels. It lies in the other half of the table, hence the search over all eight
    // entries.
    const int nearCorner = 7 - p.hidden;
    const int* entry = kCornerTable[0];
    for (const auto& e : kCornerTable)
        if (e[0] == nearCorner)
            entry = e;
    LOGFONTW log{};
    // Adding 36, half of 72, rounds to the nearest pixel: 96 dpi gives 996 / 72 = 13. The minus
    // sign asks for character height rather than cell height.
    log.lfHeight = -((10 * GetDeviceCaps(dc, LOGPIXELSY) + 36) / 72); // 10 points
    log.lfWeight = FW_NORMAL;
    wcscpy(log.lfFaceName, L"Arial");
    HFONT font = CreateFontIndirectW(&log);
    HGDIOBJ oldFont = SelectObject(dc, font);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    // Converted to double before subtracting, so the difference cannot overflow an integer.
    const double sizes[3] = {std::fabs(double(box[1]) - box[0]), std::fabs(double(box[3]) - box[2]),
                             std::fabs(double(box[5]) - box[4])};
    const wchar_t axes[3] = {L'X', L'Y', L'Z'};
    for (int axis = 0; axis < 3; ++axis) {
        const std::wstring text = DimensionLabel(axes[axis], sizes[axis]);
        const POINT a = p.screen[entry[0]], b = p.screen[entry[axis + 1]];
        const LONG mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
        SIZE extent{};
        GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &extent);
        const LONG hw = extent.cx / 2, hh = extent.cy / 2;
        // A 40 by 16 text centred on (100, 50) gets a white box from (77, 39) to (123, 61), which
        // covers the edge behind it.
        Rectangle(dc, mx - hw - 3, my - hh - 3, mx + hw + 3, my + hh + 3);
        TextOutW(dc, mx - hw, my - hh, text.c_str(), int(text.size()));
    }
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldFont);
    DeleteObject(font);
}

} // namespace CorvanCore
