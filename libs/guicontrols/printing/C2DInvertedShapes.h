#pragma once
// Rubber-band feedback for flat views: a point marker, a line, a triangle, a polyline, a
// polygon and a set of polylines drawn with the NOT-XOR mix over whatever the window shows,
// with the pen and brush the caller selected. Each object remembers what it drew last, so a
// new shape first draws the old one again (which restores the pixels under it); a shape equal
// to the remembered one draws nothing. Every call puts the context's mix mode back.
#include <cstdint>

#include "guicontrols/GuiControlsExport.h"
#include "platform/mfc/Collections.h"
#include "platform/mfc/CWnd.h"

class HVN_GUI_API C2DInvertedPoint {
public:
    C2DInvertedPoint() = default;
    explicit C2DInvertedPoint(long radius) : m_radius(int32_t(radius)) {}
    virtual ~C2DInvertedPoint() = default;

    void Draw(CDC* dc, const CPoint& p);
    // Draws the remembered marker once more and forgets it; nothing when none is remembered.
    void Erase(CDC* dc);
    void Reset() { m_x = m_y = kNone; }
    void SetRadius(long radius) { m_radius = int32_t(radius); }
    void SetErasePrevious(bool erase) { m_erasePrevious = erase; }

    // A remembered coordinate of this value on both axes: nothing remembered.
    static constexpr int32_t kNone = 2147483647;

private:
    bool Remembered() const { return m_x != kNone || m_y != kNone; }

    int32_t m_x = kNone, m_y = kNone;
    int32_t m_radius = 2;
    bool m_erasePrevious = true;
};

class HVN_GUI_API C2DInvertedLine {
public:
    C2DInvertedLine() = default;
    virtual ~C2DInvertedLine() = default;

    // The segment b -> a after a -> b counts as unchanged.
    void Draw(CDC* dc, const CPoint& a, const CPoint& b);
    void Erase(CDC* dc, bool forget);
    void Reset() { m_x1 = m_y1 = m_x2 = m_y2 = C2DInvertedPoint::kNone; }
    void SetErasePrevious(bool erase) { m_erasePrevious = erase; }

private:
    bool Remembered() const;
    void DrawRemembered(HDC dc) const;

    int32_t m_x1 = C2DInvertedPoint::kNone, m_y1 = C2DInvertedPoint::kNone;
    int32_t m_x2 = C2DInvertedPoint::kNone, m_y2 = C2DInvertedPoint::kNone;
    bool m_erasePrevious = true;
};

class HVN_GUI_API C2DInvertedTriangle {
public:
    C2DInvertedTriangle() { Reset(); }
    virtual ~C2DInvertedTriangle() = default;

    void Draw(CDC* dc, const CPoint points[3]);
    void Erase(CDC* dc);
    void Reset();
    void SetErasePrevious(bool erase) { m_erasePrevious = erase; }

private:
    bool Remembered() const;
    void DrawRemembered(HDC dc) const;

    struct Corner {
        int32_t x, y;
    };
    Corner m_points[3];
    bool m_erasePrevious = true;
};

class HVN_GUI_API C2DInvertedPolyline {
public:
    using Points = CArray<CPoint, const CPoint&>;

    C2DInvertedPolyline() = default;
    virtual ~C2DInvertedPolyline() = default;

    // False, drawing nothing, when the points equal the remembered ones in order.
    virtual bool Draw(CDC* dc, const Points& points);
    virtual void Erase(CDC* dc, bool forget);
    void Reset() { m_points.RemoveAll(); }
    void SetRadius(unsigned short radius) { m_radius = radius; }
    void SetErasePrevious(bool erase) { m_erasePrevious = erase; }

protected:
    // Vertex circles at every point, lines between them, in the current mix mode.
    void DrawPolyline(HDC dc, const Points& points) const;
    const Points& Remembered() const { return m_points; }
    bool ErasesPrevious() const { return m_erasePrevious; }

private:
    uint16_t m_radius = 0;
    Points m_points;
    bool m_erasePrevious = true;
};

// A polyline closed by a segment from its last point to its first once it has more than two.
class HVN_GUI_API C2DInvertedPolygon : public C2DInvertedPolyline {
public:
    bool Draw(CDC* dc, const Points& points) override;
    void Erase(CDC* dc, bool forget) override;
};

class HVN_GUI_API C2DInvertedMultiPolyline {
public:
    using Points = CArray<CPoint, const CPoint&>;
    using Breaks = CArray<int32_t, int32_t>;

    C2DInvertedMultiPolyline() = default;
    virtual ~C2DInvertedMultiPolyline() = default;

    // Each break is the index of the last point of one polyline; the next point starts the
    // next one. False, drawing nothing, when both lists equal the remembered ones.
    virtual bool Draw(CDC* dc, const Points& points, const Breaks& breaks);
    virtual void Erase(CDC* dc);
    void Reset()
    {
        m_points.RemoveAll();
        m_breaks.RemoveAll();
    }
    void SetErasePrevious(bool erase) { m_erasePrevious = erase; }

private:
    static void DrawSet(HDC dc, const Points& points, const Breaks& breaks);

    Points m_points;
    Breaks m_breaks;
    bool m_erasePrevious = true;
};
