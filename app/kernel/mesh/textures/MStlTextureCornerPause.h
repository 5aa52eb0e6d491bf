#pragma once
// Keeps a mesh's texture factory out of corner replacements while an operator that keeps
// texture coordinates right itself edits the mesh: the factory would overwrite what the
// operator wrote. The factory's subscriptions are restored exactly as they were: kind 3
// again when it held it, nothing it did not hold.
#include <algorithm>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "kernel/mesh/tracking/MStlCallback.h"

class MStlTextureCornerPause {
public:
    explicit MStlTextureCornerPause(MStlBase* mesh) : m_mesh(mesh), m_factory(mesh ? mesh->FindTextureFactory() : nullptr)
    {
        if (m_factory) {
            const auto& list = mesh->GetCallbackTable()->GetList(STL_EVENT_CORNER_REPLACED);
            m_paused = std::find(list.begin(), list.end(), m_factory) != list.end();
        }
        if (m_paused)
            m_factory->Unsubscribe(STL_EVENT_CORNER_REPLACED);
    }
    ~MStlTextureCornerPause() { Resume(); }
    MStlTextureCornerPause(const MStlTextureCornerPause&) = delete;
    MStlTextureCornerPause& operator=(const MStlTextureCornerPause&) = delete;

    // A factory deleted meanwhile is not touched.
    void Resume()
    {
        if (m_paused && m_mesh->FindTextureFactory() == m_factory)
            m_factory->Subscribe(STL_EVENT_CORNER_REPLACED);
        m_paused = false;
    }

private:
    MStlBase* m_mesh;
    MStlTextureFactory* m_factory;
    bool m_paused = false;
};
