#pragma once
// One triangle mesh as the content of an element of a project file ("Mesh", "Stl",
// "BasePlateStl"; the caller writes the element around it): label, storage, vertices as a
// blob, the feature tree, optionally the compressed block, material, build properties,
// masks, textures, wireframe and bad edges, face groups, the identity card, the position and
// the mesh's dependencies. Reading puts the mesh in the storage the owner asks for.
#include <cstdint>
#include <memory>
#include <string>
#include "kernel/mesh/tracking/MStlStorageState.h"
#include "kernel/mesh/elements/MStlIndexing.h"
#include "kernel/formats/MStlSaxArrays.h"
#include "xmlpersist/SAXPersist.h"

class MStlBase;
class MSAXReader;
class MSAXWriter;

struct MeshXmlSettings {
    // No vertex or triangle data and no wireframe, bad-edge or face-group element.
    bool SkipGeometry = false;
    // 0 as stored, 1 standard, 2 compact, 3 on disk, 4 keep the mesh's storage.
    int32_t StorageOnRead = 1;
    bool ReadIdCardLinks = true;
    // 0 blobs; 1, 2, 3 the compressed block (2 with surface indices, 3 with triangle IDs).
    int32_t Compression = 0;
    bool WriteId = false;
    bool WriteWireframe = false;
    bool WriteBadEdges = false;
};

// The textures of a mesh element ("Textures"), supplied by the texture persistence
// (CreateMeshXmlTextureHandler by default). With null installed, no "Textures" element is
// written and a "Textures" element read is skipped.
class IMeshXmlTextureHandler {
public:
    virtual ~IMeshXmlTextureHandler() = default;
    virtual bool Write(MSAXWriter& writer, bool skipGeometry) = 0;
    // Whether the tag is the handler's (it may push handlers for it).
    virtual bool HandleTag(const std::wstring& tag, MSAXReader& reader) = 0;
    virtual void InitAfterLoading() {}
};
using MeshXmlTextureHandlerFactory = IMeshXmlTextureHandler* (*)(MStlBase* mesh, bool skipGeometry);
void SetMeshXmlTextureHandlerFactory(MeshXmlTextureHandlerFactory factory);

// "Ambient", "Diffuse", "Specular", "Emissive" (unsigned packed colours) and "Shininess".
class MStlMaterialSax : public ISAXPersistHelper {
public:
    explicit MStlMaterialSax(MStlBase* mesh) : m_mesh(mesh) {}
    bool Write(MSAXWriter& writer) const override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;

private:
    MStlBase* m_mesh;
};

class MSaxStlBase : public ISAXPersistHelper {
public:
    explicit MSaxStlBase(MStlBase* mesh);
    ~MSaxStlBase() override;
    MSaxStlBase(const MSaxStlBase&) = delete;
    MSaxStlBase& operator=(const MSaxStlBase&) = delete;

    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    void HandleEndTag(const std::wstring& tag) override;
    void InitAfterLoading() override;
    bool Write(MSAXWriter& writer) const override;

    MStlBase* GetMesh() const { return m_mesh; }
    bool HasError() const { return m_error; }
    // Ends the point table begun at the end of "Vertices" (the owner's choice of when).
    void EndPointTable();

    MeshXmlSettings Settings;
    uint32_t OnDiskVertexThreshold = 0xFFFFFFFFu;

private:
    void DecideStorage();
    bool ReadVertices(MSAXReader& reader);
    bool ReadCompressedBlock(MSAXReader& reader);
    void FinishVertices();
    void EndScope(MStlIndexScope& scope, void (MStlIndexing::*end)(MStlIndexScope&));

    MStlBase* m_mesh;
    MStlStorageState m_kindRead = MStlStorageState::Standard;
    bool m_sharedRead = true;
    bool m_verticesFinished = false;
    bool m_converted = false;
    bool m_error = false;
    bool m_storeOpen = false;
    bool m_lookupDropped = false;
    int m_lookupMode = 0;
    MeshXmlArrayLayout m_vertexLayout{3, L"long"};
    MStlIndexScope m_pointTable;
    MStlIndexScope m_triangleTable;
    MStlIndexScope m_graphTable;
    MStlIndexScope m_surfaceTable;
    std::unique_ptr<IMeshXmlTextureHandler> m_textures;
};
