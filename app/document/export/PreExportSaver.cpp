/*
 * Prepares a part's mesh for an exporter and undoes the changes afterwards. The constructor runs
 * the chosen steps and keeps the old state in optionals, where a filled one means there is
 * something to undo. Restore() goes through them in reverse order, from the destructor or when a
 * step throws.
 */
#include "document/export/PreExportSaver.h"

#include <cstring>
#include <optional>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlPosition.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "model/scene/items/ItemPlacement.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"

namespace Export {

namespace {

// Compares bytes, not numbers: 0.0 and -0.0 count as different, which here costs no more than an
// extra write.
bool SameMatrix(const MMTransformMatrix& a, const MMTransformMatrix& b)
{
    return std::memcmp(a.matrix, b.matrix, sizeof a.matrix) == 0;
}

} // namespace

struct ScopedStlPreExportSaver::Impl {
    MStlBase* mesh = nullptr;
    std::optional<std::wstring> savedName;
    std::optional<MStlStorageStateScope> storage;
    std::optional<CorvanCore::Utilities::TempTransformedStl> placement;
    std::optional<MMTransformMatrix> savedTransformation;

    Impl(CorvanCore::Part& part, unsigned steps) : mesh(part.GetStl())
    {
        if (!mesh)
            return;
        // The destructor does not run for an object whose constructor throws, so the steps already
        // done have to be undone here.
        try {
            if (steps & Name) {
                savedName = mesh->GetName();
                mesh->SetName(part.GetName().c_str());
            }
            if (steps & StandardStorage)
                storage.emplace(mesh, MStlStorageState::Standard);
            if (steps & Placement) {
                placement.emplace(&part, true);
                MStlBasePosition& position = mesh->GetPosition();
                // Read after the temporary placement is in force, so Restore() must write it back
                // before it ends that placement.
                savedTransformation = position.GetTransformationToWorld();
                if (!SameMatrix(*savedTransformation, MMTransformMatrix()))
                    position.SetTransformationToWorld(MMTransformMatrix());
            }
            if (steps & MaterialColour)
                if (CorvanCore::PartMaterial* material = CorvanCore::GetOrCreatePartMaterial(part)) {
                    MStlDisplayAttributes attributes = mesh->GetDisplayAttributes();
                    attributes.colour = CorvanCore::PackColorRounded(material->GetColor());
                    mesh->SetDisplayAttributes(attributes);
                }
        } catch (...) {
            Restore();
            throw;
        }
    }
    ~Impl() { Restore(); }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // The order mirrors the constructor: transformation, placement, storage, name. Emptying each
    // optional makes a second call do nothing. The colour has no saved value and stays.
    void Restore()
    {
        if (savedTransformation) {
            MStlBasePosition& position = mesh->GetPosition();
            // A transformation that is still the saved one is not written to.
            if (!SameMatrix(position.GetTransformationToWorld(), *savedTransformation))
                position.SetTransformationToWorld(*savedTransformation);
            savedTransformation.reset();
        }
        placement.reset();
        storage.reset();
        if (savedName) {
            mesh->SetName(savedName->c_str());
            savedName.reset();
        }
    }
};

ScopedStlPreExportSaver::ScopedStlPreExportSaver(CorvanCore::Part& part, unsigned steps)
    : m_impl(std::make_shared<Impl>(part, steps))
{
}

} // namespace Export
