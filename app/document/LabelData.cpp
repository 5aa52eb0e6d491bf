/*
 * Turns label text or a DXF drawing into contours and previews them over a view. Text lines are
 * drawn into a GDI path with a very large font, straight or around a circle, and BuildOutline
 * converts that path and sets the anchor and bounding box; LoadDxf fills the other outline, and
 * CenterOutline sets its anchor. DrawPreview then lets UpdatePlacement work out scale and origin
 * from the view mapping, and maps the points to pixels with them. Outline units per pixel is the
 * scale used throughout, so points are divided by it.
 */
#include "document/LabelData.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

#include "common/MInternalUnits.h"
#include "kernel/formats/export/CDXFPolylineReader.h"
#include "kernel/modelling/lettering/GdiPathContours.h"
#include "platform/win/gdi/GdiText.h"

namespace label_outline {

// One step more for each 12 points of font size, never below 5: 12 points give 5, 24 give 6 and 36
// give 7.
int CurveSteps(double points)
{
    return std::max(5, 5 + int(std::round((points - 12.0) / 12.0)));
}

void AppendPath(const POINT* points, const BYTE* types, int count, int steps, MShapeProfile& out)
{
    lettering::AppendGdiPath(points, types, count, steps, out, [](MShapeProfileContour& c, double x, double y) {
        c.AddPoint(nullptr, x, y);
        return true;
    });
}

} // namespace label_outline

MLabelData::MLabelData()
{
    depth = int32_t(StdBase::MInternalUnits::Get() * 0.5);
    font.lfHeight = -16;
    font.lfWeight = 400;
    const wchar_t face[] = L"Arial";
    // The copied range includes the terminating zero of the literal.
    std::copy(std::begin(face), std::end(face), font.lfFaceName);
}

// Drops the text and both outlines; font, placement and offsets stay as they are.
void MLabelData::Clear()
{
    m_lines.clear();
    textOutline.DeleteAllContours();
    dxfOutline.DeleteAllContours();
}

void MLabelData::AddLine(const std::wstring& text)
{
    // Blank lines are dropped, so "A\r\n\r\nB" gives two lines, and LayOnCircle can divide by a
    // line's length.
    if (!text.empty())
        m_lines.push_back(text);
}

// Adds to the lines already held. Only "\r\n" separates lines, and text that ends with it yields
// no extra line.
void MLabelData::SetText(const std::wstring& text)
{
    size_t from = 0;
    while (from <= text.size()) {
        const size_t at = text.find(L"\r\n", from);
        AddLine(text.substr(from, at == std::wstring::npos ? std::wstring::npos : at - from));
        if (at == std::wstring::npos)
            break;
        from = at + 2;
    }
}

// Replaces everything the label holds, text lines included, and does so before reading, so a
// failed load leaves it empty. Returns 0 on success, the reader's own code when reading fails, and
// -3 when no contour with at least 3 points remains.
int32_t MLabelData::LoadDxf(const std::wstring& path, std::wstring* error)
{
    Clear();
    CDXFPolylineReader reader;
    const int32_t result = reader.Read(path.c_str());
    if (result != CDXFReader::kRead) {
        if (error) {
            *error = reader.ErrorText();
            if (reader.ErrorLine() > 0)
                *error += L" (line " + std::to_wstring(reader.ErrorLine()) + L")";
        }
        return result;
    }
    while (MShapeProfileContour* c = reader.contours.head) {
        // The contour is taken out of the reader's list before it is appended or deleted, so it
        // has one owner at a time and the loop moves on to a new head.
        reader.contours.UnlinkContour(c);
        if (c->pointCount >= 3)
            dxfOutline.AppendContour(c);
        else
            delete c;
    }
    if (!dxfOutline.head) {
        if (error)
            *error = L"The file holds no closed outline";
        return -3;
    }
    return 0;
}

