#pragma once
// What the translation handles and the translate-along-line mode move, without knowing
// what it is: a reference point, the start state of a drag, moves by an integer offset
// from that start, and a final commit.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "kernel/geometry/MMPoint.h"
#include "kernel/geometry/transforms/MMTransform.h"

struct MStlPoint;
namespace CorvanCore {
class IDataItem;
class Part;
} // namespace CorvanCore
namespace HandleSupport {
class MovedPartFollowers;
}

class IInteractiveObjectTransformer {
public:
    virtual ~IInteractiveObjectTransformer() = default;
    virtual bool HasObjects() = 0;
    virtual void BeginDrag() = 0;
    virtual void EndDrag(int32_t commitArgument) = 0;
    // Moves the objects to their start plus the whole offset (never on top of the last step).
    virtual bool ApplyOffset(const MMPoint3d<int32_t>& offset) = 0;
    virtual bool GetReferencePoint(MMPoint3d<int32_t>& point) = 0;
};

// The selected parts of the active data set, and with `includeSlices` its selected slice
// stacks of the movable kind. Steps preview as one undoable action; the end puts the items
// back and runs one translate operation by the whole offset; the previews and that
// operation are one undo step. Measured features on a part follow each step.
class InteractiveTranslatorSelectedPartsAndSlices : public IInteractiveObjectTransformer {
public:
    explicit InteractiveTranslatorSelectedPartsAndSlices(bool includeSlices);
    ~InteractiveTranslatorSelectedPartsAndSlices() override;
    bool HasObjects() override;
    void BeginDrag() override;
    void EndDrag(int32_t commitArgument) override;
    bool ApplyOffset(const MMPoint3d<int32_t>& offset) override;
    bool GetReferencePoint(MMPoint3d<int32_t>& point) override;
    // The parts back at their start, then moved by the offset as one undoable operation.
    bool Commit(const MMPoint3d<int32_t>& offset, int32_t commitArgument);

    bool IncludesSlices() const { return m_includeSlices; }

private:
    std::vector<CorvanCore::IDataItem*> MovedSlices() const;

    bool m_includeSlices;
    std::unique_ptr<HandleSupport::MovedPartFollowers> m_followers;
    std::map<CorvanCore::IDataItem*, MMTransformMatrix> m_startTransforms;
    // The operation manager's sequence counter at the grab, while a drag is on.
    std::optional<int32_t> m_sequenceAtGrab;
};

// One point of a support graph's mesh. Each step tells the mesh the point moved from where
// it stood; the end rebuilds the point index once.
class InteractiveTranslatorSupportStlGraphVertex : public IInteractiveObjectTransformer {
public:
    explicit InteractiveTranslatorSupportStlGraphVertex(MStlPoint* vertex = nullptr) : m_vertex(vertex) {}
    void SetVertex(MStlPoint* vertex) { m_vertex = vertex; }
    bool HasObjects() override { return m_vertex != nullptr; }
    void BeginDrag() override;
    void EndDrag(int32_t commitArgument) override;
    bool ApplyOffset(const MMPoint3d<int32_t>& offset) override;
    bool GetReferencePoint(MMPoint3d<int32_t>& point) override;

private:
    MStlPoint* m_vertex;
    MMPoint3d<double> m_start{0, 0, 0};
};

// The whole offset of a placement from its start, per axis. Subtracted in 64 bits so that
// placements far from the origin commit exactly the offset the preview showed.
MMPoint3d<int32_t> TranslationOffset(const MMTransformMatrix& start, const MMTransformMatrix& current);
