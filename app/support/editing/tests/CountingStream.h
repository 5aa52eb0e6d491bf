#pragma once
// A vertex stream that counts what a support fill writes and keeps the first corner of each
// triangle, for the tests that look at the 3D support drawing.
#include <vector>

#include "render/VertexStream.h"

// Counts what a fill writes.
class CountingStream : public IIVVertexStream<IVVertexPN> {
public:
    bool HasData() override { return false; }
    void Clear() override {}
    void Render() override {}
    void BeginTriangles() override { ++groups; }
    void BeginLines() override {}
    void BeginPoints() override {}
    void End() override {}
    void AddTriangle(const IVVertexPN& a, const IVVertexPN&, const IVVertexPN&) override
    {
        ++triangles;
        firstZ.push_back(a.position[2]);
        firstX.push_back(a.position[0]);
    }
    void AddLine(const IVVertexPN&, const IVVertexPN&) override { ++lines; }
    void AddPoint(const IVVertexPN&) override {}

    int groups = 0;
    int triangles = 0;
    int lines = 0;
    std::vector<float> firstZ;
    std::vector<float> firstX;
};
