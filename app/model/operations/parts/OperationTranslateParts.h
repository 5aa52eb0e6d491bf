#pragma once
// Parts (and other placeable items, such as slice stacks) moved as one undoable step: by one
// integer offset (the interactive handles commit their drags so, kind 35), or each item by
// an offset of its own (the translate dialog's absolute moves). A part whose mesh carries
// supports and that rises or sinks moves with its mesh instead of its placement, so that the
// supports follow the mesh and are built again down to the platform.
#include <cstdint>
#include <map>
#include <vector>

#include "model/operations/undo/OperationTemplates.h"

namespace CorvanCore {

class IDataItem;
class Part;

class OperationTranslateParts : public OperationUndoFile<ParametersDummy> {
public:
    struct ItemMove {
        IDataItem* item = nullptr;
        int32_t offset[3] = {0, 0, 0};
    };

    // `others`: items moved with the parts; those that cannot be placed are skipped.
    OperationTranslateParts(const std::vector<Part*>& parts, const int32_t offset[3],
                            const std::vector<IDataItem*>& others = {}, int32_t kind = 35);
    // Parts and placeable items, each by its own offset; items that cannot be placed are
    // skipped.
    OperationTranslateParts(const std::vector<ItemMove>& moves, int32_t kind);
    // Copies of the parts move instead of the parts (the slice stacks move themselves): with
    // meshes of their own and names unique in the database while the main data set is
    // active, else virtual copies; grouped parts' copies form new groups.
    void SetDuplicate(bool duplicate);
    bool IsDuplicate() const { return m_duplicate; }
    const std::vector<Part*>& GetCopies() const { return m_copies; }
    bool _DoOperation() override;
    // A duplicate made in the main data set also records the meshes, so that redo brings
    // the copies back with theirs; so does a move of supported parts in Z, which moves
    // meshes (and may give moved parts a mesh of their own in the main data set).
    bool SaveState(bool before) override;
    // The one offset of the first form; the first move's in the second.
    const int32_t* GetOffset() const { return m_offset; }
    const std::vector<ItemMove>& GetMoves() const { return m_moves; }

private:
    void Add(IDataItem* item, const int32_t offset[3]);
    // A typed move (kind 40) takes the part's attached coordinate systems and measurements along.
    void FollowPart(Part* part, const int32_t offset[3]) const;
    // The mesh carries supports and the move has a Z part.
    static bool MovesWithMesh(const Part* part, const int32_t offset[3]);
    // Supported parts that share their mesh with parts that do not move get one of their own.
    void SeparateMovedMeshes();
    // The mesh's points (and so its supports) moved by the offset and the part's placement
    // folded into them; every other part showing the mesh keeps its place, or takes its own
    // offset when it moves too.
    void MoveMesh(Part* part, const int32_t offset[3], const std::map<Part*, const int32_t*>& offsets) const;

    std::vector<ItemMove> m_moves;
    int32_t m_offset[3] = {0, 0, 0};
    bool m_duplicate = false;
    bool m_movesMeshes = false;
    std::vector<Part*> m_copies;
};

} // namespace CorvanCore
