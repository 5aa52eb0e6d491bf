#pragma once
// What the view's overlay pass draws for the alignment tool: the coordinate systems (the
// world's and, on the main data set, the visible user systems) with their axes, letters and
// names, and the entities of the constraint being assembled.
namespace CorvanCore {
class DataSet;
class IRenderingContext;
} // namespace CorvanCore

namespace Alignment {

void DrawCoordinateSystems(CorvanCore::IRenderingContext* context, CorvanCore::DataSet* set);
void DrawPendingEntities(CorvanCore::IRenderingContext* context, CorvanCore::DataSet* set);

} // namespace Alignment
