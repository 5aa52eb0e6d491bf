#pragma once
// Annotations that live in the pixels of the view they were made in: drawings (a rectangle,
// an ellipse or a freehand stroke in a brush of their own) and file attachments (the file's
// picture, or its icon above its name, at a screen point). They draw on a device context
// only. Their values are their item's (points, brush, file), which writes, reads, copies and
// undoes them: the drawing objects draw and hit-test them and keep no second copy.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "measure/drawing/Annotation.h"
#include "platform/gdiplus/ImageDecode.h"

namespace Measure {

using ScreenPoints = std::vector<std::array<int32_t, 2>>;

// The annotations placed in screen space.
class IAnnotation2D {
public:
    virtual ~IAnnotation2D() = default;
    // Every point moves by the pixel offset.
    virtual void Offset(int32_t dx, int32_t dy) = 0;
    // Whether the view point (pixels) lies on the figure or the attachment.
    virtual bool HitTest(double x, double y) const = 0;
};

class MAnnotationDrawing : public MAnnotation, public IAnnotation2D {
public:
    // The selected figure's colour.
    static constexpr uint32_t kSelectedColour = 0x80FF80; // red 128, green 255, blue 128

    MAnnotationDrawing(ScreenPoints& points, const int32_t& brushSize, const std::array<float, 3>& brushColor);

    // 0 rectangle, 1 ellipse, 2 freehand.
    virtual int32_t KindCode() const = 0;
    // The figure with the pen and the hollow brush selected.
    virtual void DrawShape(HDC dc) const = 0;

    // A solid pen of the brush's width, light green while selected, and no fill.
    void DrawDC(HDC dc, const RPCoordinateSystem& view, bool selected) override;
    void Offset(int32_t dx, int32_t dy) override;

protected:
    const ScreenPoints& Points() const { return m_points; }
    int32_t BrushSize() const { return m_brushSize > 0 ? m_brushSize : 0; }

private:
    ScreenPoints& m_points;
    const int32_t& m_brushSize;
    const std::array<float, 3>& m_brushColor;
};

// From point 0 to point 1, the right and bottom edges outside as GDI draws it; only the
// outline, as wide as the brush, is hit.
class MAnnotationDrawingRectangle : public MAnnotationDrawing {
public:
    using MAnnotationDrawing::MAnnotationDrawing;
    int32_t KindCode() const override { return 0; }
    void DrawShape(HDC dc) const override;
    bool HitTest(double x, double y) const override;

protected:
    // The corners as drawn, left <= right and top <= bottom; false with fewer than two points.
    bool Normalised(int64_t& left, int64_t& top, int64_t& right, int64_t& bottom) const;
};

// In the rectangle of points 0 and 1; hit where the distances to the foci sum to the long
// axis within the brush's width.
class MAnnotationDrawingEllipse : public MAnnotationDrawingRectangle {
public:
    using MAnnotationDrawingRectangle::MAnnotationDrawingRectangle;
    int32_t KindCode() const override { return 1; }
    void DrawShape(HDC dc) const override;
    bool HitTest(double x, double y) const override;
};

// Through every point in order; hit nearer to a segment than the brush's width, never with
// fewer than two points.
class MAnnotationDrawingFreehand : public MAnnotationDrawing {
public:
    using MAnnotationDrawing::MAnnotationDrawing;
    int32_t KindCode() const override { return 2; }
    void DrawShape(HDC dc) const override;
    bool HitTest(double x, double y) const override;
};

// What shows a file that is no picture: its icon, 32 pixels square.
class IAttachmentIcons {
public:
    virtual ~IAttachmentIcons() = default;
    // Whether there is an icon for the file.
    virtual bool HasIcon(const std::wstring& path) = 0;
    virtual void DrawIcon(HDC dc, int32_t x, int32_t y, const std::wstring& path) = 0;
};
// The icons attachments draw with; null gives back the plain sheet every file shows.
void SetAttachmentIcons(IAttachmentIcons* icons);
IAttachmentIcons& AttachmentIcons();

class MAnnotationAttachment : public MAnnotation, public IAnnotation2D {
public:
    static constexpr int32_t kIconSize = 32;
    // A project names any path: only regular files up to this size are read, and pictures
    // wider or higher than this show as an icon.
    static constexpr uint64_t kMaxFileBytes = uint64_t(64) << 20;
    static constexpr uint32_t kMaxPictureSide = 8192;
    static constexpr uint32_t kSelectedColour = 0x80FF80, kFrameColour = 0xFFFFFF;

    // The screen point is the first of `point`, the file is `path` (the label's text).
    MAnnotationAttachment(ScreenPoints& point, std::wstring& path);

    // The file's preview: its picture when it decodes, else its icon. False, nothing
    // changed, when the path names no regular file that can be read; false, the path kept,
    // when the file has neither. A failure is remembered: drawing does not read the same
    // path again.
    bool SetFile(const std::wstring& path);
    bool IsLoaded() const { return m_loaded; }
    const hvn::gdiplus::DecodedImage& GetPicture() const { return m_picture; }

    // Loaded first when it is not; the picture in a one-pixel frame, white or light green
    // while selected, or the icon with the path on a white strip below it.
    void DrawDC(HDC dc, const RPCoordinateSystem& view, bool selected) override;
    bool HitTest(double x, double y) const override;
    void Offset(int32_t dx, int32_t dy) override;

private:
    std::array<int32_t, 2> Point() const;

    ScreenPoints& m_point;
    std::wstring& m_path;
    bool m_loaded = false;
    hvn::gdiplus::DecodedImage m_picture;
    std::wstring m_failedPath;
    bool m_failed = false;
};

} // namespace Measure
