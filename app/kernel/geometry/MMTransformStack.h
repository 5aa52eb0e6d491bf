#pragma once
// A transform made of an ordered sequence of other transforms, owned by the
// stack. For elements E1 ... En (E1 at the front) a point p maps to
// E1(E2(...En(p)...)): the element appended last is applied first.
#include "kernel/geometry/transforms/MMTransform.h"

#include <deque>

class MMTransformStack : public MMTransform {
public:
    MMTransformStack() = default;
    // Clones every element, so that the copy shares nothing.
    MMTransformStack(const MMTransformStack& other);
    MMTransformStack& operator=(const MMTransformStack& other);

    bool Transform(MMPoint3d<double>& out, const MMPoint3d<double>& in, bool isVector) const override;
    bool InverseTransform(MMPoint3d<double>& out, const MMPoint3d<double>& in, bool isVector) const override;
    ~MMTransformStack() override;
    MMTransform* Clone() const override;
    // A stack offers no single matrix.
    bool GetMatrix(float m[16]) const override;
    using MMTransform::GetMatrix;
    bool Invert() override;
    bool IsIdentity() const override;

    // Takes ownership of `t` (a heap transform; null is ignored).
    void Append(MMTransform* t);
    std::size_t GetCount() const { return m_elements.size(); }
    const MMTransform* GetFront() const { return m_elements.empty() ? nullptr : m_elements.front(); }
    const MMTransform* GetAt(std::size_t i) const { return m_elements[i]; }
    // Same count and pairwise equal elements in order.
    bool IsEqual(const MMTransformStack& other) const;

private:
    void Clear();

    std::deque<MMTransform*> m_elements;
};
