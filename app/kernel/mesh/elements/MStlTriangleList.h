#pragma once
// A list of triangle nodes of one mesh. A live list (a surface's) keeps the point fans,
// the change trackers and the observers up to date; other lists are plain containers.
#include <cstdint>
#include "kernel/mesh/containers/DList.h"
#include "kernel/mesh/elements/MStlElements.h"

class MStlBase;
class MStlFeatureItem;

class MStlTriangleNodes : public D_LIST<MStlTriangle> {
public:
    // A fresh triangle: links, corners and normal zero, attributes 00 80 00 00.
    Node* NewNode() override { return new Node(); }
};

class MStlTriangleList {
public:
    explicit MStlTriangleList(MStlBase* mesh) : m_mesh(mesh) {}
    MStlTriangleList(const MStlTriangleList&) = delete;
    MStlTriangleList& operator=(const MStlTriangleList&) = delete;
    virtual ~MStlTriangleList();

    // A slot from the mesh's triangle store, in no list yet.
    virtual MStlTriangle* NewTriangle();
    // Back to the store's free list.
    virtual void ReleaseTriangle(MStlTriangle* t);

    void Append(MStlTriangle* t);
    // Takes the node out of this list without releasing it.
    void Remove(MStlTriangle* t);
    // As Remove, but a live list leaves the corners' fans and their changed flags to the
    // caller, who thins the fans of many removals at once.
    void RemoveLeavingFans(MStlTriangle* t);
    void RemoveAll();
    // Forgets every node without unlinking one by one (the slots are dropped whole with
    // their store); the trackers hear one change.
    void ForgetAll();
    // Moves a node from its list into this one, before `position` or at the tail.
    void Splice(MStlTriangle* t, MStlTriangle* position = nullptr);
    void GrowRaw(uint32_t n);
    void SetCorners(MStlTriangle* t, MStlPoint* a, MStlPoint* b, MStlPoint* c);

    MStlTriangle* GetHead() const { return m_nodes.head ? &m_nodes.head->value : nullptr; }
    MStlTriangle* GetTail() const { return m_nodes.tail ? &m_nodes.tail->value : nullptr; }
    uint32_t GetCount() const { return m_nodes.count; }
    MStlBase* GetMesh() const { return m_mesh; }
    MStlFeatureItem* GetItem() const { return m_item; }
    void SetItem(MStlFeatureItem* item) { m_item = item; }
    bool IsLive() const { return m_live; }
    void SetLive(bool live) { m_live = live; }
    MStlTriangleNodes& Nodes() { return m_nodes; }

    // Links at the tail with no live bookkeeping.
    void LinkTail(MStlTriangle* t)
    {
        m_nodes.LinkTail(MStlTriangleNode::FromValue(t));
        t->attributes[1] &= uint8_t(~STL_TRI_LIST_BITS);
        t->owner = this;
    }

private:
    void LiveRemoveSteps(MStlTriangle* t);
    void TellRemoval(MStlTriangle* t);
    void Unlink(MStlTriangle* t);

    MStlTriangleNodes m_nodes;
    MStlBase* m_mesh;
    MStlFeatureItem* m_item = nullptr;
    bool m_live = false;
};
