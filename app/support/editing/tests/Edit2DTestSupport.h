#pragma once
// The 2D editor tests' scene: a box part in the main data set, active, with a support whose
// current surface is of type 1 and holds one of the box's down-facing triangles.
#include <cstdint>
#include <vector>

#include "../../../model/operations/tests/PartOperationsTestSupport.h"
#include "../../tests/SupportTestSupport.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportServices.h"

namespace edit2dtest {

class SurfaceScene : public partops::Scene {
protected:
    SurfaceScene()
    {
        InstallSupportServices();
        db.ActivateDataSet(db.GetMainDataSet());
        part = Add(supporttest::MakeBox().release(), L"p");
        support = SupportAttachment::Create(nullptr, part->GetStl())->support;
        surface = support->NewSurface(1);
        surface->triangles.push_back(supporttest::DownFacing(*part->GetStl()).front());
        support->currentSurface = surface;
    }
    ~SurfaceScene() override { RemoveSupportServices(); }

    size_t Steps() const { return manager.GetUndoList().size(); }
    int32_t LastKind() const { return manager.GetUndoList().back()->GetOperation()->GetKind(); }
    // The current surface's walls drawn by hand (kinds 22 to 26), in list order; after an
    // undo the support there is then.
    std::vector<const SupportPlane*> HandWalls() const
    {
        std::vector<const SupportPlane*> out;
        const MSupport* now = SupportGeneration::GetPartSupport(part);
        if (!now || !now->currentSurface)
            return out;
        for (const auto& plane : now->currentSurface->planes)
            if (plane->type >= 22 && plane->type <= 26)
                out.push_back(plane.get());
        return out;
    }

    CorvanCore::Part* part = nullptr;
    MSupport* support = nullptr;
    MSupportSurface* surface = nullptr;
};

} // namespace edit2dtest
