#pragma once
// The drilling points the user indicates on a part: circle centres with a diameter and a
// depth, in internal length units. One list lives for the whole run (the points dialog owns
// it); it is kept as a small XML file of its own, drawn in the views while the dialog shows
// and exported as IGES point files or a milling macro.
#include <array>
#include <cstdint>
#include <list>
#include <string>

#include "xmlpersist/SAXPersist.h"

class CDC;
class MMTransformMatrix;
namespace CorvanCore {
class IRenderingContext;
}

namespace IgesPoints {

class IgesPoint : public ISAXPersist {
public:
    IgesPoint() = default;
    IgesPoint(const IgesPoint&) = default;
    IgesPoint& operator=(const IgesPoint&) = default;

    void Clear();

    // The dialog's cells, in user units.
    void SetX(double value);
    void SetY(double value);
    void SetZ(double value);
    void SetDiameter(double value);
    void SetDepth(double value);

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    // Diameters and depths closer than this (user units) count as equal.
    double tolerance = 0.001;
    int32_t label = 0;
    std::array<int32_t, 3> center{0, 0, 0};
    int32_t diameter = 0;
    int32_t depth = 0;
};

// Diameter, then depth (both in user units, within the first point's tolerance), then label.
struct IgesPointLess {
    bool operator()(const IgesPoint& a, const IgesPoint& b) const;
};

class IgesPointsData : public ISAXPersist {
public:
    void Reset();
    IgesPoint& AddPoint(const std::array<int32_t, 3>& centre, int32_t diameter);
    // Throws std::out_of_range when no point has the label.
    IgesPoint& FindByLabel(int32_t label);
    // False when no point has the label.
    bool RemoveByLabel(int32_t label);

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    void HandleEndTag(const std::wstring& tag) override;
    bool Write(MSAXWriter& writer) const override;

    // The list as a file of its own; false when any step fails.
    bool SaveToFile(const std::wstring& path) const;
    // Read into a fresh list which replaces this one only when the whole file was read; the
    // list stays as it was otherwise. The label counter follows the highest label read.
    bool LoadFromFile(const std::wstring& path);

    uint8_t shown = 0;
    std::list<IgesPoint> points;
    int32_t nextLabel = 1;

private:
    IgesPoint m_readPoint;
};

// The segments of a drawn circle of the diameter (internal units), 8 at least.
int CircleSegmentCount(int32_t diameter);
// The circle of the point (a spoke from the centre, then the closed circle) and its label
// box, projected through the view transformation into the context's device context.
// Nothing for a diameter of 0 or less.
void DrawIgesPointCircle(const IgesPoint& point, CDC& dc, const MMTransformMatrix& view);
void DrawIgesPointLabel(const IgesPoint& point, CDC& dc, const MMTransformMatrix& view);
// All circles, then all labels, while the list is shown.
void DrawIgesPoints(const IgesPointsData& data, CorvanCore::IRenderingContext* context);

} // namespace IgesPoints
