#pragma once
// An analysis result that stands in the scene as a part of its own (the undercut slabs, the
// mill's wall bands): placed like the quoted part, named after it and the analysis, in the
// analysis colour, its coming and going undoable steps. The slot never trusts its pointer:
// undo may have taken the part out and another document may have replaced the scene, so
// the part is looked for among the scene's items before it is touched.
#include <cstdint>
#include <string>

class MStlBase;
namespace CorvanCore {
class Database;
class Part;
} // namespace CorvanCore

namespace quotation::analysis_ui {

class SceneResultPart {
public:
    // The part of a copy of the mesh takes the place of the former one in the active data
    // set of `scene`, as one undo step; nothing without a scene, and no part for a mesh
    // without triangles.
    void Place(CorvanCore::Database* scene, const MStlBase& mesh, const CorvanCore::Part& quoted,
               const std::wstring& name, uint32_t colour, bool shown);
    // Out of the scene as one undo step; nothing when it is no longer there.
    void Remove(CorvanCore::Database* scene);
    void Show(CorvanCore::Database* scene, bool shown);
    // The part while it is still among the scene's items; null otherwise.
    CorvanCore::Part* Live(CorvanCore::Database* scene) const;

private:
    CorvanCore::Database* m_scene = nullptr;
    CorvanCore::Part* m_part = nullptr;
};

} // namespace quotation::analysis_ui
