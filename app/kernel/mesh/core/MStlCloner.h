#pragma once
// Copies a mesh (or parts of it, several times) into another: points, triangles with their
// attributes and colours, the feature tree in order; observers of the source copy their own
// data on event 8. While a cloner lives it is registered under (source, target).
#include <cstdint>
#include <map>
#include <memory>
#include <vector>
#include <boost/shared_ptr.hpp>
#include "stdbase/MDataMask.h"
#include "kernel/mesh/elements/MStlElements.h"

class MStlBase;
class MStlFeature;
class MStlFeatureItem;
class MStlSurface;
class MStlGraph;
class MStlTexture;
struct MStlGraphEdge;
class MStlFeatureItemCurve;
class MStlFeatureItemCurveSet;
class MStlSurfaceBorderContour;
class IProgressDelegate;
class MStlProgressSteps;

class MStlClonerItemMap {
public:
    MStlClonerItemMap(MStlBase* source, MStlBase* target);
    MStlFeature* MapFeature(MStlFeature* f);
    MStlSurface* MapSurface(MStlSurface* s, bool create);
    MStlFeatureItem* MapCurve(MStlFeatureItem* c);
    MStlFeatureItem* MapCurveSet(MStlFeatureItem* c);
    MStlGraph* MapGraph(MStlGraph* g);
    // The target's copy of a source texture, made (factory and all) on first request.
    MStlTexture* MapTexture(MStlTexture* t);
    std::map<MStlTexture*, MStlTexture*>& TextureMap() { return m_textureOf; }

private:
    MStlBase* m_source;
    MStlBase* m_target;
    MDataMask<MStlSurface, MStlSurface*> m_targetSurfaceOf;
    MDataMask<MStlSurface, const MStlSurface*> m_sourceSurfaceOf;
    std::map<MStlFeature*, MStlFeature*> m_featureOf;
    std::map<MStlFeatureItem*, MStlFeatureItem*> m_curveOf, m_curveSetOf;
    std::map<MStlGraph*, MStlGraph*> m_graphOf;
    std::map<MStlTexture*, MStlTexture*> m_textureOf;
};

class MStlCloner {
public:
    class Transformation {
    public:
        virtual ~Transformation() = default;
        virtual void Transform(int32_t& x, int32_t& y, int32_t& z) = 0;
    };

    MStlCloner(MStlBase* source, MStlBase* target);
    MStlCloner(const MStlCloner&) = delete;
    MStlCloner& operator=(const MStlCloner&) = delete;
    virtual ~MStlCloner();

    void Copy();
    virtual MStlTriangle* CopyTriangle(MStlSurface* target, MStlTriangle* source);
    virtual void CopySurfaceList();
    virtual void CopyCurveList();
    virtual void CopyGraphFeature();
    // The edge between the mapped end points, added to the target graph; null when the
    // ends map to one point or, with skipDuplicateEdges, such an edge exists already.
    virtual MStlGraphEdge* CopyGraphEdge(MStlGraph* target, MStlGraphEdge* edge);
    void CopyGraph(MStlGraph* graph);
    // The mapped item receives the source's contour points (mapped), parameters and corners.
    void CopyCurve(MStlFeatureItemCurve* curve);
    void CopyCurveSet(MStlFeatureItemCurveSet* set);
    // The source's named masks, by the copy flags, onto the mapped elements.
    void CopyNamedMasks();

    MStlPoint* MapPoint(MStlPoint* p);
    MStlTriangle* MapTriangle(MStlTriangle* t) const { return m_triangleMap.GetInfo(*t); }
    void CopyFeature(MStlFeature* f);
    void CopyPoints();
    void ForgetPointMappings();
    MStlClonerItemMap& GetItemMap() { return *m_itemMap; }
    MStlBase* GetSource() const { return m_source; }
    MStlBase* GetTarget() const { return m_target; }

    int32_t mode = 0;
    Transformation* transformation = nullptr;
    bool copyColourMasks = true;
    bool copyScalarMasks = true;
    bool copyVectorMasks = true;
    bool copyIndexMasks = true;
    bool invertTriangles = false;
    bool singleSurface = false;
    bool mergePoints = false;
    bool skipDuplicateEdges = false;
    // Hears "Copying stl"; empty reports nowhere.
    boost::shared_ptr<IProgressDelegate> progressDelegate;

private:
    void ProgressStep();
    // The rest of a triangle's copy once the target has it (null: nothing made).
    MStlTriangle* AddCopy(MStlTriangle* source, MStlTriangle* made);
    // A surface's triangles, in order, with the result of CopyTriangle for each.
    void CopyTriangles(MStlSurface* target, const std::vector<MStlTriangle*>& sources);
    void CopyContourPoints(const MStlSurfaceBorderContour& from, MStlSurfaceBorderContour& to);

    MStlBase* m_source;
    MStlBase* m_target;
    std::unique_ptr<MStlClonerItemMap> m_itemMap;
    MDataMask<MStlPoint, MStlPoint*> m_pointMap;
    MDataMask<MStlTriangle, MStlTriangle*> m_triangleMap;
    // Present only while Copy runs.
    std::unique_ptr<MStlProgressSteps> m_progress;
};

MStlCloner* FindActiveCloner(const MStlBase* source, const MStlBase* target);

// The running cloner of the pair, or a new one that the holder deletes.
class MStlClonerHolder {
public:
    MStlClonerHolder(MStlBase* source, MStlBase* target);
    ~MStlClonerHolder();
    MStlClonerHolder(const MStlClonerHolder&) = delete;
    MStlClonerHolder& operator=(const MStlClonerHolder&) = delete;
    MStlCloner* cloner;
    bool owned;
};

// Copies the source into the target with the given mode; the target keeps its own name.
int CopyMeshKeepingName(MStlBase* target, MStlBase* source, int32_t mode);
