#pragma once
// The base plate under volume supports: a mesh of its own in the platform's data set, saved
// with the project as "VolumeSupportBasePlate" holding its mesh as "Stl". The program builds
// no plate itself; plates come from projects (or as clones) and go when no longer wanted.
// The support drawing pass draws the plates it collects: the item draws nothing itself.
#include <memory>
#include <string>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/items/ItemInterfaces.h"
#include "xmlpersist/SAXPersist.h"

namespace SupportGeneration {

class VolumeSupportBasePlate : public CorvanCore::IDataItem,
                               public CorvanCore::IRenderable,
                               public CorvanCore::IPickable,
                               public CorvanCore::IBoundingBox {
public:
    VolumeSupportBasePlate();
    // A copy of the mesh.
    explicit VolumeSupportBasePlate(const MStlBase& mesh);

    std::wstring GetDescription() const override { return L"VolumeSupportBasePlate"; }
    // A new plate with a copy of this plate's mesh.
    VolumeSupportBasePlate* Clone() const;

    // Not written to undo files: undo does not bring back a removed plate.
    void SaveUndoState(CorvanCore::UndoStreamOut&, const CorvanCore::UndoStateInfo&) override {}
    void LoadUndoState(CorvanCore::UndoStreamIn&, const CorvanCore::UndoStateInfo&) override {}

    void Render(CorvanCore::IRenderingContext*) override {}
    MStlBase* GetPickStl() override { return m_mesh.get(); }

    MStlBase& GetMesh() { return *m_mesh; }
    const MStlBase& GetMesh() const { return *m_mesh; }

protected:
    void _GetBoundingBox(CorvanCore::IntegerBox& box, bool exact, const MMTransformMatrix& reference) override;

private:
    std::unique_ptr<MStlBase> m_mesh;
};

// The project element of one plate. Reading makes a new plate with an empty mesh, which the
// project's item persistence then moves into the data set read; writing works on a plate.
class CorvanSAXVolumeSupportBasePlate : public MSAXPersistHelper<VolumeSupportBasePlate> {
public:
    using Item = VolumeSupportBasePlate;

    CorvanSAXVolumeSupportBasePlate();
    explicit CorvanSAXVolumeSupportBasePlate(VolumeSupportBasePlate* plate);
    ~CorvanSAXVolumeSupportBasePlate() override;

    // "VolumeSupportBasePlate" is taken, "Stl" reads the mesh; any other child is a format
    // error.
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    VolumeSupportBasePlate* GetItem() const { return GetObject(); }
    // The plate read goes to the caller.
    VolumeSupportBasePlate* ReleaseItem() { return m_owned.release(); }

private:
    std::unique_ptr<VolumeSupportBasePlate> m_owned;
};

// Appends the data set's plates in item order; how many were appended.
int32_t CollectVolumeSupportBasePlates(const CorvanCore::DataSet* set, std::vector<VolumeSupportBasePlate*>& out);
bool HasVolumeSupportBasePlate(const CorvanCore::DataSet* set);
// Removes every plate of the data set from its database.
void RemoveVolumeSupportBasePlates(CorvanCore::DataSet* set);
// Drops the data set's plates when its machine's support settings want none, or when no part
// of the data set carries a support. Callers run it inside their edit's undo step; drawing
// never removes plates, it only skips them.
void UpdateVolumeSupportBasePlates(CorvanCore::DataSet* set);
// The first plate, after the update when `update` is set; null when none.
VolumeSupportBasePlate* GetVolumeSupportBasePlate(CorvanCore::DataSet* set, bool update);
// Whether the data set's plates are still wanted (machine option on, a part with a support).
bool VolumeSupportBasePlatesWanted(const CorvanCore::DataSet* set);

} // namespace SupportGeneration
