// Support graphs as line groups: every edge of the drawn surfaces, begun and ended always.
#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "render/mesh/SupportGraphLines.h"
#include "KeepingStub.h"

namespace {

using Edge = std::array<int32_t, 6>;

class Surfaces : public ISupportGraphSurfaces {
public:
    struct Surface {
        bool marked;
        std::vector<Edge> edges;
    };
    std::vector<Surface> surfaces;
    size_t GetSurfaceCount() const override { return surfaces.size(); }
    bool IsSurfaceMarked(size_t s) const override { return surfaces[s].marked; }
    // An Edge is six numbers, the start point and then the end point, so the visitor gets a
    // pointer to the first number and one to the fourth.
    void ForEachGraphEdge(size_t s, const EdgeVisitor& visit) const override
    {
        for (const Edge& e : surfaces[s].edges)
            visit(e.data(), e.data() + 3);
    }
};

// Begin and End calls as text, and the vertices added between them.
struct Sink : keeping::KeepingStream<IVVertexP> {
    Sink() : KeepingStream(false) {}
    std::string calls;
    void BeginLines() override
    {
        // The call is noted and then handed on, as KeepingStream is what collects the vertices.
        calls += "(";
        KeepingStream::BeginLines();
    }
    void End() override { calls += ")"; }
    void AddLine(const IVVertexP& a, const IVVertexP& b) override
    {
        calls += "-";
        KeepingStream::AddLine(a, b);
    }
};

TEST(SupportGraphLines, EdgesOfTheDrawnSurfacesBetweenOneBeginAndEnd)
{
    Surfaces model;
    // Two edges unmarked, one edge marked and one surface empty: 2 + 1 + 0 = 3 dashes for all of
    // them, 1 for the marked alone.
    model.surfaces = {{false, {{0, 0, 0, 10, 0, 0}, {10, 0, 0, 10, -20, 5}}},
                      {true, {{1, 2, 3, 4, 5, 2147483647}}},
                      {false, {}}};
    struct Row {
        const char* what;
        std::vector<Surfaces::Surface> surfaces;
        bool onlyMarked;
        std::string calls;
    } rows[] = {
        {"no surfaces", {}, false, "()"},
        {"surfaces without graphs", {{true, {}}, {false, {}}}, false, "()"},
        {"only marked, none marked", {model.surfaces[0], model.surfaces[2]}, true, "()"},
        {"all", model.surfaces, false, "(---)"},
        {"only marked", model.surfaces, true, "(-)"},
    };
    for (const Row& row : rows) {
        Surfaces source;
        source.surfaces = row.surfaces;
        // The container is given an address, so the source is declared before it and outlives it.
        IVVertexContainerSupportGraphs container(&source);
        container.SetOnlyMarked(row.onlyMarked);
        Sink sink;
        container.Fill(sink);
        EXPECT_EQ(sink.calls, row.calls) << row.what;
    }

    // Without SetOnlyMarked, marked and unmarked surfaces are both drawn: three edges, six
    // vertices.
    IVVertexContainerSupportGraphs container(&model);
    Sink sink;
    container.Fill(sink);
    ASSERT_EQ(sink.vertices.size(), 6u);
    // A float cannot hold 2147483647 exactly; the converted coordinate and this literal both round
    // to 2147483648, so the exact comparison holds.
    const float expected[6][3] = {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, -20, 5}, {1, 2, 3}, {4, 5, 2147483647.f}};
    for (size_t i = 0; i < 6; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(sink.vertices[i].position[k], expected[i][k]) << i << " " << k;

    // A null source is drawn like a model without surfaces: begun, ended, nothing between.
    IVVertexContainerSupportGraphs empty(nullptr);
    Sink nothing;
    empty.Fill(nothing);
    EXPECT_EQ(nothing.calls, "()");
}

} // namespace
