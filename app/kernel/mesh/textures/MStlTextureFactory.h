#pragma once
// The textures of one mesh and every triangle's chain of texture links, kept right while
// the mesh is edited (triangles removed, derived, inverted, corners replaced), cleared or
// copied into another mesh; also the lists of triangles drawn without a texture.
#include <vector>
#include "kernel/mesh/tracking/MChangeTracker.h"
#include "stdbase/MDataMask.h"
#include "kernel/mesh/tracking/MStlCallback.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/textures/MStlTexture.h"

class MStlTextureFactory : public MStlCallback {
public:
    using MMaskCoordinates = MDataMask<MStlTriangle, MStlTextureCoordinatesEx*>;

    explicit MStlTextureFactory(MStlBase* mesh);
    ~MStlTextureFactory() override;
    void Notify(int event, void* data) override;

    MStlTexture* CreateTexture();
    // Unlists the texture and drops its links; the texture itself stays.
    void RemoveTexture(MStlTexture* texture);
    void DeleteAllTextures();

    // After a topology change every texture's triangle arrays and border, and the plain
    // lists, are stale; readers call this first.
    void ValidateCache();
    // List 0: triangles without any texture; list 1: triangles whose textures are all
    // hidden, once per hidden texture carrying them. Standard storage only (else empty).
    const std::vector<MStlTriangle*>& GetPlainTriangles(int list);
    // The same lists as positions, compact storage only.
    const std::vector<uint32_t>& GetPlainTriangleIndices(int list);
    void MarkPlainStale() { m_plainValid[0] = m_plainValid[1] = false; }
    // For the reduction operators: listen to point replacements (no action is taken).
    void SubscribeToPointReplacement();

    const std::vector<MStlTexture*>& GetTextures() const { return m_textures; }
    // Positions past the mask's end carry no chain.
    bool HasPosition(uint32_t index) const { return index < m_coordinates.GetCount(); }
    MStlTextureCoordinatesEx* GetChain(const MStlTriangle* triangle) const { return GetChainAt(triangle->index); }
    MStlTextureCoordinatesEx* GetChainAt(uint32_t index) const
    {
        return HasPosition(index) ? m_coordinates.GetInfoAt(index) : nullptr;
    }
    void SetChain(const MStlTriangle* triangle, MStlTextureCoordinatesEx* head) { SetChainAt(triangle->index, head); }
    void SetChainAt(uint32_t index, MStlTextureCoordinatesEx* head)
    {
        if (HasPosition(index))
            m_coordinates.SetInfoAt(index, head);
    }
    MStlBase* GetFactoryMesh() const { return m_mesh; }

    static uint32_t CountTexturesOfTriangle(const MStlTriangle* triangle);
    static void GetTexturesOfTriangle(std::vector<MStlTexture*>& textures, const MStlTriangle* triangle);

private:
    void FreeChain(uint32_t index);
    void OnCornerReplaced(const MStlEventCorner& e);
    void OnTriangleCreated(MStlTriangle* triangle, MStlTriangle* source);
    void CopyInto(MStlBase* source, MStlBase* target);

    MStlBase* m_mesh;
    MMaskCoordinates m_coordinates;
    std::vector<MStlTexture*> m_textures;
    MCacheSlot m_cacheSlot;
    bool m_plainValid[2] = {false, false};
    std::vector<MStlTriangle*> m_plainTriangles[2];
    std::vector<uint32_t> m_plainIndices[2];
};

// Deletes the mesh's textures that no triangle uses any more (a split or a separation
// leaves them behind); with a texture given, only that one when unused. Returns how many
// went.
uint32_t RemoveUnusedTextures(MStlTexture* only, MStlBase* mesh);
