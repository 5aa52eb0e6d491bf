/*
 * Keeps the ID map, the list in order of entry and the two lists by kind in step, so that a listed
 * mask stands in the map, in m_all and in one of m_colors or m_other. Remove and Clear tell the
 * mesh's triangle colours to forget a mask before deleting it.
 */
#include "kernel/mesh/regions/MStlNamedMaskList.h"
#include <algorithm>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlTriangleColors.h"

MStlNamedMaskList::~MStlNamedMaskList()
{
    while (!m_all.empty())
        Remove(m_all.front());
}

IAmANamedStlMask* MStlNamedMaskList::Find(const std::wstring& id) const
{
    const auto it = m_byId.find(id);
    return it == m_byId.end() ? nullptr : it->second;
}

void MStlNamedMaskList::MakeUniqueId(std::wstring& id) const
{
    if (!Find(id))
        return;
    // With "Rim" and "Rim~1" taken, n = 1 fails and the ID becomes "Rim~2".
    for (unsigned long long n = 1;; ++n) {
        std::wstring candidate = id + L"~" + std::to_wstring(n);
        if (!Find(candidate)) {
            id = std::move(candidate);
            return;
        }
    }
}

void MStlNamedMaskList::Add(IAmANamedStlMask* mask)
{
    if (!mask || m_byId.count(mask->GetMaskId()))
        return;
    m_byId.emplace(mask->GetMaskId(), mask);
    m_all.push_back(mask);
    try {
        (dynamic_cast<IColorMask*>(mask) ? m_colors : m_other).push_back(mask);
    } catch (...) {
        m_all.pop_back();
        m_byId.erase(mask->GetMaskId());
        throw;
    }
}

void MStlNamedMaskList::Remove(IAmANamedStlMask* mask)
{
    if (!mask)
        return;
    m_other.remove(mask);
    m_colors.remove(mask);
    const auto it = m_byId.find(mask->GetMaskId());
    // Another mask may be listed under the same ID, and its entry must stay.
    if (it != m_byId.end() && it->second == mask)
        m_byId.erase(it);
    if (m_mesh)
        m_mesh->GetTriangleColors().ForgetMask(mask);
    const auto pos = std::find(m_all.begin(), m_all.end(), mask);
    if (pos != m_all.end()) {
        m_all.erase(pos);
        delete mask;
    }
}

void MStlNamedMaskList::Clear()
{
    std::list<IAmANamedStlMask*> all;
    // The members are emptied first, so no lookup finds a mask while they are being deleted.
    all.swap(m_all);
    m_byId.clear();
    m_other.clear();
    m_colors.clear();
    for (IAmANamedStlMask* m : all) {
        if (m_mesh)
            m_mesh->GetTriangleColors().ForgetMask(m);
        delete m;
    }
}
