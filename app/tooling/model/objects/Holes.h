#pragma once
// Hole features (punches): prismatic or conical cutters placed in the 2D tooling editor,
// with a centre, a punch axis (`side`: 1 x, 2 y, 3 z), an extent from `bottom` to `top`
// along it and one of five cross-sections. A hole builds itself as a closed solid part,
// gives its 3D outline and box, draws itself in the editor and is stored as a class chunk
// nested in its bases' chunks. Lengths are internal length units.
//
// The solids and outlines are built in a local frame whose x and y are the centre's two
// in-plane coordinates (y and z along X, x and z along Y, x and y along Z) and whose z is
// the punch axis, extruded along local z from bottom to top (both negated along Y, where
// local z runs against the part's y); the body's placement and the outline take them back
// into the part, so a body runs along its punch axis between bottom and top.
#include <array>
#include <cstdint>
#include <memory>

#include "tooling/model/objects/ToolingObjects.h"

class MHole : public MToolingFeature {
public:
    MHole();
    // Clones start without a part and without a box (the next UpdateBox sets it).
    MHole(const MHole& other);

    // "TLH " (the last a blank) on "MToolingFeature"; abstract.
    static const vis::MDynClassInfo& ClassInfo();
    const vis::MDynClassInfo& GetClassInfo() const override { return ClassInfo(); }
    bool WriteHolePart(MFile& file);
    bool ReadHolePart(MFile& file);

    // The smallest |dx| + |dy| from the point to an outline vertex, at most `bound`;
    // `bound` itself for another side or an empty outline.
    int32_t CornerDistance(ToolingPoint2 point, int side, int32_t bound) const override;

    virtual void UpdateBox() = 0;
    // The box kinds keep the screen position that SetPosition gave them.
    virtual void UpdateScreenPosition(const CorvanCore::ViewPoint& /*view*/, int /*side*/) {}
    virtual std::unique_ptr<MHole> Clone() const = 0;

    // The position and the side; the screen position is the position seen in the view.
    void SetPosition(const CorvanCore::ViewPoint& view, ToolingPoint3 position, uint8_t side);
    // The common fields of another hole (never its part: one part has one owner).
    void AssignFrom(const MHole& other);

    // The segment count of a full circle whose chords stray at most `accuracy` from it and
    // the angle step between segments; 0 (step unchanged) for a zero radius, an accuracy
    // that is zero, negative, not a number or above the radius. Never above kMaxSegments
    // nor below minSegments otherwise.
    static constexpr int32_t kMaxSegments = 4096;
    static int32_t ComputeCircleSegments(int32_t radius, double accuracy, int32_t minSegments, double& step);

    int32_t top = 0;
    int32_t bottom = 0;
    ToolingPoint2 screenPosition;
    ToolingPoint3 position;

protected:
    // The centre's two in-plane coordinates, the local frame's x and y.
    ToolingPoint2 LocalCentre() const;
    // A point of the local frame (in-plane point, height along local z) in the part.
    ToolingPoint3 FromLocal(ToolingPoint2 p, int32_t height) const;
    // The two heights of the solid and the outline rings along local z (negated for side 2).
    int32_t SolidTop() const;
    int32_t SolidBottom() const;
    // The box from the half extents around the centre's in-plane coordinates.
    void SetBox(int32_t halfA, int32_t halfB);
    // The screen position from the position through the view.
    void ScreenPositionFromView(const CorvanCore::ViewPoint& view);
    // A new part of the mesh built by `build` in the local frame into the data set
    // (replacing and deleting any earlier one), placed at the level and by the local frame
    // into the part, visible and named after the hole.
    template <typename F>
    void MakePart(CorvanCore::DataSet* dataSet, F build);
    // Extrudes the ring (consecutive repeats skipped) between the solid's heights.
    void BuildPrism(CorvanCore::DataSet* dataSet, const std::vector<ToolingPoint2>& ring);
    // Both rings at the solid's heights into the view outline, then the screen position
    // and the box.
    void SetViewOutline(const CorvanCore::ViewPoint& view, const std::vector<ToolingPoint2>& topRing,
                        const std::vector<ToolingPoint2>& bottomRing);
};

class MHoleBox : public MHole {
public:
    MHoleBox() = default;
    MHoleBox(const MHoleBox& o) : MHole(o), width(o.width), height(o.height) {}
    static const vis::MDynClassInfo& ClassInfo();
    const vis::MDynClassInfo& GetClassInfo() const override { return ClassInfo(); }
    bool Write(MFile& file) override;
    bool Read(MFile& file) override;

    // The rectangle around the centre, from its lower left corner on.
    std::vector<ToolingPoint2> CrossSection() const;

    // A box that built nothing could be placed and combined but never cut: it is the
    // prism of its rectangle like the other box kinds.
    void BuildPart(CorvanCore::DataSet* dataSet) override;
    void DrawPlacingShape(IToolingDrawing& drawing, ToolingPoint2 screen) override;
    void ProjectOutline(const CorvanCore::ViewPoint& view) override;
    void UpdateBox() override { SetBox(width / 2, height / 2); }
    std::unique_ptr<MHole> Clone() const override { return std::make_unique<MHoleBox>(*this); }

    int32_t width = 0;
    int32_t height = 0;
};

class MHoleCutBox : public MHole {
public:
    MHoleCutBox() = default;
    MHoleCutBox(const MHoleCutBox& o)
        : MHole(o), width(o.width), height(o.height), chamferX(o.chamferX), chamferY(o.chamferY)
    {
    }
    static const vis::MDynClassInfo& ClassInfo();
    const vis::MDynClassInfo& GetClassInfo() const override { return ClassInfo(); }
    bool Write(MFile& file) override;
    bool Read(MFile& file) override;

