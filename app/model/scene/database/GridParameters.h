#pragma once
// The reference grid of a data set in the plane z = height about the origin: kept in the
// data set's properties under "Grid" (never copied with them) and saved with the project;
// its half-size follows the scene box each time the view sets up the camera.
#include <cstdint>

#include "xmlpersist/SAXPersist.h"

namespace CorvanCore {

class DataSet;
struct IntegerBox;

class GridParameters : public ISAXReference {
public:
    GridParameters() = default;
    // The extent restarts at the source's default extent.
    GridParameters(const GridParameters& other);
    GridParameters& operator=(const GridParameters&) = delete;

    // A spacing of 0 or less shows no grid (a negative one from a damaged project too).
    bool IsShown() const { return visible && size > 0; }
    // The thick-line period in units (size, or size times the thick-line count), in 64 bits.
    int64_t ThickPeriod() const;
    // The half-size that takes in the box, a bound on a period moving one period outward;
    // an empty box gives 0, auto extend off or no spacing the default extent.
    void AdaptToBox(const IntegerBox& box);
    // Empty at extent 0, else the square of the extent at the grid's height.
    void GetBox(IntegerBox& box) const;

    bool visible = false;
    bool axisVisible = true;
    bool autoExtend = true;
    int32_t size = 10000;
    int32_t defaultExtent = 1000000;
    int32_t autoExtendFactor = 1;
    int32_t thickLines = 10;
    int32_t height = 0;
    int32_t extent = 1000000;
};

// The data set's grid, made with the defaults on first request; null when "Grid" holds a
// value of another type.
GridParameters* GetOrCreateGridParameters(DataSet& set);

// The children of "Grid" in their saved order; the extents are not saved.
class SAXGridParameters : public MSAXPersistHelper<GridParameters> {
public:
    explicit SAXGridParameters(GridParameters* grid) : MSAXPersistHelper<GridParameters>(grid) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
};

} // namespace CorvanCore
