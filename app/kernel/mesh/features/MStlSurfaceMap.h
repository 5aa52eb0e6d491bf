#pragma once
// Which surface or feature of one mesh stands for a surface or feature of another, for
// operations that write triangles of a source mesh into a target mesh. Counterparts are made
// on request, with the source item's name, below the counterpart of the source's parent;
// an image table lets the caller say which target feature receives the triangles of a
// source triangle list (a mesh's root surface list or one surface).
#include <map>

class MStlBase;
class MStlFeature;
class MStlFeatureItem;
class MStlSurface;

class MStlSurfaceMap {
public:
    MStlSurfaceMap(MStlBase* source, MStlBase* target);
    MStlSurfaceMap(const MStlSurfaceMap&) = delete;
    MStlSurfaceMap& operator=(const MStlSurfaceMap&) = delete;

    MStlBase* GetSource() const { return m_source; }
    MStlBase* GetTarget() const { return m_target; }

    // The target's counterpart of a source surface, or null when there is none yet and
    // `create` is clear. A made surface takes the source's name and identifier.
    MStlSurface* MapSurface(MStlSurface* source, bool create);
    // The target's counterpart of a source feature (the source's root surface list maps to
    // the target's unless the image table says otherwise).
    MStlFeature* MapFeature(MStlFeature* source, bool create);

    // Source triangle list (the source's root surface list or a surface) -> the target
    // feature that receives its triangles.
    void SetImage(MStlFeatureItem* sourceList, MStlFeature* image) { m_images[sourceList] = image; }
    MStlFeature* GetImage(const MStlFeatureItem* sourceList) const;

private:
    MStlBase* m_source;
    MStlBase* m_target;
    std::map<const MStlFeatureItem*, MStlFeature*> m_images;
    std::map<const MStlFeature*, MStlFeature*> m_features;
    std::map<const MStlSurface*, MStlSurface*> m_surfaces;
};