    void SetParameters(int32_t top, int32_t bottom, int32_t width, int32_t height, int32_t level, int32_t chamferX,
                       int32_t chamferY);
    // The octagon P0-P7 around the centre, running from the left edge's lower end.
    std::vector<ToolingPoint2> CrossSection(int32_t cx, int32_t cy, int32_t hw, int32_t hh, int32_t ex,
                                            int32_t ey) const;

    void BuildPart(CorvanCore::DataSet* dataSet) override;
    void DrawPlacingShape(IToolingDrawing& drawing, ToolingPoint2 screen) override;
    void ProjectOutline(const CorvanCore::ViewPoint& view) override;
    void UpdateBox() override { SetBox(width / 2, height / 2); }
    std::unique_ptr<MHole> Clone() const override { return std::make_unique<MHoleCutBox>(*this); }

    int32_t width = 0;
    int32_t height = 0;
    int32_t chamferX = 0;
    int32_t chamferY = 0;
};

class MHoleRoundedBox : public MHole {
public:
    MHoleRoundedBox() = default;
    MHoleRoundedBox(const MHoleRoundedBox& o)
        : MHole(o), minSegments(o.minSegments), width(o.width), height(o.height), cornerRadius(o.cornerRadius),
          accuracy(o.accuracy)
    {
    }
    static const vis::MDynClassInfo& ClassInfo();
    const vis::MDynClassInfo& GetClassInfo() const override { return ClassInfo(); }
    bool Write(MFile& file) override;
    bool Read(MFile& file) override;

    void SetParameters(int32_t top, int32_t bottom, int32_t width, int32_t height, int32_t cornerRadius,
                       int32_t level, double accuracy);
    // The common fields and the rounded box's own.
    void AssignFrom(const MHoleRoundedBox& other);
    // The n + 4 ring points (n the corner arcs' segment count) around the centre at the
    // scale (1 for the solid, the zoom on screen); the four-point rectangle without arcs.
    std::vector<ToolingPoint2> Ring(int32_t cx, int32_t cy, double scale) const;

    void BuildPart(CorvanCore::DataSet* dataSet) override;
    void DrawPlacingShape(IToolingDrawing& drawing, ToolingPoint2 screen) override;
    void ProjectOutline(const CorvanCore::ViewPoint& view) override;
    void UpdateBox() override { SetBox(width / 2, height / 2); }
    std::unique_ptr<MHole> Clone() const override { return std::make_unique<MHoleRoundedBox>(*this); }

    int32_t minSegments = 4;
    int32_t width = 0;
    int32_t height = 0;
    int32_t cornerRadius = 0;
    double accuracy = 0.0;
};

class MHoleCylinder : public MHole {
public:
    MHoleCylinder() = default;
    MHoleCylinder(const MHoleCylinder& o) : MHole(o), minSegments(o.minSegments), radius(o.radius), accuracy(o.accuracy) {}
    static const vis::MDynClassInfo& ClassInfo();
    const vis::MDynClassInfo& GetClassInfo() const override { return ClassInfo(); }
    bool Write(MFile& file) override;
    bool Read(MFile& file) override;

    void BuildPart(CorvanCore::DataSet* dataSet) override;
    void DrawInEditor(IToolingDrawing& drawing, uint32_t colour, int side) override;
    void DrawPlacingShape(IToolingDrawing& drawing, ToolingPoint2 screen) override;
    void ProjectOutline(const CorvanCore::ViewPoint& view) override;
    void UpdateBox() override { SetBox(radius, radius); }
    void UpdateScreenPosition(const CorvanCore::ViewPoint& view, int) override { ScreenPositionFromView(view); }
    std::unique_ptr<MHole> Clone() const override { return std::make_unique<MHoleCylinder>(*this); }

    int32_t minSegments = 4;
    int32_t radius = 0;
    double accuracy = 0.0;
};

class MHoleCone : public MHole {
public:
    MHoleCone() = default;
    MHoleCone(const MHoleCone& o)
        : MHole(o), minSegments(o.minSegments), bottomRadius(o.bottomRadius), topRadius(o.topRadius),
          accuracy(o.accuracy), angle(o.angle)
    {
    }
    static const vis::MDynClassInfo& ClassInfo();
    const vis::MDynClassInfo& GetClassInfo() const override { return ClassInfo(); }
    bool Write(MFile& file) override;
    bool Read(MFile& file) override;

    // The bottom radius follows from the half-angle (degrees) over the height; false (the
    // values stored all the same) when either radius comes out negative.
    bool SetParameters(int32_t top, int32_t bottom, int32_t level, int32_t topRadius, double accuracy, double angle);

    void BuildPart(CorvanCore::DataSet* dataSet) override;
    void DrawInEditor(IToolingDrawing& drawing, uint32_t colour, int side) override;
    void DrawPlacingShape(IToolingDrawing& drawing, ToolingPoint2 screen) override;
    void ProjectOutline(const CorvanCore::ViewPoint& view) override;
    void UpdateBox() override { SetBox(topRadius, topRadius); }
    void UpdateScreenPosition(const CorvanCore::ViewPoint& view, int) override { ScreenPositionFromView(view); }
    std::unique_ptr<MHole> Clone() const override { return std::make_unique<MHoleCone>(*this); }

    int32_t minSegments = 4;
    int32_t bottomRadius = 0;
    int32_t topRadius = 0;
    double accuracy = 0.0;
    double angle = 0.0;
};

// The 12-point ring of an outline circle around the centre (k · 30°, y taken downwards).
std::vector<ToolingPoint2> HoleOutlineCircle(int32_t cx, int32_t cy, int32_t radius);

void RegisterHoleClasses();