void MLabelData::CenterOutline()
{
    // The offsets are reset in every mode; the anchor is recomputed only for a loaded drawing in
    // mode 1.
    offsetX = offsetY = 0;
    if (mode != 1 || !dxfOutline.head)
        return;
    double lo[2] = {DBL_MAX, DBL_MAX}, hi[2] = {-DBL_MAX, -DBL_MAX};
    for (auto* c = dxfOutline.head; c; c = c->next) {
        auto* p = c->head;
        // Both the count and the null check bound the walk, so it ends whether or not the last
        // point links back to the first.
        for (uint32_t k = 0; p && k < c->pointCount; ++k, p = p->next) {
            lo[0] = std::min(lo[0], p->x), hi[0] = std::max(hi[0], p->x);
            lo[1] = std::min(lo[1], p->y), hi[1] = std::max(hi[1], p->y);
        }
    }
    // Fails only if no point was seen, in which case the old anchor stays. An x range of 10 to 30
    // puts anchorX at 20.
    if (lo[0] <= hi[0]) {
        anchorX = (lo[0] + hi[0]) / 2;
        anchorY = (lo[1] + hi[1]) / 2;
    }
}

void MLabelData::MirrorOutline()
{
    MShapeProfile& outline = ActiveOutline();
    for (auto* c = outline.head; c; c = c->next) {
        auto* p = c->head;
        // Reflects about the vertical line through the anchor, which must therefore be set first:
        // with anchorX 20, x = 10 becomes 30, and a second call brings it back.
        for (uint32_t k = 0; p && k < c->pointCount; ++k, p = p->next)
            p->x = 2 * anchorX - p->x;
    }
}

// Scales about the outline's origin, not about the anchor.
void MLabelData::ScaleOutline(double factor)
{
    MShapeProfile& outline = ActiveOutline();
    for (auto* c = outline.head; c; c = c->next) {
        auto* p = c->head;
        for (uint32_t k = 0; p && k < c->pointCount; ++k, p = p->next) {
            p->x *= factor;
            p->y *= factor;
        }
    }
}

// Draws the text letter by letter along a circle and leaves the result as the path of the device
// context. It needs the large font already selected, since each turned font is derived from it.
void MLabelData::LayOnCircle(HDC dc, int dpi)
{
    const double factor = StdBase::MInternalUnits::Get();
    const int64_t mmHundredths = factor > 0 ? int64_t(circleRadius) * 100 / int64_t(factor) : 0;
    // With a factor of 100, a circleRadius of 1000 gives 1000 hundredths and, at 96 dpi, a radius
    // of 3779 device units.
    const int radius = int(dpi * double(mmHundredths) / 25.4);
    BeginPath(dc);
    Ellipse(dc, -radius, -radius, radius, radius);
    EndPath(dc);
    // Flattening replaces the curves with short straight strokes, whose end points serve as the
    // places for letters.
    FlattenPath(dc);
    const int n = GetPath(dc, nullptr, nullptr, 0);
    // No circle to write on: the path is dropped, so BuildOutline finds no points and makes an
    // empty outline.
    if (n < 2) {
        AbortPath(dc);
        return;
    }
    std::vector<POINT> circle(static_cast<size_t>(n));
    std::vector<BYTE> types(static_cast<size_t>(n));
    GetPath(dc, circle.data(), types.data(), n);
    // Letters then stand on the circle with their baseline instead of hanging from it by their top
    // edge.
    const UINT align = SetTextAlign(dc, TA_BASELINE);
    HGDIOBJ current = GetCurrentObject(dc, OBJ_FONT);
    LOGFONTW base{};
    GetObjectW(current, sizeof base, &base);
    BeginPath(dc);
    for (const std::wstring& line : m_lines) {
        const double chars = double(line.size());
        int usable = n - 2;
        if (circleOption == 1)
            for (int k = 1; k < n; ++k)
                if (circle[size_t(k)].y == 0) {
                    // Option 1 ends the usable stretch at the first later point level with the
                    // centre, so the text covers only that part of the circle.
                    usable = k;
                    break;
                }
        const double step = (circleOption == 1 ? usable : n) / chars;
        // Letters are placed from the end of the stretch backwards. With n = 100, 10 letters and
        // no option 1, the positions are 99, 89 and so on down to 9.
        double position = usable + 1;
        HFONT turned = nullptr;
        LONG escapement = INT_MIN;
        for (size_t i = 0; i < line.size() && position >= 0; ++i, position -= step) {
            const POINT at = circle[std::min(size_t(position), size_t(n) - 1)];
            // Tenths of a degree, with y pointing down. At the top of the circle the angle is
            // -900, so e is 3600, a full turn, and the letter is upright; at the bottom it is
            // 1800, upside down.
            const LONG e = LONG(2700 - std::lround(std::atan2(double(at.y), double(at.x)) * 1800.0 / 3.14159265358979));
            // Neighbouring letters with the same angle share one font.
            if (e != escapement) {
                LOGFONTW f = base;
                f.lfEscapement = f.lfOrientation = e;
                HFONT next = CreateFontIndirectW(&f);
                if (!next)
                    continue;
                // The new font is selected before the previous one is deleted, because a font must
                // not be deleted while a device context uses it.
                SelectObject(dc, next);
                if (turned)
                    DeleteObject(turned);
                turned = next;
                escapement = e;
            }
            TextOutW(dc, at.x, at.y, &line[i], 1);
        }
        SelectObject(dc, current);
        if (turned)
            DeleteObject(turned);
    }
    EndPath(dc);
    SetTextAlign(dc, align);
}

