#pragma once
// Supports imported from mesh files: each mesh becomes a new support surface of the imported
// type (16) of the target part's support, its structure a copy of the mesh named after the
// file. ".stl" meshes, ".cvx" part containers (every mesh of the file) and ".qvkn" exchange
// projects holding exactly one mesh; the extension compared without regard to case, other
// files skipped. All surfaces of one importer form one undo step of kind 1059, recorded
// before the first is added. The importer's end makes the last surface current.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/noncopyable.hpp>

class ISaxProjectObject;
class MSaxProjectObjectStl;
class MStlBase;
class MSupport;
class MSupportSurface;
namespace CorvanCore {
class Part;
}

namespace SupportGeneration {

constexpr int32_t kImportSupportsKind = 1059;

class SupportImporter : boost::noncopyable {
public:
    struct ImportFailed : std::runtime_error {
        ImportFailed() : std::runtime_error("import failed") {}
    };

    explicit SupportImporter(CorvanCore::Part* target);
    virtual ~SupportImporter();

    // Throws ImportFailed when the file cannot be read as its kind, or the target has no
    // support to take the surfaces.
    void Import(const std::wstring& path);
    void ImportStl(const std::wstring& path);
    void ImportCvx(const std::wstring& path);
    void ImportQvkn(const std::wstring& path);

    const std::vector<MSupportSurface*>& GetSurfaces() const { return m_surfaces; }

private:
    MSupport* TargetSupport() const;
    void RegisterUndo();
    void AddSurface(const std::wstring& name, const MStlBase& mesh);

    CorvanCore::Part* m_target;
    bool m_undoRegistered = false;
    std::vector<MSupportSurface*> m_surfaces;
};

// The mesh objects of an exchange project's object list, sharing their ownership.
void CollectProjectMeshObjects(const std::vector<std::shared_ptr<ISaxProjectObject>>& objects,
                               std::vector<std::shared_ptr<MSaxProjectObjectStl>>& out);

// The import command: the files asked for, imported into the first selected part's support
// in the order chosen; a file that fails shows message 34826 and ends the import, the
// surfaces imported before it staying. Nothing without a selected part.
void ImportSupportFiles();

} // namespace SupportGeneration
