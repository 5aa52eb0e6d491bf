#pragma once
// One part placed in a scene: a mesh, owned by its unique part and shared with the part's
// virtual copies, seen through the part's own placement, with its own name, selection,
// visibility, marking, identity card and cached boxes.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kernel/mesh/tracking/MChangeTracker.h"
#include "kernel/mesh/tracking/MStlRevisionGuid.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/items/ItemInterfaces.h"

class MStlBase;
class IStlMarkTriangles;

namespace HvnAM {
class Object;
}

namespace CorvanCore {

class Group;
class StlMarking;
class SubPart;
class UniquePart;
struct OriginalFileInfo;
class Part;

// A part's own display state while a view shows the part otherwise for a time (hidden
// behind a result, seen through): the view that changed it keeps this record for as long
// as it holds the change, and the project file and the undo records keep these values
// rather than the passing ones. An unset value is not held.
struct PartOwnDisplay {
    std::optional<bool> visible, selected, transparent;
};

// The section information of a part: its mesh under its placement.
class PartSectionInfo : public MStlSectionInfo {
public:
    explicit PartSectionInfo(Part* part) : m_part(part) {}
    MStlBase* GetStl() const override;
    MMTransformMatrix GetTransformation() const override;
    void SetPart(Part* part) { m_part = part; }

private:
    Part* m_part;
};

class Part : public IDataItem,
             public IRenderable,
             public IPickable,
             public ISelectable,
             public IVisible,
             public ITransformable,
             public IBoundingBox,
             public ISliceable {
public:
    struct ForReader {};

    // Takes the mesh into a new unique part.
    explicit Part(MStlBase* mesh);
    // A new empty mesh.
    Part();
    // Placement, name, properties and persistent properties of the source; its mesh shared
    // (a virtual copy) or copied, its marks copied. Selection, visibility, group and data
    // set are not copied; the identity is new.
    Part(const Part& source, bool copyMesh);
    // Without a unique part, until the project reader links one (SetUniquePart).
    explicit Part(ForReader);
    ~Part() override;

    Part* CreateVirtualCopy() const { return new Part(*this, false); }
    Part* CreateCopy() const { return new Part(*this, true); }

    // Own properties first, then the unique part's.
    IPropertyValue* GetProperty(const std::wstring& name) const override;
    // From the part and its unique part.
    void RemoveProperty(const std::wstring& name) override;
    // "name (0x<part>) [0x<unique part>] ", then " (*)" when the mesh differs from its file.
    std::wstring GetDescription() const override;

    void OnRemove() override;
    void OnRegister() override;
    void OnUnregister() override;
    void SaveUndoState(UndoStreamOut& stream, const UndoStateInfo& infos) override;
    void LoadUndoState(UndoStreamIn& stream, const UndoStateInfo& infos) override;

    // The application's part renderer draws the part.
    void Render(IRenderingContext* context) override;
    // Drops the drawing cache, which the unique part holds for all its virtual copies.
    void DiscardRenderingData() override;
    MStlBase* GetPickStl() override { return GetStl(); }
    const MMTransformMatrix& GetPickTransformation() const override { return m_transformation; }
    // The group takes the change first and spreads it to every member. Selecting shows a
    // hidden part, hiding deselects; a change is announced while the part lies in a data set
    // of a database.
    void SetSelected(bool selected) override;
    void SetVisible(bool visible) override;
    const MMTransformMatrix& GetTransform() const override { return m_transformation; }
    void SetTransform(const MMTransformMatrix& transform) override { SetTransformation(transform); }
    MStlSectionInfo* GetSectionInfo() override;

    // The part only looks at the record: it counts while its holder keeps it alive.
    void HoldOwnDisplay(const std::shared_ptr<const PartOwnDisplay>& held);
    // The part's own state: each value from the earliest live record holding it (that one
    // saw the part before any view changed it), else visibility and selection as they are
    // now; transparency stays unset unless held.
    PartOwnDisplay GetOwnDisplay() const;

    MStlBase* GetStl() const;
    UniquePart* GetUniquePart() const { return m_uniquePart; }
    const std::wstring& GetName() const { return m_name; }
    // Null when the unique part has no mesh.
    StlMarking* GetMarking() const { return m_marking.get(); }
    OriginalFileInfo* GetOriginalFileInfo() const;
    HvnAM::Object* GetObject() const { return m_object.get(); }
    const MStlRevisionSystem::MGlobalGuid& GetGlobalGuid() const;
    bool HasSubPartData() const;
    // The root of the mesh's assembly tree, made (again) when missing or out of date; null
    // when the mesh carries no assembly.
    SubPart* GetSubPart();
    const MMTransformMatrix& GetTransformation() const { return m_transformation; }
    MChangeTracker& GetTransformationTracker() { return m_transformationTracker; }
    // Empty when the part belongs to no group.
    const std::shared_ptr<Group>& GetGroup() const { return m_group; }
    // The other parts of the unique part that are not removed, in its order.
    uint32_t CountOtherVirtualCopies() const;
    void GetOtherVirtualCopies(std::vector<Part*>& out) const;

    // Appends the parts of the part's unique part that are not removed and lie in the data
    // set (the part itself included), in the unique part's order; returns how many.
    static uint32_t GetVirtualCopiesInDataSet(std::vector<Part*>& out, const Part* part, const DataSet* set);
    // The database's name generator on a copy of the part's name; true when it changed it.
    static bool MakeNameUnique(Part* part, const Database* database);

    // A part of the main data set names its mesh too.
    void SetName(const std::wstring& name);
    void SetGlobalGuid(const GUID& guid);
    // An equal transformation changes nothing; any other stales the cached boxes.
    void SetTransformation(const MMTransformMatrix& transform);
    void SetUniquePart(UniquePart* uniquePart);
    // A new unique part with a new empty mesh, registered where the part is.
    void DetachToEmptyMesh();
    // Every virtual copy sees the new mesh; the old one is deleted.
    void ReplaceMesh(MStlBase* mesh);
    // The mesh goes to the caller; the unique part keeps an empty one of the same name.
    MStlBase* TakeMesh();
    void ResetMarking(IStlMarkTriangles* copyFrom);
    // Marks between the part and its mesh (MarkingTransfer.cpp): the mesh's marks cleared
    // and set from the part's; the part's set from the mesh's; and that followed by
    // clearing the mesh's, so the marks live on the part only.
    static void SyncMarkingToMesh(Part* part);
    static void CopyMarkingFromMesh(Part* part);
    static void SyncMarkingFromMesh(Part* part);
    // The same, and the part's virtual copies in the data set take its marks, so that every
    // copy shows what was found on the mesh they share.
    static void SyncMarkingFromMeshToCopies(Part* part, const DataSet* set);
    void TakeUniquePartOf(Part& other);
    // The unique parts exchange meshes and the parts names, section infos and sub-parts;
    // placements, markings and identities stay.
    void SwapContents(Part& other);
    void InvalidateBoundingBoxes();

protected:
    void _GetBoundingBox(IntegerBox& box, bool exact, const MMTransformMatrix& reference) override;

private:
    friend class Group;
    void InitFromUniquePart(IStlMarkTriangles* copyFrom);
    // The group lets the part go (nothing without one).
    void LeaveGroup();
    void BindBoundingBoxCache(MCacheSlotSet& cache);
    // Leaves the unique part's list; deletes it when nothing refers to it any more.
    void LeaveUniquePart();
    void WriteMarkingToUndo(UndoStreamOut& stream) const;
    void ReadMarkingFromUndo(UndoStreamIn& stream);
    Database* GetDatabase() const;

    std::unique_ptr<HvnAM::Object> m_object;
    UniquePart* m_uniquePart = nullptr;
    MMTransformMatrix m_transformation;
    MChangeTracker m_transformationTracker;
    std::wstring m_name;
    std::unique_ptr<StlMarking> m_marking;
    std::unique_ptr<PartSectionInfo> m_sectionInfo;
    std::unique_ptr<SubPart> m_subPart;
    std::shared_ptr<Group> m_group;
    std::vector<std::weak_ptr<const PartOwnDisplay>> m_ownDisplays;
    IntegerBox m_cornerBox;
    MCacheSlotSet m_cornerBoxCache;
    IntegerBox m_exactBox;
    MCacheSlotSet m_exactBoxCache;
};

} // namespace CorvanCore
