#pragma once
// A text annotation: lines of text in a box near an anchor point, joined to it by a leader
// that ends in an arrowhead or a dot, inside an optional border shape, turned by a text
// angle, left, centre or right aligned. Everything is laid out in view pixels; the box
// centre is the anchor's view position plus the extension vector, or a fixed screen point.
#include <cstdint>
#include <string>
#include <vector>

#include "measure/drawing/Annotation.h"

namespace Measure {

class IMeasurementPoint;

enum class TextAlignment : int32_t { Left = 0, Center = 1, Right = 2 };
enum class AnnotationBorderType : int32_t {
    None = 0,
    Underline,
    Circle,
    Triangle,
    Box,
    Diamond,
    Pentagon,
    Hexagon,
    Flag3Sided,
    Flag5Sided,
};

const wchar_t* TextAlignmentName(TextAlignment alignment);
const wchar_t* BorderTypeName(AnnotationBorderType border);
// False (and the value untouched) for a name that is none of them.
bool TextAlignmentOfName(const std::wstring& name, TextAlignment& out);
bool BorderTypeOfName(const std::wstring& name, AnnotationBorderType& out);

class MAnnotationText : public MAnnotation {
public:
    // Sizes read from files or set by callers are kept to what a screen shows.
    static constexpr int32_t kMaxBoxSize = 100000;
    static constexpr float kMinFontSize = 1.0f, kMaxFontSize = 1000.0f;
    // A leader shorter than this is left out when near connections are hidden.
    static constexpr double kNearConnection = 30.0;

    MAnnotationText() = default;
    MAnnotationText(IParametersAnnotation* parameters, IMeasurementPoint* anchor);
    MAnnotationText(const MAnnotationText& other);
    MAnnotation* Clone() const override { return new MAnnotationText(*this); }
    // Every field, the base part with it.
    void Assign(const MAnnotation& other, StubCopy stubs = StubCopy::Clone) override;
    // The base part, then angle, font size and its use, alignment, border and connection;
    // the size, colour, fixed point, arrow and near-connection flag stay.
    void AssignStyle(const MAnnotationText& other);
    void SetStubAnywhere(IMeasurementStub*) override {}

    // The lines of a text split at LF (a CR right before it dropped); empty pieces count.
    static std::vector<std::wstring> SplitLines(const std::wstring& text);

    // The box centre in view pixels.
    MPoint GetTextPosition(const RPCoordinateSystem& view) const;
    MPoint GetAnchorPosition(const RPCoordinateSystem& view) const;
    // The box: fixed when both sizes are set, else measured from the text (each set size
    // then replaces its measured one); 0 by 0 when no font can be made.
    void GetBoxSize(int32_t& width, int32_t& height, const RPCoordinateSystem* view) const;
    // Unit vectors along the text (towards its left) and up, turned by the text angle.
    void GetDirections(MPoint& left, MPoint& up) const;
    MPoint GetFirstLineOrigin(int32_t width, int32_t height, const MPoint& left, const MPoint& up,
                              const RPCoordinateSystem& view) const;
    // The border shape's points around the box, turned with the text.
    std::vector<MPoint> LayoutBorder(const RPCoordinateSystem& view) const;
    std::vector<MPoint> GetAttachCandidates(const RPCoordinateSystem& view) const;
    // The candidate nearest the anchor (the earlier one on equal distances).
    MPoint GetAttachPoint(const RPCoordinateSystem& view) const;
    // The font the text is laid out and drawn in; false when it has no height.
    bool TextLogFont(LOGFONTW& font, const RPCoordinateSystem* view) const;

    void DrawDC(HDC dc, const RPCoordinateSystem& view, bool selected) override;
    void Draw2D(IVRender2D& r, const RPCoordinateSystem& view, bool selected) override;
    void DrawConnectionDC(HDC dc, const RPCoordinateSystem& view);
    void DrawConnection2D(IVRender2D& r, const RPCoordinateSystem& view);
    void DrawBorderDC(HDC dc, const RPCoordinateSystem& view);
    void DrawBorder2D(IVRender2D& r, const RPCoordinateSystem& view);
    void DrawTextLinesDC(HDC dc, const RPCoordinateSystem& view);
    void DrawTextLines2D(IVRender2D& r, const RPCoordinateSystem& view);
    bool HitTestLabel(const MPoint& point, const RPCoordinateSystem& view, int32_t tolerance) const override;
    // The box centre goes to the view point: the extension vector becomes its offset from
    // the anchor, passed back through `back` when one is given.
    int32_t DragLabel(double x, double y, const RPCoordinateSystem& view, const RPCoordinateSystem* back) override;
    bool GetLabelHandlePosition(MPoint& out, const ICoordinateSystem* system) const override;

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    void ResolveReferences(MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    IMeasurementPoint* GetFixedPoint() const { return m_fixedPoint; }
    void SetFixedPoint(IMeasurementPoint* point) { m_fixedPoint = point; }
    IMeasurementPoint* GetAnchor() const;
    void SetWidth(int32_t width);
    void SetHeight(int32_t height);
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    void SetFontSize(float size);
    float GetFontSize() const { return m_fontSize; }

    int32_t textAngle = 0;
    bool useFontSize = false;
    uint32_t textColor = 0;
    bool showConnection = true;
    bool showArrow = true;
    bool hideNearConnection = false;
    TextAlignment alignment = TextAlignment::Left;
    AnnotationBorderType border = AnnotationBorderType::None;

private:
    void CopyTextFields(const MAnnotationText& other);

    int32_t m_width = -1;
    int32_t m_height = -1;
    float m_fontSize = 12.0f;
    IMeasurementPoint* m_fixedPoint = nullptr;
    unsigned int m_readFixedPoint = 0;
};

} // namespace Measure
