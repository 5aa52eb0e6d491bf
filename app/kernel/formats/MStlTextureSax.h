#pragma once
// The textures of a mesh element ("Textures", one "Texture" per texture): label and flags,
// the covered triangles as triangle-table positions, six coordinates per triangle, the
// bitmap, the mapping settings and the tool parameter blocks. Blob contents are checked
// against the tables and the blob length before anything is changed.
#include <cstdint>
#include <string>
#include <vector>
#include "xmlpersist/SAXPersist.h"

class IMeshXmlTextureHandler;
class MStlBase;
class MStlTexture;

// The "Textures" part of the mesh handler.
class MSaxStlTextureFactory : public ISAXPersistHelper {
public:
    explicit MSaxStlTextureFactory(MStlBase* mesh) : m_mesh(mesh) {}

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    // Nothing without textures; always true.
    bool Write(MSAXWriter& writer) const override;

    MStlBase* GetMesh() const { return m_mesh; }

    bool SkipGeometry = false;

private:
    MStlBase* m_mesh;
};

// One texture: writes the content of a "Texture" element (the caller writes the tags) and,
// pushed on the reader, reads it.
class MSaxStlTexture : public MSAXPersistHelper<MStlTexture> {
public:
    MSaxStlTexture(MStlTexture* texture, MStlBase* mesh, bool skipGeometry);

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    void InitAfterLoading() override;
    bool Write(MSAXWriter& writer) const override;

private:
    bool ReadTriangleIndices(MSAXReader& reader);
    bool ReadCoordinates(MSAXReader& reader);
    bool ReadPixels(MSAXReader& reader);
    bool HandleParameter(const std::wstring& tag, MSAXReader& reader);
    void WriteGeometry(MSAXWriter& writer) const;

    MStlBase* m_mesh;
    bool m_skipGeometry;
    uint32_t m_count = 0;
    // Positions read from "TriangleIndices"; "TextureCoordinates" follows this order.
    std::vector<uint32_t> m_indices;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    float m_aspect = 1.0f;
    bool m_bitmapSizeRead = false;
};

// The mesh element's default texture handler (see SetMeshXmlTextureHandlerFactory).
IMeshXmlTextureHandler* CreateMeshXmlTextureHandler(MStlBase* mesh, bool skipGeometry);
