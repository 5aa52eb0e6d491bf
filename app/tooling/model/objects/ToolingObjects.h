#pragma once
// The tooling scene objects: operands (the meshes and features that take part in tooling
// operations), features drawn in the 2D tooling editor (holes and sweeps), and operations
// (one mesh operand combined with one feature). They are objects of the visual object
// model: registered by class tag, written and read as nested class chunks, each class
// chunk holding the identity (outermost chunk only), the base class's chunk and a DATA
// chunk of the class's own stored fields.
#include <array>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "model/scene/items/ItemInterfaces.h"
#include "visual/Dependency.h"

class MFile;
namespace CorvanCore {
class DataSet;
class Part;
class ViewPoint;
} // namespace CorvanCore

struct ToolingPoint2 {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const ToolingPoint2&) const = default;
};

struct ToolingPoint3 {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    bool operator==(const ToolingPoint3&) const = default;
};

// Half away from zero, held within the int32 range (NaN gives 0).
int32_t ToolingRound(double v);
// Whether `bytes` more bytes lie before a DATA chunk's end.
bool ToolingDataFits(MFile& file, int64_t end, int64_t bytes);

// The 2D editor's drawing surface in pixels, y growing downwards. The editor draws the
// placing shapes inverted (each pixel's colour turned round, so drawing twice erases) and
// every figure unfilled.
class IToolingDrawing {
public:
    virtual ~IToolingDrawing() = default;
    // Pixels per internal length unit.
    virtual double Zoom() const = 0;
    // Inverted drawing on (the previous mode kept) or back to the previous mode.
    virtual void BeginInverted() = 0;
    virtual void EndInverted() = 0;
    // A solid pen of width 1 in the colour (a COLORREF), or back to the previous pen.
    virtual void BeginPen(uint32_t colour) = 0;
    virtual void EndPen() = 0;
    virtual void Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    virtual void Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    virtual void Polyline(const std::vector<ToolingPoint2>& points) = 0;
    virtual void Polygon(const std::vector<ToolingPoint2>& points) = 0;
};

// A mesh or a feature taking part in operations.
class MToolingOperand : public vis::MDependency {
public:
    MToolingOperand() = default;
    // The fields but never the part: two operands must not delete one part.
    MToolingOperand(const MToolingOperand& other);
    MToolingOperand& operator=(const MToolingOperand&) = delete;
    // Lets go of every link first, so that no operation keeps pointing here.
    ~MToolingOperand() override;

    // "TLPRND", DATA 2.0, on "MDependency".
    static const vis::MDynClassInfo& ClassInfo();
    const vis::MDynClassInfo& GetClassInfo() const override { return ClassInfo(); }
    bool Write(MFile& file) override;
    bool Read(MFile& file) override;
    // This class's chunk as a base part of a derived class's chunk.
    bool WriteOperandPart(MFile& file);
    bool ReadOperandPart(MFile& file);

    void SetName(const std::wstring& text) { name = text; }
    // The part takes the operand's name.
    void ApplyNameToPart();

    uint8_t visible = 1;
    // Not stored; null after reading.
    CorvanCore::Part* part = nullptr;
    std::wstring name;
    int16_t reserved = 0;
};

// A shape drawn in the 2D tooling editor, punched or swept along the editor's axis `side`.
// Destroying a feature deletes its part (through its database when it lies in one).
class MToolingFeature : public MToolingOperand, public CorvanCore::ISelectable {
public:
    MToolingFeature() = default;
    // Visible, name, side and level; the outlines start empty and the part is not shared.
    MToolingFeature(const MToolingFeature& other);
    ~MToolingFeature() override;

    // "TLFEAT" on "MToolingOperand"; abstract.
    static const vis::MDynClassInfo& ClassInfo();
    const vis::MDynClassInfo& GetClassInfo() const override { return ClassInfo(); }
    bool WriteFeaturePart(MFile& file);
    bool ReadFeaturePart(MFile& file);

    virtual void BuildPart(CorvanCore::DataSet* dataSet) = 0;
    // The placed feature in the colour (a COLORREF) when `side` is the editor's axis.
    virtual void DrawInEditor(IToolingDrawing& /*drawing*/, uint32_t /*colour*/, int /*side*/) {}
    // The shape at a screen point while it is being placed, inverted.
    virtual void DrawPlacingShape(IToolingDrawing& drawing, ToolingPoint2 screen) = 0;
    virtual void ProjectOutline(const CorvanCore::ViewPoint& view) = 0;
    // The smallest distance to the feature for picking in the editor, at most `bound`.
    virtual int32_t CornerDistance(ToolingPoint2 point, int side, int32_t bound) const = 0;
    // Strictly inside the box along axis 1, 2, 3 (x, y, z); false for any other axis.
    virtual bool IsInsideBox(int32_t value, int axis) const;

