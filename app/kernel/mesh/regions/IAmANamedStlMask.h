#pragma once
// The interface of the masks that belong to a part: an ID unique within the part's
// list, a free label, and copying between masks of the same class.
#include <string>
#include "stdbase/MDataMask.h"

class MStlBase;

class IColorMask {
public:
    virtual ~IColorMask() = default;
};

class IScalarMask {
public:
    virtual ~IScalarMask() = default;
};

class IIndexMask {
public:
    virtual ~IIndexMask() = default;
};

class IAmANamedStlMask {
public:
    IAmANamedStlMask(MStlBase* mesh, std::wstring id, std::wstring label)
        : m_mesh(mesh), m_id(std::move(id)), m_label(std::move(label))
    {
    }
    IAmANamedStlMask(const IAmANamedStlMask&) = delete;
    IAmANamedStlMask& operator=(const IAmANamedStlMask&) = delete;
    virtual ~IAmANamedStlMask() = default;

    // Copies label, extra field, values and default when the target is of exactly this
    // class; otherwise false and nothing changes. The ID is never copied.
    virtual bool CopyTo(IAmANamedStlMask* target) const = 0;
    virtual bool IsToBeSaved() const { return true; }
    // A copy on the same mesh, registered there but not listed.
    virtual IAmANamedStlMask* Clone(const std::wstring& newId) const
    {
        (void)newId;
        return nullptr;
    }

    MStlBase* GetMesh() const { return m_mesh; }
    const std::wstring& GetMaskId() const { return m_id; }
    const std::wstring& GetLabel() const { return m_label; }
    void SetLabel(const std::wstring& label) { m_label = label; }

private:
    MStlBase* m_mesh;
    std::wstring m_id;
    std::wstring m_label;
};
