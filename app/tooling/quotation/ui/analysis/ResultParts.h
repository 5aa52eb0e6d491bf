#pragma once
// An analysis result that stands in the scene as a part of its own (the undercut slabs, the
// mill's wall bands, the curvature and wall-thickness twins): placed like the quoted part, named after it and the analysis, in the
// analysis colour, its coming and going undoable steps. The slot never trusts its pointers:
// undo may have taken a part out or brought a former one back, and another document may
// have replaced the scene, so a part is looked for among the scene's items, and its
// identity compared, before it is touched.
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/mesh/tracking/MStlRevisionGuid.h"

class MStlBase;
namespace CorvanCore {
class Database;
class Part;
} // namespace CorvanCore

namespace quotation::analysis_ui {

// The part still stands among the scene's items as the one of that identity. Its pointer is
// compared before anything of it is read, so a part that undo deleted is never touched, and
// one whose memory a new part took is told apart by its identity.
bool StandsInScene(CorvanCore::Database* scene, const CorvanCore::Part* part, const MStlRevisionSystem::MGuid& identity);

class SceneResultPart {
public:
    // The part of a copy of the mesh, with the mesh's marks, takes the place of the former
    // ones in the active data set of `scene`, as one undo step; nothing without a scene, and
    // no part for a mesh without triangles.
    void Place(CorvanCore::Database* scene, MStlBase& mesh, const CorvanCore::Part& quoted,
               const std::wstring& name, uint32_t colour, bool shown);
    // Every part the slot placed that is still in the scene goes, as one undo step.
    void Remove(CorvanCore::Database* scene);
    void Show(CorvanCore::Database* scene, bool shown);
    // The newest part the slot placed that is still among the scene's items; null without.
    CorvanCore::Part* Live(CorvanCore::Database* scene) const;

private:
    struct Placed {
        CorvanCore::Part* part;
        MStlRevisionSystem::MGuid identity;
    };
    std::vector<CorvanCore::Part*> LiveParts(CorvanCore::Database* scene) const;

    CorvanCore::Database* m_scene = nullptr;
    std::vector<Placed> m_placed;
};

} // namespace quotation::analysis_ui
