/*
 * Removes the shells of a mesh that an installed finder names as noise. _DoOperation turns the
 * finder's indices into one flag per shell and hands them to RemoveShellTriangles, which deletes
 * the flagged shells' triangles through the shell manager while progress runs. The abort flag is
 * read after the search and during the deletion.
 */
#include "model/operations/parts/OperationNoiseShells.h"

#include <utility>

#include "common/progress/MProgress.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlShellManager.h"

namespace {

NoiseShellFinder& Finder()
{
    static NoiseShellFinder finder;
    return finder;
}

// Progress moves and the abort flag is read once per this many triangles.
constexpr uint32_t kTrianglesPerStep = 4096;

} // namespace

void SetNoiseShellFinder(NoiseShellFinder finder)
{
    Finder() = std::move(finder);
}

bool RemoveShellTriangles(MStlBase& mesh, const std::vector<bool>& doomed)
{
    MStlShellManager* manager = MStlShellManager::Get(&mesh);
    if (!manager)
        return true;
    manager->Update();
    const std::vector<MMTriangleCollection*>& shells = manager->GetCollections();
    // Sizes the progress bar in triangles; with nothing to delete the mesh is not touched.
    uint64_t left = 0;
    for (size_t i = 0; i < shells.size() && i < doomed.size(); ++i)
        if (doomed[i] && shells[i])
            left += shells[i]->GetCount();
    if (left == 0)
        return true;
    MProgress progress(0, double(left));
    const bool finished = manager->DeleteCollectionsTriangles(
        doomed,
        [&progress] {
            progress.Increment(double(kTrianglesPerStep));
            return !MProgress::GetAbortFlag();
        },
        kTrianglesPerStep);
    return finished && !MProgress::GetAbortFlag();
}

void OperationNoiseShells::SetMesh(MStlBase* mesh)
{
    m_parameters.mesh = MRegisteredHandle<MRegisteredID<MStlBase>, MStlBase>(mesh);
}

bool OperationNoiseShells::_PreOperation()
{
    MStlBase* mesh = m_parameters.mesh.Get();
    return mesh && mesh->GetStorageState() == MStlStorageState::Standard;
}

bool OperationNoiseShells::_DoOperation()
{
    m_removed = 0;
    MStlBase* mesh = m_parameters.mesh.Get();
    if (!mesh)
        return false;
    const NoiseShellFinder& find = Finder();
    const std::vector<uint32_t> noise = find ? find(*mesh) : std::vector<uint32_t>();
    // A cancel during the search ends the step before a triangle is removed.
    if (MProgress::GetAbortFlag())
        return false;
    MStlShellManager* manager = MStlShellManager::Get(mesh);
    const uint32_t count = MStlShellManager::GetShellCount(manager);
    std::vector<bool> doomed(count, false);
    // Repeated and out-of-range indices are dropped: with 5 shells, {2, 2, 9} flags shell 2 and
    // counts 1.
    for (uint32_t index : noise)
        if (index < count && !doomed[index]) {
            doomed[index] = true;
            ++m_removed;
        }
    if (!RemoveShellTriangles(*mesh, doomed)) {
        // A cancelled removal reports no removed shells, even if some triangles went before the
        // stop.
        m_removed = 0;
        return false;
    }
    return true;
}
