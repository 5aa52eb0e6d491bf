/*
 * Draws the data set's grid as up to three line batches: thin lines, thick lines and the two axes.
 * DrawGrid sets a material colour before each batch, because the vertices carry a position and no
 * colour, and AddLines walks the same multiples of the spacing once per kind, picking the ones
 * that belong to it. When the axes are visible, the lines through the origin are left to the axis
 * batch, so they are not drawn twice.
 */
#include "model/scene/render/GridDrawing.h"

#include <algorithm>
#include <memory>

#include "model/scene/core/IPreferences.h"
#include "model/scene/database/GridParameters.h"
#include "model/scene/items/ItemInterfaces.h"
#include "model/scene/render/RenderingContext.h"
#include "render/ColorPacking.h"
#include "render/Render.h"
#include "render/RenderFactory.h"
#include "render/VertexFormats.h"
#include "render/VertexStream.h"

namespace CorvanCore {

namespace {

enum class Lines { Thin, Thick };

void Colour(IVRender* renderer, const wchar_t* name, MColor fallback)
{
    const MColor c = GetPreference<MColor>(L"Visualisation/Colors/Other", name, fallback);
    const float rgba[4] = {c.red, c.green, c.blue, 1};
    renderer->SetMaterialColor(PackColorRGBA(rgba));
}

// The lines of one kind at multiples of the spacing: x = ±i across the y range, then
// y = ±j across the x range.
void AddLines(IIVVertexStream<IVVertexP>& stream, const GridParameters& grid, Lines kind, int64_t hx, int64_t hy)
{
    const int64_t size = grid.size;
    // A period of 0 means that no line is thick, so the thin pass takes them all. With spacing 10
    // and a period of 50, the lines at 0, 50 and 100 are thick.
    const int64_t thick = grid.thickLines > 0 ? grid.ThickPeriod() : 0;
    const float z = float(grid.height);
    const auto wanted = [&](int64_t i) {
        if (i == 0 && grid.axisVisible)
            return false;
        const bool isThick = thick > 0 && i % thick == 0;
        return kind == Lines::Thick ? isThick : !isThick;
    };
    const auto walk = [&](int64_t half, int64_t across, bool alongY) {
        // Rounds down to whole spacings: a half extent of 105 with spacing 10 ends at 100. The
        // spacing must not be 0.
        const int64_t last = std::min(half / size, kGridMaxLinesPerSide) * size;
        for (int64_t i = 0; i <= last; i += size) {
            if (!wanted(i))
                continue;
            for (const int64_t at : {i, -i}) {
                const float a = float(at), lo = float(-across), hi = float(across);
                if (alongY)
                    stream.AddLine(IVVertexP{{a, lo, z}}, IVVertexP{{a, hi, z}});
                else
                    stream.AddLine(IVVertexP{{lo, a, z}}, IVVertexP{{hi, a, z}});
                // 0 and -0 are the same line.
                if (at == 0)
                    break;
            }
        }
    };
    walk(hx, hy, true);
    walk(hy, hx, false);
}

} // namespace

void DrawGrid(DataSet& set, IRenderingContext* context)
{
    IVRender* renderer = context ? context->GetRenderer() : nullptr;
    GridParameters* grid = GetOrCreateGridParameters(set);
    if (!renderer || !grid || !grid->IsShown())
        return;
    IntegerBox box;
    grid->GetBox(box);
    if (!box.IsNonEmpty())
        return;
    // Widened to 64 bits because the extent of a 32-bit box can exceed int32_t. Just the size of
    // the box counts: the lines run to both sides of the origin.
    const int64_t hx = (int64_t(box[1]) - box[0]) / 2, hy = (int64_t(box[3]) - box[2]) / 2;
    std::unique_ptr<IIVVertexStream<IVVertexP>> stream(CreateVertexStream<IVVertexP>(renderer, true, false));
    if (!stream)
        return;
    Colour(renderer, L"grid_secondary", MColor(0.6f, 0.6f, 0.6f, 1));
    stream->BeginLines();
    AddLines(*stream, *grid, Lines::Thin, hx, hy);
    stream->End();
    if (grid->thickLines > 0) {
        Colour(renderer, L"grid_primary", MColor(0.9f, 0.9f, 0.9f, 1));
        stream->BeginLines();
        AddLines(*stream, *grid, Lines::Thick, hx, hy);
        stream->End();
    }
    if (grid->axisVisible) {
        Colour(renderer, L"grid_main", MColor(0.9f, 0.1f, 0.1f, 1));
        const float z = float(grid->height), x = float(hx), y = float(hy);
        stream->BeginLines();
        stream->AddLine(IVVertexP{{0, -y, z}}, IVVertexP{{0, y, z}});
        stream->AddLine(IVVertexP{{-x, 0, z}}, IVVertexP{{x, 0, z}});
        stream->End();
    }
}

} // namespace CorvanCore
