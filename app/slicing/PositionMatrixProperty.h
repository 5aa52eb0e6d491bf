#pragma once
// The transform-valued persistent property, type name "PositionMatrix": its XML text is the
// 16 matrix values as the project files write a transform; its undo record the 16 values as
// doubles (a property read back from undo data would otherwise come back as identity).
// Two are equal when the transforms are (AreTransformsEqual).
#include "kernel/geometry/transforms/MMTransform.h"
#include "slicing/properties/PersistentProperties.h"

namespace persistentproperties {
template <>
struct Traits<MMTransformMatrix> {
    static const wchar_t* Name() { return L"PositionMatrix"; }
    static bool Equal(const MMTransformMatrix& a, const MMTransformMatrix& b) { return AreTransformsEqual(a, b); }
    static bool Write(MSAXWriter& w, const MMTransformMatrix& v);
    static bool Read(MSAXReader& r, MMTransformMatrix& v);
    static bool Save(MFile& f, const MMTransformMatrix& v);
    static bool Load(MFile& f, MMTransformMatrix& v, int depth);
};
} // namespace persistentproperties

// Registers the type name's creator (once; later calls do nothing). Readers of property
// sets that may hold transforms call it before reading.
void RegisterPositionMatrixProperty();
