/*
 * Sizes, stores and saves a square grid centred on the origin. AdaptToBox sets the extent from the
 * scene box and GetBox turns that extent into a box, so a caller adapts first. The grid is reached
 * through the data set's properties, and the SAX class reads and writes it by tag name.
 */
#include "model/scene/database/GridParameters.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "kernel/mesh/elements/MSAXTypedValues.h"
#include "model/scene/core/PropertyCollection.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/items/ItemInterfaces.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace CorvanCore {

namespace {
const wchar_t* const GRID = L"Grid";

// The distance from the origin of the period line beyond a lower and an upper bound.
int64_t OuterLowerBound(int64_t v, int64_t period)
{
    // A bound already on a line also moves one period out, since the remainder is then 0: with
    // period 100000, both -250000 and -200000 give 300000. The period must not be 0, which
    // AdaptToBox makes sure of.
    return std::llabs(v + std::llabs(v) % period - period);
}
int64_t OuterUpperBound(int64_t v, int64_t period)
{
    return std::llabs(v - std::llabs(v) % period + period);
}
} // namespace

GridParameters::GridParameters(const GridParameters& other)
    : ISAXReference(other), visible(other.visible), axisVisible(other.axisVisible), autoExtend(other.autoExtend),
      size(other.size), defaultExtent(other.defaultExtent), autoExtendFactor(other.autoExtendFactor),
      thickLines(other.thickLines), height(other.height), extent(other.defaultExtent)
{
}

int64_t GridParameters::ThickPeriod() const
{
    // Widened before the multiplication, which could overflow 32 bits; a count of 0 or less leaves
    // the plain spacing.
    return thickLines > 0 ? int64_t(size) * thickLines : int64_t(size);
}

void GridParameters::AdaptToBox(const IntegerBox& box)
{
    if (!box.IsNonEmpty()) {
        extent = 0;
        return;
    }
    if (!autoExtend || size <= 0) {
        extent = defaultExtent;
        return;
    }
    const int64_t d = ThickPeriod();
    // With a period of 100000, x from -50000 to 250000 and y from 0 to 120000 give 100000, 300000,
    // 100000 and 200000, so the extent becomes 300000. The cap is there because extent has only 32
    // bits.
    const int64_t largest = std::max({OuterLowerBound(box[0], d), OuterUpperBound(box[1], d),
                                      OuterLowerBound(box[2], d), OuterUpperBound(box[3], d)});
    extent = int32_t(std::min<int64_t>(largest, INT32_MAX));
}

void GridParameters::GetBox(IntegerBox& box) const
{
    if (extent == 0) {
        box.SetEmpty();
        return;
    }
    // INT32_MIN has no positive counterpart in 32 bits, so it is raised by one before abs.
    const int32_t e = std::abs(std::max(extent, -INT32_MAX));
    box = IntegerBox(-e, e, -e, e, height, height);
}

GridParameters* GetOrCreateGridParameters(DataSet& set)
{
    IPropertyValue* value = set.GetProperty(GRID);
    if (!value) {
        auto* grid = new GridParameters();
        set.SetProperty(GRID, new PropertyNoClone<GridParameters>(grid));
        return grid;
    }
    if (auto* complex = dynamic_cast<ComplexProperty<GridParameters>*>(value))
        return complex->GetValue();
    return nullptr;
}

bool SAXGridParameters::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    GridParameters* g = GetObject();
    if (!g)
        return false;
    if (tag == L"Visible")
        return reader.ReadValue(g->visible);
    if (tag == L"AxisVisible")
        return reader.ReadValue(g->axisVisible);
    if (tag == L"AutoExtend")
        return reader.ReadValue(g->autoExtend);
    if (tag == L"Size")
        return SaxReadValue(reader, g->size);
    if (tag == L"AutoExtendFactor")
        return SaxReadValue(reader, g->autoExtendFactor);
    if (tag == L"ThickLines")
        return SaxReadValue(reader, g->thickLines);
    if (tag == L"HeightZ")
        return SaxReadValue(reader, g->height);
    return false;
}

bool SAXGridParameters::Write(MSAXWriter& writer) const
{
    const GridParameters* g = GetObject();
    // No grid counts as success with nothing written, whereas HandleTag refuses a tag without one.
    if (!g)
        return true;
    writer.WriteValue(L"Visible", g->visible);
    writer.WriteValue(L"AxisVisible", g->axisVisible);
    SaxWriteValue(writer, L"Size", g->size);
    writer.WriteValue(L"AutoExtend", g->autoExtend);
    SaxWriteValue(writer, L"AutoExtendFactor", g->autoExtendFactor);
    SaxWriteValue(writer, L"ThickLines", g->thickLines);
    SaxWriteValue(writer, L"HeightZ", g->height);
    return true;
}

} // namespace CorvanCore
