/*
 * Builds each named mask type by joining a data mask, which holds the values for the mesh
 * elements, with IAmANamedStlMask, which holds ID and label. MNamedStlMaskOf takes the finished
 * class as Derived, so creating, cloning and copying are written once and still yield the right
 * type. Create and CreateUnique offer the new mask to the mesh's list, whereas Clone does not. The
 * concrete classes choose the element, the value type, the default value and the interfaces by
 * which other code can recognise them.
 */
#pragma once
// The named masks of a part: scalar, index, vector and colour values per point,
// triangle, triangle corner, surface or graph edge.
#include <string>
#include <typeinfo>
#include "kernel/mesh/regions/IAmANamedStlMask.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlNamedMaskList.h"
#include "kernel/geometry/MMPoint.h"
#include "kernel/mesh/features/MStlGraph.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "kernel/mesh/core/MStlBaseMasks.h"

// Wraps the three colours in a struct so that they can be copied and assigned as one value, which
// a bare array does not allow.
struct MStlColorTrianglePoints {
    MStlColor colors[3] = {STL_NO_COLOR, STL_NO_COLOR, STL_NO_COLOR};
};

// Data-mask part first (registered and sized on construction), then the named part.
template <class DataBase, class Derived>
class MNamedStlMaskOf : public DataBase, public IAmANamedStlMask {
public:
    template <class V>
    MNamedStlMaskOf(MStlBase* mesh, const std::wstring& id, const std::wstring& label, const V& defaultValue)
        : DataBase(&mesh->GetMasks(), defaultValue), IAmANamedStlMask(mesh, id, label)
    {
    }

    bool CopyTo(IAmANamedStlMask* target) const override
    {
        // The types must match exactly, since the cast below relies on it: a scalar mask for
        // points does not copy to one for triangles, although both hold floats.
        if (!target || typeid(*target) != typeid(Derived))
            return false;
        auto* t = static_cast<Derived*>(target);
        // Called on Derived so that a CopyExtraTo declared there hides the empty one below; the
        // choice is made at compile time, without a virtual call.
        static_cast<const Derived*>(this)->CopyExtraTo(*t);
        t->SetLabel(GetLabel());
        t->CopyFrom(*this);
        return true;
    }

    // The copy is not entered in the list, so the caller owns it, and newId is not checked against
    // the IDs already listed.
    IAmANamedStlMask* Clone(const std::wstring& newId) const override
    {
        auto* copy = new Derived(GetMesh(), newId, GetLabel());
        try {
            CopyTo(copy);
        } catch (...) {
            delete copy;
            throw;
        }
        return copy;
    }

    // Listed unless the ID is taken; then the caller owns the mask.
    static Derived* Create(MStlBase* mesh, const std::wstring& id, const std::wstring& label)
    {
        auto* mask = new Derived(mesh, id, label);
        try {
            mesh->GetNamedMaskList().Add(mask);
        } catch (...) {
            delete mask;
            throw;
        }
        // Returned in both cases; Find(id) gives back this very mask only if the list took it.
        return mask;
    }

    static Derived* CreateUnique(MStlBase* mesh, const std::wstring& name)
    {
        std::wstring id = name;
        MStlNamedMaskList& list = mesh->GetNamedMaskList();
        // Only the ID is altered: on an empty list, two calls with "Height" give the IDs "Height"
        // and "Height~1", both labelled "Height".
        list.MakeUniqueId(id);
        if (list.Find(id))
            return nullptr;
        return Create(mesh, id, name);
    }

protected:
    // Fallback for kinds that copy nothing beyond the label and the values.
    template <class D>
    void CopyExtraTo(D&) const
    {
    }
};

// Shortens the declaration of kinds whose data part is MDataMaskNumeric; the inherited constructor
// still takes the default value as its fourth argument.
template <class T, class V, class Derived>
class MNamedStlMaskBase : public MNamedStlMaskOf<MDataMaskNumeric<T, V>, Derived> {
public:
    using MNamedStlMaskOf<MDataMaskNumeric<T, V>, Derived>::MNamedStlMaskOf;
};

// The unit dimension travels with the values; it is not interpreted here.
class MStlUnitDimension {
public:
    int32_t GetUnitDimension() const { return m_unitDimension; }
    void SetUnitDimension(int32_t d) { m_unitDimension = d; }

protected:
    int32_t m_unitDimension = 0;
};

// Expanded in each class rather than placed in MStlUnitDimension: there the name would be found in
// two base classes and the call in CopyTo would be ambiguous.
#define HVN_NAMED_MASK_EXTRA_UNIT                                                                                   \
    template <class D>                                                                                             \
    void CopyExtraTo(D& target) const                                                                              \
    {                                                                                                              \
        target.SetUnitDimension(GetUnitDimension());                                                               \
    }

class MStlScalarMaskTriangles : public MNamedStlMaskBase<MStlTriangle, float, MStlScalarMaskTriangles>,
                                public MStlUnitDimension,
                                public IScalarMask {
public:
    // Create and Clone build masks with new Derived(mesh, id, label), so each kind must keep a
    // constructor that takes these three arguments.
    MStlScalarMaskTriangles(MStlBase* mesh, const std::wstring& id, const std::wstring& label)
        : MNamedStlMaskBase(mesh, id, label, 0.0f)
    {
    }
    HVN_NAMED_MASK_EXTRA_UNIT
};

