#pragma once
// What the tests of the noise-shell step share: a finder that calls every shell smaller
// than a 12-triangle cube noise, and the check that a command ending in the step can be
// undone to the whole part and redone.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlShellManager.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/parts/Part.h"

namespace noisetest {

inline std::vector<uint32_t> ShellsSmallerThanACube(MStlBase& mesh)
{
    std::vector<MMShell*> shells;
    MStlShellManager::GetShells(shells, MStlShellManager::Get(&mesh));
    std::vector<uint32_t> out;
    for (MMShell* s : shells)
        if (s->GetCount() < 12)
            out.push_back(s->GetIndex());
    return out;
}

// Gives the part (a 12-triangle body) two loose triangles far from it, runs the command,
// and expects the step on top of the undo list to have removed them, Undo to bring them
// back and Redo to remove them again.
inline void ExpectNoiseRemovalUndoesAndRedoes(OperationManager& manager, CorvanCore::Part* part,
                                              const std::function<void()>& command)
{
    part->GetStl()->AddTriangle(900000, 0, 0, 900500, 0, 0, 900000, 500, 0);
    part->GetStl()->AddTriangle(950000, 0, 0, 950500, 0, 0, 950000, 500, 0);
    const uint32_t whole = part->GetStl()->CountTriangles();
    command();
    ASSERT_FALSE(manager.GetUndoList().empty());
    ASSERT_EQ(manager.GetUndoList().back()->GetOperation()->GetKind(), 92);
    EXPECT_EQ(part->GetStl()->CountTriangles(), 12u);
    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(part->GetStl()->CountTriangles(), whole) << "Undo gives the loose triangles back";
    ASSERT_TRUE(manager.Redo());
    EXPECT_EQ(part->GetStl()->CountTriangles(), 12u) << "Redo removes them again";
}

} // namespace noisetest
