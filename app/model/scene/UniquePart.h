#pragma once
// The owner of one mesh, shared by every part that shows it (the parts of one unique part
// are virtual copies of each other), with the record of the file the mesh came from and a
// project-model object of its own.
#include <memory>
#include <string>
#include <vector>

#include "kernel/mesh/tracking/MChangeTracker.h"
#include "model/scene/parts/SaxMeshReference.h"
#include "model/scene/core/PropertyCollection.h"
#include "model/scene/core/UndoPersist.h"

class MStlBase;

namespace HvnAM {
class Object;
}

namespace CorvanCore {

class Part;

// Where the mesh came from (folder with a trailing backslash, extension with its dot; the
// file title is the part's name) and whether it still equals that file.
struct OriginalFileInfo {
    std::wstring folder;
    std::wstring extension;
    bool differs = true;
    MCacheSlot geometrySlot;
    MCacheSlot curvesSlot;
    MCacheSlot colorsSlot;

    OriginalFileInfo() = default;
    // Folder and extension; the mesh is taken to differ until told otherwise.
    OriginalFileInfo(const OriginalFileInfo& other) : folder(other.folder), extension(other.extension) {}
    OriginalFileInfo& operator=(const OriginalFileInfo&) = delete;

    void Bind(MStlBase* mesh);
    // A change of geometry, curves or colours since the slots were last valid, or the flag.
    bool DiffersFromFile();
    // true also invalidates the slots, false validates them.
    void SetSyncState(bool differ);
};

class UniquePart : public PropertyCollection, public IUndoPersist, public ISaxMeshReference {
public:
    // Takes the mesh; folder and extension come from its name read as a path.
    explicit UniquePart(MStlBase* mesh);
    ~UniquePart() override;
    // A copy of the mesh and of the file record; neither properties nor object are copied.
    UniquePart* Clone() const;

    MStlBase* GetStl() const { return m_stl; }
    // The project file names the mesh by the unique part that owns it.
    MStlBase* GetSaxMesh() const override { return m_stl; }
    const std::vector<Part*>& GetParts() const { return m_parts; }
    OriginalFileInfo& GetOriginalFileInfo() { return m_originalFile; }
    HvnAM::Object* GetObject() const { return m_object.get(); }
    void SetOriginalFileSyncState(bool differs) { m_originalFile.SetSyncState(differs); }

    void AddPart(Part* part) { m_parts.push_back(part); }
    // The part must be listed.
    void RemovePart(Part* part);

    // Takes the mesh and deletes the previous one; every part gets a fresh marking and
    // stale boxes.
    void SetStl(MStlBase* mesh);
    // Hands the mesh to the caller and keeps an empty one of the same name.
    MStlBase* TakeStl();
    // The two exchange meshes; none is deleted.
    void SwapStl(UniquePart& other);

    // Removal empties the mesh and gives it a new identity; undo brings it back from a
    // record.
    void OnRemove() override;
    // Releases or deletes the parts that still refer to it.
    void OnUnregister() override;
    // With an UndoStateInfoUniquePart record: the mesh as a native mesh file (every section
    // with 0x01, the hidden triangles alone with 0x04), the base position and the mesh's
    // assembly tree with 0x01, then the project-model object.
    void SaveUndoState(UndoStreamOut& stream, const UndoStateInfo& infos) override;
    void LoadUndoState(UndoStreamIn& stream, const UndoStateInfo& infos) override;

private:
    UniquePart(const UniquePart& source);
    MStlBase* Install(MStlBase* mesh);
    void RefreshParts();

    std::unique_ptr<HvnAM::Object> m_object;
    MStlBase* m_stl = nullptr;
    std::vector<Part*> m_parts;
    OriginalFileInfo m_originalFile;
};

// Wireframe data for the mesh (made when missing, computed when asked).
void EnsureWireframeData(MStlBase* mesh);
// Folder (trailing backslash, '/' stored as '\') and extension (with its dot) of a path
// given with either separator.
void SplitMeshPath(const std::wstring& path, std::wstring* folder, std::wstring* title, std::wstring* extension);

// The distinct unique parts of the parts: their number, then per unique part in reference
// order its reference and its state.
void WriteUniquePartStates(UndoStreamOut& stream, const std::vector<Part*>& parts, const UndoStateInfo& infos);
// Reads what WriteUniquePartStates wrote into the objects the registry holds; false on a
// short record or an unknown reference (whose state cannot be skipped).
bool ReadItemStates(UndoStreamIn& stream, const UndoStateInfo& infos, const UndoPersistItems& registry);

} // namespace CorvanCore