class MStlScalarMaskPoints : public MNamedStlMaskBase<MStlPoint, float, MStlScalarMaskPoints>,
                             public MStlUnitDimension,
                             public IScalarMask {
public:
    MStlScalarMaskPoints(MStlBase* mesh, const std::wstring& id, const std::wstring& label)
        : MNamedStlMaskBase(mesh, id, label, 0.0f)
    {
    }
    HVN_NAMED_MASK_EXTRA_UNIT
};

class MStlScalarMaskGraphEdges : public MNamedStlMaskBase<MStlGraphEdge, float, MStlScalarMaskGraphEdges>,
                                 public MStlUnitDimension,
                                 public IScalarMask {
public:
    MStlScalarMaskGraphEdges(MStlBase* mesh, const std::wstring& id, const std::wstring& label)
        : MNamedStlMaskBase(mesh, id, label, 0.0f)
    {
    }
    HVN_NAMED_MASK_EXTRA_UNIT
};

class MStlIndexMaskPoints : public MNamedStlMaskBase<MStlPoint, uint32_t, MStlIndexMaskPoints>, public IIndexMask {
public:
    MStlIndexMaskPoints(MStlBase* mesh, const std::wstring& id, const std::wstring& label)
        : MNamedStlMaskBase(mesh, id, label, uint32_t(0))
    {
    }
};

class MStlIndexMaskTriangles : public MNamedStlMaskOf<MDataMask<MStlTriangle, uint32_t>, MStlIndexMaskTriangles>,
                               public IIndexMask {
public:
    // The default is 4294967295 where the other index masks use 0, so code that handles several
    // kinds must not take 0 for the default here.
    MStlIndexMaskTriangles(MStlBase* mesh, const std::wstring& id, const std::wstring& label)
        : MNamedStlMaskOf(mesh, id, label, uint32_t(0xFFFFFFFFu))
    {
    }
};

// Has no IIndexMask base, so a dynamic_cast to that interface fails for this kind.
class MStlIndexMaskGraphEdges : public MNamedStlMaskBase<MStlGraphEdge, uint32_t, MStlIndexMaskGraphEdges> {
public:
    MStlIndexMaskGraphEdges(MStlBase* mesh, const std::wstring& id, const std::wstring& label)
        : MNamedStlMaskBase(mesh, id, label, uint32_t(0))
    {
    }
};

class MStlVectorMaskPoints
    : public MNamedStlMaskOf<MDataMask<MStlPoint, MMPoint3d<float>>, MStlVectorMaskPoints>,
      public MStlUnitDimension {
public:
    MStlVectorMaskPoints(MStlBase* mesh, const std::wstring& id, const std::wstring& label)
        : MNamedStlMaskOf(mesh, id, label, MMPoint3d<float>())
    {
    }
    HVN_NAMED_MASK_EXTRA_UNIT
};

// Its unit dimension stays with the target on CopyTo.
class MStlVectorMaskTriangles
    : public MNamedStlMaskOf<MDataMask<MStlTriangle, MMPoint3d<float>>, MStlVectorMaskTriangles>,
      public MStlUnitDimension {
public:
    // CopyExtraTo is the empty fallback here: cloning a mask whose unit dimension is 2 gives a
    // copy with 0.
    MStlVectorMaskTriangles(MStlBase* mesh, const std::wstring& id, const std::wstring& label)
        : MNamedStlMaskOf(mesh, id, label, MMPoint3d<float>())
    {
    }
};

// The IColorMask base is what makes MStlNamedMaskList::Add file this mask under the colour masks.
class MStlColorMaskPoints : public MNamedStlMaskOf<MDataMask<MStlPoint, MStlColor>, MStlColorMaskPoints>,
                            public IColorMask {
public:
    MStlColorMaskPoints(MStlBase* mesh, const std::wstring& id, const std::wstring& label)
        : MNamedStlMaskOf(mesh, id, label, STL_NO_COLOR)
    {
    }
};

class MStlColorMaskTriangles : public MNamedStlMaskOf<MDataMask<MStlTriangle, MStlColor>, MStlColorMaskTriangles>,
                               public IColorMask {
public:
    MStlColorMaskTriangles(MStlBase* mesh, const std::wstring& id, const std::wstring& label)
        : MNamedStlMaskOf(mesh, id, label, STL_NO_COLOR)
    {
    }
};

class MStlColorMaskTrianglePoints
    : public MNamedStlMaskOf<MDataMask<MStlTriangle, MStlColorTrianglePoints>, MStlColorMaskTrianglePoints>,
      public IColorMask {
public:
    // The default comes from the struct's own initialisers, so all three colours of a triangle
    // start as STL_NO_COLOR.
    MStlColorMaskTrianglePoints(MStlBase* mesh, const std::wstring& id, const std::wstring& label)
        : MNamedStlMaskOf(mesh, id, label, MStlColorTrianglePoints())
    {
    }
};

class MStlColorMaskSurfaces : public MNamedStlMaskOf<MDataMask<MStlSurface, MStlColor>, MStlColorMaskSurfaces>,
                              public IColorMask {
public:
    MStlColorMaskSurfaces(MStlBase* mesh, const std::wstring& id, const std::wstring& label)
        : MNamedStlMaskOf(mesh, id, label, STL_NO_COLOR)
    {
    }
};

#undef HVN_NAMED_MASK_EXTRA_UNIT
