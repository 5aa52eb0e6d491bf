#pragma once
// The document's label: its lines of text (or the polylines of a DXF file), the outline
// built from them through a GDI path of a 1200-point font, and what the label tool sets
// before it runs. Text outlines are in the logical units of that font on the view's context
// (y growing downward); DXF outlines in millimetres as read, scaled by the DXF page.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/modelling/MStlShapeBuilder.h"
#include "platform/win/LogFont.h"
#include "platform/win/gdi/GdiPath.h"

// What the label preview needs of the 3D view: the model length (internal units) of a
// screen stroke of 1000 pixels, the viewport, and the projection of a model point to
// screen x, y and depth.
struct LabelViewMapping {
    double lengthOf1000Pixels = 0;
    RECT viewport{};
    std::function<std::array<double, 3>(double x, double y, double z)> project;
    // The camera's model-to-pixel matrix the projection uses.
    MMTransformMatrix matrix;
};

class MLabelData {
public:
    MLabelData();
    MLabelData(const MLabelData&) = delete;
    MLabelData& operator=(const MLabelData&) = delete;

    // Rebuilds the text outline from the lines, the font and the circle settings on `dc`
    // (the view's context; the screen's when null). False only when the font cannot be
    // made; pathFailed tells that the path could not be ended (the outline then holds what
    // the path had).
    bool BuildOutline(bool centre, bool mirror, HDC dc = nullptr, bool* pathFailed = nullptr);
    void Clear();
    // Empty text is ignored.
    void AddLine(const std::wstring& text);
    // Each non-empty piece between "\r\n" becomes a line.
    void SetText(const std::wstring& text);
    // Clears the label and takes the closed outlines of a DXF file as its DXF outline (in
    // file order; rings of fewer than three points enclose nothing and are dropped). 0 on
    // success, the reader's negative code (-1 damaged, -2 not readable), or -3 when the
    // file holds no outline; `error` then gets a text for the user.
    int32_t LoadDxf(const std::wstring& path, std::wstring* error = nullptr);
    // Zeroes the drag; in DXF mode anchors the outline at the middle of its box.
    void CenterOutline();
    // x becomes 2 anchor_x - x on the active outline: a centred outline stays where it was.
    void MirrorOutline();
    void ScaleOutline(double factor);

    // Outline units per screen pixel: millimetres in DXF mode, font units of the 1200-point
    // outline at the text height otherwise.
    double GetPreviewScale(HDC dc, const LabelViewMapping& view) const;
    // previewScale and originX/Y for the view as the preview places the label (the screen
    // position of outline point p is p / previewScale + origin); false when the view gives
    // no scale.
    bool UpdatePlacement(HDC dc, const LabelViewMapping& view);
    // Draws the active outline closed in a white pen at its real size over the view and
    // remembers where (previewScale, originX/Y, screenRect); nothing without contours.
    // With a face test, the strokes that reach beside the label's face are drawn red, and
    // pointsBesideFace tells how many outline points lie there.
    void DrawPreview(HDC dc, const LabelViewMapping& view);
    // The label mouse mode's drag: the cursor's movement since the last position.
    void MoveBy(double dx, double dy)
    {
        offsetX += dx;
        offsetY += dy;
    }

    MShapeProfile& ActiveOutline() { return mode == 1 ? dxfOutline : textOutline; }

    // Which screen points (x, y pixels of the view the matrix maps to) lie over the face the
    // label is put on: `over` gets one flag per point, 1 over the face. Set by the tool that
    // knows the parts; without it the preview takes every point as over the face.
    using FaceTest = std::function<void(const MMTransformMatrix& view, const std::vector<std::array<double, 2>>& pixels,
                                        std::vector<uint8_t>& over)>;
    FaceTest faceTest;
    size_t pointsBesideFace = 0;
    const std::vector<std::wstring>& Lines() const { return m_lines; }

    int32_t direction = 0;
    int32_t depth = 0;
    bool isSeparateStl = false;
    bool isColor = false;
    uint32_t color = 0; // red in the low byte
    LOGFONTW font{};
    float textHeight = 100000.0f;
    int32_t circleRadius = 50000;
    MShapeProfile textOutline;
    MShapeProfile dxfOutline;
    bool centreOnView = true;
    double offsetX = 0, offsetY = 0;
    double anchorX = 0, anchorY = 0;
    double placementDistance = 0;
    double placementPlane = 0;
    double previewScale = 0;
    double originX = 0, originY = 0;
    bool onCircle = false;
    bool framed = false;
    int32_t circleOption = 0;
    int32_t mode = 0; // 0 text, 1 DXF
    RECT screenRect{};
    double bbox[4] = {}; // min x, max x, min y, max y of the last text outline

private:
    void LayOnCircle(HDC dc, int dpi);
    std::vector<std::wstring> m_lines;
};

namespace label_outline {
// How many pieces a Bézier of a label's path becomes for a font of `points` size: 5 plus
// (points - 12) / 12 rounded half away from zero, never fewer than 5.
int CurveSteps(double points);
// The contours of a GDI path (points and PT_ types): a move starts one, lines add their
// points, a closing line adds the figure's start again, a Bézier adds steps - 1 points on
// the cubic and its end (and the start when its first point carries the closing flag).
void AppendPath(const POINT* points, const BYTE* types, int count, int steps, MShapeProfile& out);
// The label's view of a camera: its model-to-pixel matrix (x, y and depth) and its viewport
// (x, y, width, height).
LabelViewMapping ViewMappingOf(const MMTransformMatrix& view, const int32_t viewport[4]);
} // namespace label_outline
