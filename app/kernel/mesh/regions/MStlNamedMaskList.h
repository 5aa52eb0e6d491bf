#pragma once
// The named masks of one mesh: looked up by ID, kept in order of entry, colour masks
// apart from the others. The list owns every mask entered in it.
#include <list>
#include <map>
#include <string>
#include "kernel/mesh/regions/IAmANamedStlMask.h"

class MStlNamedMaskList {
public:
    explicit MStlNamedMaskList(MStlBase* mesh) : m_mesh(mesh) {}
    MStlNamedMaskList(const MStlNamedMaskList&) = delete;
    MStlNamedMaskList& operator=(const MStlNamedMaskList&) = delete;
    ~MStlNamedMaskList();

    IAmANamedStlMask* Find(const std::wstring& id) const;
    void MakeUniqueId(std::wstring& id) const;
    // Does nothing when the ID is taken: the caller keeps the mask.
    void Add(IAmANamedStlMask* mask);
    // Deletes the mask when it was listed.
    void Remove(IAmANamedStlMask* mask);
    void Clear();

    const std::list<IAmANamedStlMask*>& GetAllMasks() const { return m_all; }
    const std::list<IAmANamedStlMask*>& GetOtherMasks() const { return m_other; }
    const std::list<IAmANamedStlMask*>& GetColorMasks() const { return m_colors; }

private:
    MStlBase* m_mesh;
    std::map<std::wstring, IAmANamedStlMask*> m_byId;
    std::list<IAmANamedStlMask*> m_all;
    std::list<IAmANamedStlMask*> m_other;
    std::list<IAmANamedStlMask*> m_colors;
};
