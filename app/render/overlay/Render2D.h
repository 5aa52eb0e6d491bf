#pragma once
// Drawing in window pixels over the 3D picture, in the manner of a device context: pens,
// brushes, fonts and text alignment; points, lines, rectangles, ellipses, arcs, polygons,
// curves, images and text; and three kinds of retained drawing (text, polylines, polygons)
// that the caller keeps in its own records while the renderer keeps their device resources.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/Geometry.h"
#include "platform/win/LogFont.h"

class CDC;
class CFont;

class IVRender2D {
public:
    struct DrawAttributes {
        bool penEnabled = true;
        float penColor[4] = {0, 0, 0, 1};
        int penWidth = 1;
        int penStyle = 0; // 0 solid, 1 long dashes, any other short dashes
        bool brushEnabled = true;
        float brushColor[4] = {0, 0, 0, 1};
        float textColor[4] = {0, 0, 0, 1};
        LOGFONTW font{};
        int alignH = 0; // 0 left, 1 centre, 2 right
        int alignV = 0; // 0 top, 1 bottom
        DrawAttributes();
    };

    // Handles of retained drawing; the records own them.
    struct IStaticText {
        virtual ~IStaticText() = default;
    };
    struct IStaticPolyLine {
        virtual ~IStaticPolyLine() = default;
    };
    struct IStaticPolygon {
        virtual ~IStaticPolygon() = default;
    };
    struct StaticTextObject {
        std::unique_ptr<IStaticText> handle;
        std::wstring text;
        LOGFONTW font{};
        float color[4] = {0, 0, 0, 1};
        int alignH = 0, alignV = 0;
    };
    struct StaticPolyLineObject {
        std::unique_ptr<IStaticPolyLine> handle;
        std::vector<std::vector<POINT>> lines;
        float color[4] = {0, 0, 0, 1};
        int width = 1;
        int style = 0;
        bool visible = true;
    };
    struct StaticPolygonObject {
        std::unique_ptr<IStaticPolygon> handle;
        std::vector<std::vector<POINT>> polygons;
        bool fill = true;
        float fillColor[4] = {0, 0, 0, 1};
        bool outline = false;
        float outlineColor[4] = {0, 0, 0, 1};
        int width = 1;
        int style = 0;
        bool visible = true;
    };

    IVRender2D() = default;
    virtual ~IVRender2D() = default;
    IVRender2D(const IVRender2D&) = delete;
    IVRender2D& operator=(const IVRender2D&) = delete;

    virtual void Begin() = 0;
    virtual void End() = 0;
    virtual void Flush() = 0;

    // A negative alpha in any of the three colours becomes 1 after each of these.
    void SetPenColor(float r, float g, float b, float a);
    void SetBrushColor(float r, float g, float b, float a);
    void SetTextColor(float r, float g, float b, float a);
    void SetPenWidth(int width) { m_attributes.penWidth = width; }
    void SetPenStyle(int style) { m_attributes.penStyle = style; }
    void EnablePen(bool on) { m_attributes.penEnabled = on; }
    void EnableBrush(bool on) { m_attributes.brushEnabled = on; }
    void SelectFont(CFont* font);
    // Null: the system font.
    void SetFont(const LOGFONTW* font);
    void SetTextAlign(int horizontal, int vertical)
    {
        m_attributes.alignH = horizontal;
        m_attributes.alignV = vertical;
    }

    virtual void SetPixel(int x, int y) = 0;
    virtual void Line(int x1, int y1, int x2, int y2) = 0;
    virtual void Polyline(const POINT* points, int count) = 0;
    virtual void Rectangle(int left, int top, int right, int bottom) = 0;
    virtual void Triangle(const POINT& p1, const POINT& p2, const POINT& p3) = 0;
    virtual void Quad(const POINT& p1, const POINT& p2, const POINT& p3, const POINT& p4) = 0;
    virtual void Polygon(const POINT* points, int count) = 0;
    virtual void Ellipse(int left, int top, int right, int bottom) = 0;
    virtual void RoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight) = 0;
    virtual void Bezier(const POINT points[4]) = 0;
    virtual void PolyBezier(const POINT* points, int count) = 0;
    virtual void Pie(int l, int t, int r, int b, int x3, int y3, int x4, int y4) = 0;
    virtual void Arc(int l, int t, int r, int b, int x3, int y3, int x4, int y4) = 0;
    virtual void Chord(int l, int t, int r, int b, int x3, int y3, int x4, int y4) = 0;
    // 32-bit pixels (blue, green, red, alpha bytes), rows of `width` from the top.
    virtual void DrawImage(const uint32_t* pixels, int x, int y, int width, int height) = 0;
    virtual void DrawText(const wchar_t* text, int x, int y) = 0;
    // Without a measuring device context: (-1, -1), and the second form leaves its outputs.
    SIZE GetTextExtent(const wchar_t* text);
    void GetTextExtent(const wchar_t* text, int& width, int& height);
    // The four corners of the (possibly rotated) box the text occupies, with margins.
    void GetTextBox(const wchar_t* text, int x, int y, int marginX, int marginY, POINT corners[4]);
    virtual void StaticText(StaticTextObject& object, int x, int y) = 0;
    virtual void StaticPolyLine(StaticPolyLineObject& object, int x, int y) = 0;
    virtual void StaticPolygon(StaticPolygonObject& object, int x, int y) = 0;

    void SetMeasuringDC(CDC* dc) { m_measuring = dc; }
    CDC* GetMeasuringDC() const { return m_measuring; }
    DrawAttributes& GetAttributes() { return m_attributes; }

protected:
    void FixAlphas();

    CDC* m_measuring = nullptr;
    DrawAttributes m_attributes;
};

// The escapement of a font in radians.
double TextEscapementRadians(const LOGFONTW& font);
// The move of a text's anchor for its alignment, before rotation.
void TextAlignmentMove(int alignH, int alignV, int cx, int cy, double& dx, double& dy);

// A text rasterised for drawing as an image: white on black through GDI, recoloured to the
// text colour with the drawn brightness as alpha. Empty (width 0) when nothing can be drawn.
struct TextImage {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    int offsetX = 0, offsetY = 0; // of the image's top-left from the anchor
};
TextImage RasteriseText(const std::wstring& text, const LOGFONTW& font, const float colour[4], int alignH, int alignV);
