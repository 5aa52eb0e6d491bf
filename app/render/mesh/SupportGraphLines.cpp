/*
 * Draws support graph edges as lines: the fill skips unmarked surfaces when only marked ones are
 * wanted, and hands both ends of each remaining edge to the sink as float positions.
 */
#include "render/mesh/SupportGraphLines.h"

namespace {

IVVertexP Vertex(const int32_t* p)
{
    return IVVertexP{{float(p[0]), float(p[1]), float(p[2])}};
}

} // namespace

void IVVertexContainerSupportGraphs::Fill(IIVVertexStream<IVVertexP>& sink)
{
    sink.BeginLines();
    // A null surface list counts as zero surfaces and leaves an empty group.
    const size_t count = m_surfaces ? m_surfaces->GetSurfaceCount() : 0;
    for (size_t s = 0; s < count; ++s) {
        if (m_onlyMarked && !m_surfaces->IsSurfaceMarked(s))
            continue;
        m_surfaces->ForEachGraphEdge(s, [&sink](const int32_t* a, const int32_t* b) { sink.AddLine(Vertex(a), Vertex(b)); });
    }
    sink.End();
}

void IVVertexContainerSupportGraphs::SetOnlyMarked(bool onlyMarked)
{
    if (onlyMarked == m_onlyMarked)
        return;
    m_onlyMarked = onlyMarked;
    // A static stream keeps the lines of the other setting until it is refilled.
    Invalidate();
}
