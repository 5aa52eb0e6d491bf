#pragma once
// A textured part's mesh as vertex streams: each visible texture becomes a texture object on
// the back-end and a stream of its triangles with their texture coordinates; the triangles
// drawn without a texture go into two untextured passes (no coordinates at all, and only
// hidden textures). Visibility, normals, colours and caching follow the plain and coloured
// containers; a change of mode, colour or visible textures drops everything, and the next
// draw uploads and fills again.
#include <cstdint>
#include <memory>
#include <vector>

#include "render/mesh/MeshContainers.h"

class MStlBase;
class MStlTexture;
class IVTexture;

class IVVertexContainerSTLDataTrianglesTextured {
public:
    explicit IVVertexContainerSTLDataTrianglesTextured(MStlBase* mesh);
    virtual ~IVVertexContainerSTLDataTrianglesTextured();
    IVVertexContainerSTLDataTrianglesTextured(const IVVertexContainerSTLDataTrianglesTextured&) = delete;
    IVVertexContainerSTLDataTrianglesTextured& operator=(const IVVertexContainerSTLDataTrianglesTextured&) = delete;

    // Dynamic: every draw uploads the textures and refills. A new value releases everything.
    void SetDynamic(bool dynamic);
    // Colour mode draws each triangle in its own colour, untextured ones without a colour in
    // `colour` (red, green, blue, alpha in 0..1; a negative alpha is opaque). Equal values
    // change nothing; any difference (a component that is not a number always differs)
    // stores them and releases everything.
    void SetColour(bool colourMode, const float colour[4]);
    void SetSmooth(bool smooth);
    // Texture blend mode handed to every upload (2 unless set).
    void SetBlendMode(int mode) { m_blendMode = mode; }

    void Draw(IVRender* render, bool faces = true, bool edges = false, uint32_t edgeColour = 0);
    // Drops texture objects, streams and the normal cache.
    virtual void Release();

    bool IsDynamic() const { return m_dynamic; }
    bool IsSmooth() const { return m_smooth; }
    bool GetColourMode() const { return m_colourMode; }
    const float* GetColour() const { return m_colour; }
    MStlBase* GetMesh() const { return m_mesh; }
    SharedNormalCache* GetCache() const { return m_cache.get(); }

    // One visible texture's drawing; the container's entry list of the current mode.
    class Entry;
    size_t GetEntryCount() const { return m_entries.size(); }
    MStlTexture* GetEntryTexture(size_t i) const;
    IVTexture* GetEntryTextureObject(size_t i) const;
    // How often the entry's texture was uploaded.
    int GetEntryUploads(size_t i) const;
    IIVVertexStreamBase* GetEntryStream(size_t i) const;
    // The untextured passes of each mode; null before their first draw.
    IVVertexContainer<IVVertexPN>* GetPlainPass(int pass) const { return m_plain[pass & 1].get(); }
    IVVertexContainer<IVVertexPNC>* GetPlainColouredPass(int pass) const { return m_plainColoured[pass & 1].get(); }

private:
    template <class V>
    class TextureEntry;
    template <class V>
    class PlainPass;
    friend class Entry;
    template <class V>
    friend class TextureEntry;
    template <class V>
    friend class PlainPass;

    // The triangle lists of the untextured pass, null when the mesh has no textures at all.
    bool PlainLists(int pass, const std::vector<MStlTriangle*>*& standard, const std::vector<uint32_t>*& compact);
    // Run by each fill before its walk: the shared normals of this draw, made once.
    void PrepareSmooth(bool immediate);
    std::vector<MStlTexture*> VisibleTextures() const;

    MStlBase* m_mesh;
    bool m_dynamic = false;
    bool m_colourMode = false;
    bool m_smooth = false;
    float m_colour[4] = {-1.f, -1.f, -1.f, -1.f};
    int m_blendMode = 2;
    std::unique_ptr<SharedNormalCache> m_cache;
    // This draw's preparation: done, and whether it built the compact fans.
    bool m_prepared = false;
    bool m_builtFans = false;
    // This draw is on the software back-end: its streams take no texture coordinates and no
    // shared normals. Decided once a draw, so every pass and fill agrees.
    bool m_immediate = false;
    std::vector<std::unique_ptr<Entry>> m_entries;
    std::vector<MStlTexture*> m_entryTextures;
    std::unique_ptr<IVVertexContainer<IVVertexPN>> m_plain[2];
    std::unique_ptr<IVVertexContainer<IVVertexPNC>> m_plainColoured[2];
};
