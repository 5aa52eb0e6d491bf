#pragma once
// The graphs of a part's support structure (the line networks supports are built from) as
// a wireframe: one line per graph edge, positions only. The support model is above this
// layer, so it hands its surfaces over through ISupportGraphSurfaces.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "render/soft/VertexContainer.h"

// What the container reads of a support structure's surface list.
class ISupportGraphSurfaces {
public:
    using EdgeVisitor = std::function<void(const int32_t* first, const int32_t* second)>;
    virtual ~ISupportGraphSurfaces() = default;
    virtual size_t GetSurfaceCount() const = 0;
    virtual bool IsSurfaceMarked(size_t surface) const = 0;
    // Every edge of every graph feature of the surface, in feature order; each point is
    // three integer coordinates.
    virtual void ForEachGraphEdge(size_t surface, const EdgeVisitor& visit) const = 0;
};

class IVVertexContainerSupportGraphs : public IVVertexContainer<IVVertexP> {
public:
    // The surfaces are not owned and may be null (nothing to draw).
    explicit IVVertexContainerSupportGraphs(const ISupportGraphSurfaces* surfaces) : m_surfaces(surfaces) {}

    // One group of lines, begun and ended even when no surface has a graph.
    void Fill(IIVVertexStream<IVVertexP>& sink) override;
    // The renderer sets it before each draw from its render flags; a change redraws.
    void SetOnlyMarked(bool onlyMarked);
    bool IsOnlyMarked() const { return m_onlyMarked; }

private:
    const ISupportGraphSurfaces* m_surfaces;
    bool m_onlyMarked = false;
};
