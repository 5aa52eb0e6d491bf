/*
 * Gives each triangle of a mesh a 32-bit integer and keeps that mask together with its mesh, its
 * default value and a settable name. The values live in an MDataMask built on the mesh's own
 * masks.
 */
#pragma once
// The per-triangle integer attribute of the operators, and a holder that gives a mesh one
// such mask under a name.
#include <string>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "stdbase/MDataMask.h"

using MStlTriangleIntMask = MDataMask<MStlTriangle, int32_t>;

class MStlNamedTriangleIntMask {
public:
    // The mesh is dereferenced here, so it must not be null; the name stays empty until SetName.
    MStlNamedTriangleIntMask(MStlBase* mesh, int32_t defaultValue)
        : m_mesh(mesh), m_default(defaultValue), m_mask(&mesh->GetMasks(), defaultValue)
    {
    }
    MStlNamedTriangleIntMask(const MStlNamedTriangleIntMask&) = delete;
    MStlNamedTriangleIntMask& operator=(const MStlNamedTriangleIntMask&) = delete;

    MStlBase* GetMesh() const { return m_mesh; }
    int32_t GetDefault() const { return m_default; }
    const std::wstring& GetName() const { return m_name; }
    void SetName(const std::wstring& name) { m_name = name; }
    MStlTriangleIntMask& GetMask() { return m_mask; }
    const MStlTriangleIntMask& GetMask() const { return m_mask; }

private:
    MStlBase* m_mesh;
    int32_t m_default;
    std::wstring m_name;
    MStlTriangleIntMask m_mask;
};