    // Deletes the part (detached from its database when it lies in one) and forgets it.
    void DeletePart();

    int32_t level = 0;
    uint8_t side = 0;
    std::vector<ToolingPoint2> outline;
    std::vector<ToolingPoint3> viewOutline;
    // Empty (min above max) until the feature computes it.
    std::array<int32_t, 3> boxMin{1, 1, 1};
    std::array<int32_t, 3> boxMax{0, 0, 0};
};

// A feature swept along a polyline drawn in the editor.
class MToolingSweep : public MToolingFeature {
public:
    MToolingSweep() = default;
    // The level is kept negated for side 2, as the editor's y axis runs the other way.
    MToolingSweep(uint8_t side, const std::vector<ToolingPoint2>& outline, double paramA, double paramB, double paramC,
                  double paramD, int32_t level, uint8_t pairTwoEnabled, uint8_t modeFlag);
    // The feature's copy and the six values; the working data starts empty.
    MToolingSweep(const MToolingSweep& o)
        : MToolingFeature(o), paramA(o.paramA), paramB(o.paramB), paramC(o.paramC), paramD(o.paramD),
          pairTwoEnabled(o.pairTwoEnabled), modeFlag(o.modeFlag)
    {
    }

    // "TLSWP", DATA 2.0 (34 bytes), on "MToolingFeature".
    static const vis::MDynClassInfo& ClassInfo();
    const vis::MDynClassInfo& GetClassInfo() const override { return ClassInfo(); }
    bool Write(MFile& file) override;
    bool Read(MFile& file) override;

    // The outline's points in the scene: the plane's two axes of the side, the level along
    // the third.
    std::vector<ToolingPoint3> ScenePoints() const;
    // The round tube of radius paramA (chords within paramB) along the outline in the scene,
    // closed into a ring when modeFlag is set, its corners rounded with radius paramC (chords
    // within paramD) when pairTwoEnabled is. No part when the outline is too short or the
    // tube would run into itself.
    void BuildPart(CorvanCore::DataSet* dataSet) override;
    void DrawPlacingShape(IToolingDrawing&, ToolingPoint2) override {}
    // Each outline point at the level (scaled by the view's zoom) taken back into part
    // coordinates.
    void ProjectOutline(const CorvanCore::ViewPoint& view) override;
    int32_t CornerDistance(ToolingPoint2, int, int32_t bound) const override { return bound; }

    // Working data of the editor; never stored.
    std::vector<ToolingPoint2> workA, workB, workC;
    std::list<ToolingPoint2> workList;
    std::vector<ToolingPoint3> workD, workE;

    double paramA = 0, paramB = 0, paramC = 0, paramD = 0;
    uint8_t pairTwoEnabled = 0;
    uint8_t modeFlag = 0;
};

// A mesh operand: the moulded part itself or another mesh the features are applied to.
class MToolingStlData : public MToolingOperand {
public:
    MToolingStlData() = default;

    // "TLSTLD", DATA 2.0 (5 bytes), on "MToolingOperand".
    static const vis::MDynClassInfo& ClassInfo();
    const vis::MDynClassInfo& GetClassInfo() const override { return ClassInfo(); }
    bool Write(MFile& file) override;
    bool Read(MFile& file) override;

    uint8_t isTarget = 1;
    uint8_t flagTwo = 0;
    uint8_t locked = 0;
    int16_t reserved = 0;
};

// One requested combination of a mesh operand and a feature. The operation depends on
// both (their counters no longer delete them: their owner does).
class MToolingOperation : public vis::MDependency {
public:
    MToolingOperation() = default;
    MToolingOperation(MToolingStlData* target, MToolingFeature* tool, int16_t kind);
    // The fields and the same two inputs.
    MToolingOperation(const MToolingOperation& other);
    MToolingOperation& operator=(const MToolingOperation&) = delete;
    ~MToolingOperation() override;

    // "TLPRTN", DATA 2.0 (8 bytes), on "MDependency".
    static const vis::MDynClassInfo& ClassInfo();
    const vis::MDynClassInfo& GetClassInfo() const override { return ClassInfo(); }
    bool Write(MFile& file) override;
    bool Read(MFile& file) override;

    MToolingStlData* target = nullptr;
    MToolingFeature* tool = nullptr;
    MToolingOperand* extra = nullptr;
    int16_t valueA = 0, valueB = 0, valueC = 0;
    int16_t kind = 0;

private:
    void LinkInputs();
};

// Enters the tooling and hole classes in the program's class registry; before tooling
// chunks are read (static libraries drop records nobody calls for).
void RegisterToolingClasses();
