#pragma once
// The undo step of removing a part's noise shells (small loose pieces beside the body,
// kind 92). Which shells are noise is the repair layer's judgement: it installs the finder;
// the step removes what the finder names in one pass over the mesh, under a progress bar
// whose cancel brings the mesh back.
#include <cstdint>
#include <functional>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tracking/MRegisteredID.h"
#include "model/operations/undo/OperationTemplates.h"

struct ParametersNoiseShells {
    // The repaired mesh; held while the operation lives, released with it.
    MRegisteredHandle<MRegisteredID<MStlBase>, MStlBase> mesh;
};

// The indices of the mesh's noise shells (as its shell manager numbers them).
using NoiseShellFinder = std::function<std::vector<uint32_t>(MStlBase&)>;
// Installs the finder (empty: none, and the step finds no noise).
void SetNoiseShellFinder(NoiseShellFinder finder);

// Removes the triangles of every shell i with doomed[i] set, walking the mesh once by its
// shell mask (never once per shell). Returns false, with the removals made so far, when
// the progress abort flag is raised; the caller's undo state brings the rest back.
bool RemoveShellTriangles(MStlBase& mesh, const std::vector<bool>& doomed);

class OperationNoiseShells : public CorvanCore::OperationUndoFile<ParametersNoiseShells> {
public:
    OperationNoiseShells() : OperationUndoFile(92) {}
    void SetMesh(MStlBase* mesh);
    // Refused without a mesh in memory.
    bool _PreOperation() override;
    bool _DoOperation() override;
    // How many shells the main step removed.
    int32_t GetRemovedShells() const { return m_removed; }

private:
    int32_t m_removed = 0;
};