// Builds textOutline from the lines, on the given device context or on the screen's when dc is
// null. Without lines it succeeds with an empty outline. False means that the font could not be
// made; a path that failed to end is reported only through pathFailed.
bool MLabelData::BuildOutline(bool centre, bool mirror, HDC dc, bool* pathFailed)
{
    if (pathFailed)
        *pathFailed = false;
    textOutline.DeleteAllContours();
    if (m_lines.empty())
        return true;
    HDC screen = dc ? nullptr : GetDC(nullptr);
    HDC target = dc ? dc : screen;
    const int dpi = std::max(1, GetDeviceCaps(target, LOGPIXELSY));
    // A 1200-point font: the outline keeps its detail at any label size.
    LOGFONTW big = font;
    // At 96 dpi this is -1600; the minus sign asks for character height rather than cell height.
    big.lfHeight = -LONG(std::lround(1200.0 * dpi / 72.0));
    HFONT made = CreateFontIndirectW(&big);
    if (!made) {
        if (screen)
            ReleaseDC(nullptr, screen);
        return false;
    }
    HGDIOBJ oldFont = SelectObject(target, made);
    // With an opaque background the path would take in the boxes around the letters as well.
    const int oldMode = SetBkMode(target, TRANSPARENT);
    bool ended = true;
    if (onCircle) {
        LayOnCircle(target, dpi);
    } else {
        TEXTMETRICW metrics{};
        GetTextMetricsW(target, &metrics);
        BeginPath(target);
        for (size_t i = 0; i < m_lines.size(); ++i)
            TextOutW(target, 0, int(i) * metrics.tmHeight, m_lines[i].c_str(), int(m_lines[i].size()));
        ended = EndPath(target) != FALSE;
    }
    if (!ended && pathFailed)
        *pathFailed = true;
    // GetPath returns -1 when there is no finished path, which counts as no points.
    const int n = std::max(0, GetPath(target, nullptr, nullptr, 0));
    std::vector<POINT> points(static_cast<size_t>(n));
    std::vector<BYTE> types(static_cast<size_t>(n));
    if (n > 0)
        GetPath(target, points.data(), types.data(), n);
    double box[4] = {0, 0, 0, 0};
    if (n > 0) {
        box[0] = box[1] = points[0].x;
        box[2] = box[3] = points[0].y;
        for (const POINT& p : points) {
            box[0] = std::min(box[0], double(p.x)), box[1] = std::max(box[1], double(p.x));
            box[2] = std::min(box[2], double(p.y)), box[3] = std::max(box[3], double(p.y));
        }
    }
    // The box is ordered left, right, top, bottom. Without centring the anchor is the lower left
    // corner, as the larger y lies further down. It has to be set before MirrorOutline uses it.
    anchorX = centre ? (box[0] + box[1]) / 2 : box[0];
    anchorY = centre ? (box[2] + box[3]) / 2 : box[3];
    // Curve detail follows the label's own font, not the large one: a height of -16 at 96 dpi is
    // 12 points, hence 5 steps.
    const double points72 = -double(font.lfHeight) * 72.0 / dpi;
    label_outline::AppendPath(points.data(), types.data(), n, label_outline::CurveSteps(points72), textOutline);
    if (mirror)
        MirrorOutline();
    std::copy(std::begin(box), std::end(box), bbox);
    // GetPath leaves the path in the device context, so it is discarded here before the caller
    // draws again.
    AbortPath(target);
    SetBkMode(target, oldMode);
    SelectObject(target, oldFont);
    DeleteObject(made);
    if (screen)
        ReleaseDC(nullptr, screen);
    return true;
}

