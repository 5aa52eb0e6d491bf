#pragma once
// The slice preview's cut of each part at one height, kept while the part's mesh, its
// placement and the height stay the same, so that a frame of an unchanged preview cuts
// nothing. Cuts to be made anew are made together: the parts of different meshes on several
// threads, the parts of one mesh on one, and a mesh keeps its thread from one height to the
// next, so the slicer's sweep over it is used again.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class M2DSliceContourLayer;
class MStlBase;

namespace CorvanCore {
class Part;
}

class SlicePreviewCuts {
public:
    struct Source {
        const CorvanCore::Part* part;
        MStlBase* mesh;
    };

    SlicePreviewCuts();
    ~SlicePreviewCuts();
    SlicePreviewCuts(const SlicePreviewCuts&) = delete;
    SlicePreviewCuts& operator=(const SlicePreviewCuts&) = delete;

    // Each source's cut at the height (internal units), in the sources' order, placed as its
    // part is; the cuts of parts no longer listed are given up.
    std::vector<const M2DSliceContourLayer*> Update(const std::vector<Source>& sources, int32_t height);
    void Clear();
    // The part's cut (from the last Update) with further contours inside it: the k-th of
    // `count` lies k × `offset` (internal units) in from the cut. Kept with the cut; none for a
    // count or offset not above 0, or a part Update did not cut.
    std::vector<const M2DSliceContourLayer*> Inside(const CorvanCore::Part* part, int32_t count, int32_t offset);
    // How many cuts were made since construction.
    int64_t GetCutCount() const { return m_made; }

private:
    struct Cut;
    std::map<const CorvanCore::Part*, std::unique_ptr<Cut>> m_cuts;
    int64_t m_made = 0;
};
