#pragma once
// The "Database" element of a project file: the placements of the written meshes, the model
// content, and one mesh object per distinct mesh (label, mesh data, project-model data)
// followed by its supports. Reading makes one part per mesh object in the main data set,
// numbers the meshes in file order and reads the supports the load filter lets through.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "model/scene/ModelSax.h"
#include "model/scene/parts/SaxMeshReference.h"
#include "xmlpersist/SAXPersist.h"

class MStlBase;
class MSaxStlBase;
struct PartSelection;

namespace CorvanCore {
class Part;
class UniquePart;
} // namespace CorvanCore

// The supports of the part meshes: the writer of a mesh's support naming the mesh by the
// object the writer registered for it (null when the mesh has none), the mark that the
// support was saved, and a new support's reader.
std::unique_ptr<ISAXPersist> WriteMeshSupport(MStlBase* mesh, const ISAXReference* meshReference);
void MarkMeshSupportSaved(MStlBase* mesh);
ISAXPersistHelper* NewMeshSupportReader();

// What the supports and the measurements' annotation dependencies add to the element; their
// subsystems fill the slots. Empty slots write and read nothing of theirs.
struct ProjectDatabaseSlots {
    // The support of a mesh as a writer (null when the mesh has none), and the mark that it
    // was saved.
    std::function<std::unique_ptr<ISAXPersist>(MStlBase*, const ISAXReference*)> supportWriter = WriteMeshSupport;
    std::function<void(MStlBase*)> markSupportSaved = MarkMeshSupportSaved;
    // A new support structure's reader, owned by the XML reader.
    std::function<ISAXPersistHelper*()> supportReader = NewMeshSupportReader;
    // The content of "AnnotationDependencies".
    std::function<bool(MSAXWriter&, CorvanCore::ISAXWriteContext*)> annotationWriter;
    std::function<ISAXPersistHelper*(CorvanCore::ISAXReadContext*)> annotationReader;
};
ProjectDatabaseSlots& GetProjectDatabaseSlots();

// 0 -> 1, 1 -> 2, 2 -> 3, 3 -> 0, anything else 4 (the mesh reader's storage kinds).
int32_t MapMeshStorageMode(int32_t mode);

class CorvanSAXDatabase : public ISAXPersistHelper {
public:
    explicit CorvanSAXDatabase(CorvanCore::ISAXWriteContext* context) : m_writeContext(context) {}
    explicit CorvanSAXDatabase(CorvanCore::ISAXReadContext* context) : m_readContext(context) {}

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    ISAXReference* GetReference() override { return nullptr; }
    // The children of "Database"; false after closing what was opened when a part fails.
    bool Write(MSAXWriter& writer) const override;

    const std::vector<MStlBase*>& GetMeshesRead() const { return m_meshesRead; }

private:
    CorvanCore::ISAXWriteContext* m_writeContext = nullptr;
    CorvanCore::ISAXReadContext* m_readContext = nullptr;
    std::vector<MStlBase*> m_meshesRead;
};

// One mesh object ("Stl"): label, mesh and project-model data. Reading, it is what the
// model's part links ("stlID") name.
class CorvanSAXStl : public ISAXPersistHelper, public CorvanCore::ISaxMeshReference {
public:
    // Writing; the database gives the label's part.
    CorvanSAXStl(CorvanCore::UniquePart* unique, CorvanCore::Database* database);
    // Reading into the unique part's mesh.
    CorvanSAXStl(CorvanCore::UniquePart* unique, CorvanCore::ISAXReadContext* context);
    ~CorvanSAXStl() override;

    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    void HandleEndTag(const std::wstring& tag) override;
    bool Write(MSAXWriter& writer) const override;
    ISAXReference* GetReference() override { return static_cast<CorvanCore::ISaxMeshReference*>(this); }
    MStlBase* GetSaxMesh() const override { return m_mesh; }

private:
    MStlBase* m_mesh;
    CorvanCore::UniquePart* m_unique;
    CorvanCore::Database* m_database = nullptr;
    CorvanCore::ISAXReadContext* m_readContext = nullptr;
    std::wstring m_label;
    bool m_hasLabel = false;
};