// Returns how many outline units one view pixel covers. Text outlines were built at 1200 points,
// so the ratio 1200 / points brings them to the wanted height, a factor of 100 for 12 points. A
// text height of zero or less gives 0, which UpdatePlacement rejects.
double MLabelData::GetPreviewScale(HDC dc, const LabelViewMapping& view) const
{
    const double factor = StdBase::MInternalUnits::Get();
    const double length = view.lengthOf1000Pixels;
    if (mode == 1)
        return length / 1000.0 / factor;
    HDC screen = dc ? nullptr : GetDC(nullptr);
    const int dpi = std::max(1, GetDeviceCaps(dc ? dc : screen, LOGPIXELSY));
    if (screen)
        ReleaseDC(nullptr, screen);
    const double points = double(textHeight) * factor * 72.0 / 254000.0;
    if (points <= 0)
        return 0;
    return dpi * (1200.0 / points) * (1.0 / 254000.0) * (length / 1000.0);
}

bool MLabelData::UpdatePlacement(HDC dc, const LabelViewMapping& view)
{
    previewScale = GetPreviewScale(dc, view);
    // Written as a negated comparison so that NaN is refused too; the scale is a divisor below.
    if (!(previewScale > 0) || !std::isfinite(previewScale))
        return false;
    double sx = 0, sy = 0, shiftX = 0, shiftY = 0;
    if (centreOnView || !view.project) {
        sx = (view.viewport.left + view.viewport.right) / 2.0;
        sy = (view.viewport.top + view.viewport.bottom) / 2.0;
    } else {
        const double h = placementDistance;
        const std::array<double, 3> o = view.project(0, 0, 0), p = view.project(h, h, h);
        sx = o[0], sy = o[1];
        if (placementPlane == 0)
            shiftX = o[1] - p[1], shiftY = p[2] - o[2];
        else
            shiftX = p[0] - o[0], shiftY = p[1] - o[1];
    }
    // Makes the anchor land on the target pixel. With anchorX 200, scale 4 and sx 300, originX is
    // 250 before offset and shift, and 200 / 4 + 250 gives 300 again.
    originX = sx + offsetX - anchorX / previewScale + shiftX;
    originY = sy + offsetY - anchorY / previewScale + shiftY;
    return true;
}

