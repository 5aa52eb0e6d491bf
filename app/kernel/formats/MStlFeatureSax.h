#pragma once
// The feature tree of a mesh inside its mesh element of project XML: features, surfaces
// with their triangles, curves, curve sets (and the wireframe and bad-edge borders, which
// share the curve-set layout) and graphs. Triangles, curve points and graph edges are point
// indices into the element's "Vertices"; surfaces and triangles are numbered in the order
// they are written, through the mesh's surface and triangle tables.
#include <cstdint>
#include <string>
#include "kernel/formats/MStlSaxArrays.h"
#include "xmlpersist/SAXPersist.h"

class MStlBase;
class MStlFeature;
class MStlSurface;
class MStlSurfaceBorder;
class MStlSurfaceBorderContour;
class MStlGraph;
class MSAXReader;
class MSAXWriter;

// The triangles of a mesh's surfaces as one entry of the file: its name, and while the
// entry is taken whole from the writer's entry cache, where the next surface's triangles
// begin in it. `counted` stays true while every surface written gave as many triangles as
// its list counts.
struct MeshXmlTriangleEntry {
    std::string name;
    bool taken = false;
    int64_t offset = 0;
    bool counted = true;
};

// The writer's reference numbers are keyed by identity only; items that are no
// ISAXReference of their own are keyed by their address.
const ISAXReference* MeshXmlReferenceKey(const void* item);

class MSaxStlFeature : public ISAXPersistHelper {
public:
    MSaxStlFeature(MStlFeature* feature, bool skipGeometry, MeshXmlTriangleEntry* entry = nullptr)
        : m_feature(feature), m_skipGeometry(skipGeometry), m_entry(entry)
    {
    }
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    // The element's content; the caller writes the element around it.
    bool WriteItem(MSAXWriter& writer, bool compressed) const;

private:
    MStlFeature* m_feature;
    bool m_skipGeometry;
    MeshXmlTriangleEntry* m_entry;
};

class MSaxStlSurface : public ISAXPersistHelper {
public:
    MSaxStlSurface(MStlSurface* surface, bool skipGeometry, MeshXmlTriangleEntry* entry = nullptr)
        : m_surface(surface), m_skipGeometry(skipGeometry), m_layout(3, L"long"), m_entry(entry)
    {
    }
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool WriteItem(MSAXWriter& writer, bool compressed) const;

private:
    bool ReadTriangles(MSAXReader& reader);

    MStlSurface* m_surface;
    bool m_skipGeometry;
    MeshXmlArrayLayout m_layout;
    MeshXmlTriangleEntry* m_entry;
};

class MSaxStlSurfaceBorderContour : public ISAXPersistHelper {
public:
    // `curveItem`: the contour is a curve of a feature and carries a label.
    MSaxStlSurfaceBorderContour(MStlSurfaceBorderContour* contour, bool skipGeometry, bool curveItem = false);
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool WriteItem(MSAXWriter& writer, bool compressed) const;

private:
    bool ReadPoints(MSAXReader& reader);

    MStlSurfaceBorderContour* m_contour;
    MStlBase* m_mesh;
    [[maybe_unused]] bool m_skipGeometry;
    bool m_curveItem;
    MeshXmlArrayLayout m_layout;
};

class MSaxStlSurfaceBorder : public ISAXPersistHelper {
public:
    // `curveSetItem`: the border is a curve set of a feature and carries a label.
    MSaxStlSurfaceBorder(MStlSurfaceBorder* border, bool skipGeometry, bool curveSetItem = false)
        : m_border(border), m_skipGeometry(skipGeometry), m_curveSetItem(curveSetItem)
    {
    }
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool WriteItem(MSAXWriter& writer, bool compressed) const;

private:
    MStlSurfaceBorder* m_border;
    bool m_skipGeometry;
    bool m_curveSetItem;
};

class MStlGraphSax : public ISAXPersistHelper {
public:
    MStlGraphSax(MStlGraph* graph, bool skipGeometry) : m_graph(graph), m_skipGeometry(skipGeometry),
                                                         m_layout(2, L"long")
    {
    }
    ISAXReference* GetReference() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool WriteItem(MSAXWriter& writer, bool compressed) const;

private:
    bool ReadEdges(MSAXReader& reader);

    MStlGraph* m_graph;
    bool m_skipGeometry;
    MeshXmlArrayLayout m_layout;
};
