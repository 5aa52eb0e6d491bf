#pragma once
// Textures carried from one mesh into another: copies of the textures themselves, and an
// observer that gives each triangle an operation derives in the target the textures of
// its source triangle.
#include <map>
#include "kernel/mesh/tracking/MStlCallback.h"

class MStlBase;
class MStlTexture;
class MStlTextureFactory;

using MStlTextureMap = std::map<MStlTexture*, MStlTexture*>;

// Gives the target a copy (settings, bitmap, parameter blocks; no triangles) of every
// texture of the source, appended in the source's order, and records source -> copy in
// `map`. With `replace` the target's own factory goes first. A source without a factory
// copies nothing and leaves the map as it was; target and source the same mesh: nothing.
void CopyTexturesInto(MStlBase* target, MStlTextureMap& map, MStlBase* source, bool replace);

// Lives on the target while an operation derives triangles there from the source; each
// event 6 (new triangle, source triangle) of the pair adds the new triangle to the copies
// of the source triangle's textures, with interpolated coordinates. The copies stay.
class MStlBaseCopyTriangleAttributes : public MStlCallback {
public:
    MStlBaseCopyTriangleAttributes(MStlBase* source, MStlBase* target);
    ~MStlBaseCopyTriangleAttributes() override;
    void Notify(int event, void* data) override;

    MStlBase* GetSource() const { return m_source; }
    MStlBase* GetTarget() const { return m_target; }
    bool IsSubscribed() const { return m_subscribed; }
    MStlTextureFactory* GetSourceFactory() const { return m_sourceFactory; }
    const MStlTextureMap& GetTextureMap() const { return m_textureOf; }

private:
    MStlBase* m_source;
    MStlBase* m_target;
    bool m_subscribed = false;
    MStlTextureFactory* m_sourceFactory = nullptr;
    MStlTextureMap m_textureOf;
};