void MLabelData::DrawPreview(HDC dc, const LabelViewMapping& view)
{
    // Reset before the early return, so that a preview that cannot be drawn reports no points
    // beside the face.
    pointsBesideFace = 0;
    MShapeProfile& outline = ActiveOutline();
    if (!outline.head || !dc || !UpdatePlacement(dc, view))
        return;
    auto at = [&](double x, double y) {
        return std::array<double, 2>{x / previewScale + originX, y / previewScale + originY};
    };
    auto pixel = [](const std::array<double, 2>& p) { return POINT{LONG(std::lround(p[0])), LONG(std::lround(p[1]))}; };
    // Every ring's points in order, then whether each lies over the label's face.
    std::vector<std::array<double, 2>> points;
    std::vector<size_t> ringStarts;
    for (auto* c = outline.head; c; c = c->next) {
        ringStarts.push_back(points.size());
        auto* p = c->head;
        for (uint32_t k = 0; p && k < c->pointCount; ++k, p = p->next)
            points.push_back(at(p->x, p->y));
    }
    // The extra entry marks the end of the last ring, so ring r runs from ringStarts[r] up to
    // ringStarts[r + 1].
    ringStarts.push_back(points.size());
    std::vector<uint8_t> over;
    if (faceTest)
        faceTest(view.matrix, points, over);
    // Without a face test, or with an answer of the wrong length, every point counts as lying on
    // the face.
    if (over.size() != points.size())
        over.assign(points.size(), 1);
    pointsBesideFace = size_t(std::count(over.begin(), over.end(), uint8_t(0)));

    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HPEN besidePen = CreatePen(PS_SOLID, 2, RGB(255, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    std::vector<POINT> ring;
    for (size_t r = 0; r + 1 < ringStarts.size(); ++r) {
        const size_t first = ringStarts[r], end = ringStarts[r + 1];
        if (end - first < 2)
            continue;
        ring.clear();
        for (size_t k = first; k < end; ++k)
            ring.push_back(pixel(points[k]));
        // Repeating the first point closes the ring and also gives the last stroke its end point
        // in the loop below.
        ring.push_back(ring.front());
        SelectObject(dc, pen);
        Polyline(dc, ring.data(), int(ring.size()));
        // A stroke with an end beside the face is drawn over again in red.
        SelectObject(dc, besidePen);
        for (size_t k = first; k < end; ++k) {
            const size_t next = k + 1 < end ? k + 1 : first;
            if (over[k] && over[next])
                continue;
            const POINT stroke[2] = {ring[k - first], ring[k - first + 1]};
            Polyline(dc, stroke, 2);
        }
    }
    SelectObject(dc, pen);
    const POINT a = pixel(at(bbox[0], bbox[2])), b = pixel(at(bbox[1], bbox[3]));
    // Sorted per axis, so the rectangle is valid whichever corner comes out first.
    screenRect = RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    if (framed) {
        const POINT frame[] = {{screenRect.left, screenRect.top},
                               {screenRect.right, screenRect.top},
                               {screenRect.right, screenRect.bottom},
                               {screenRect.left, screenRect.bottom},
                               {screenRect.left, screenRect.top}};
        Polyline(dc, frame, 5);
    }
    // The pens must be out of the device context before they are deleted.
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    DeleteObject(besidePen);
}

LabelViewMapping label_outline::ViewMappingOf(const MMTransformMatrix& view, const int32_t viewport[4])
{
    LabelViewMapping mapping;
    MMPoint3d<double> a, b;
    // Two points 1000 apart in view coordinates are taken back through the matrix; their distance
    // there is the length that 1000 pixels cover, 50 if one pixel covers 0.05.
    view.InverseTransform(a, MMPoint3d<double>{0, 0, 0}, false);
    view.InverseTransform(b, MMPoint3d<double>{0, 1000, 0}, false);
    mapping.lengthOf1000Pixels = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
    // The viewport comes as x, y, width and height: 10, 20, 300, 200 gives right 310 and bottom
    // 220.
    mapping.viewport = RECT{LONG(viewport[0]), LONG(viewport[1]), LONG(viewport[0] + viewport[2]),
                            LONG(viewport[1] + viewport[3])};
    mapping.matrix = view;
    // The matrix is captured by value, so the mapping may outlive the one passed in.
    mapping.project = [view](double x, double y, double z) {
        MMPoint3d<double> out;
        view.Transform(out, MMPoint3d<double>{x, y, z}, false);
        return std::array<double, 3>{out.x, out.y, out.z};
    };
    return mapping;
}
