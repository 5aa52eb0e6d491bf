#include "ui/mouse/placing/PlacingSupport.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "kernel/geometry/VectorMath.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/parts/Part.h"
#include "support/MSupport.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/DataSetView.h"
#include "ui/mouse/MouseManager.h"
#include "ui/mouse/MouseMode.h"
#include "ui/mouse/MouseModeFactory.h"
#include "ui/mouse/handles/InteractiveRotate.h"
#include "ui/mouse/placing/PickAndPlace.h"
#include "ui/mouse/placing/RotateAroundLine.h"
#include "ui/mouse/placing/TranslateAlongLine.h"

namespace Placing {

std::vector<CorvanCore::Part*> SelectedParts(const MMOUSE& mode)
{
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::DataSetView* view = mode.GetOwnerView();
    if (view && view->GetDataSet())
        CorvanCore::CollectSelectedPartsOfDataSet(parts, view->GetDataSet());
    return parts;
}

MMOUSE* SelectionPartner(const MMOUSE& mode, MMOUSE* partner)
{
    if (partner)
        return partner;
    MMouseManagerBase* manager = mode.GetManager();
    return manager ? manager->FindMode(MouseModeIndex::Select) : nullptr;
}

MMTransformMatrix ViewTransformation(const MMOUSE& mode)
{
    CorvanCore::DataSetView* view = mode.GetOwnerView();
    return view && view->GetDataSet() ? view->GetViewTransformation() : MMTransformMatrix();
}

MMPoint3d<double> ViewDirection(const MMTransformMatrix& toWindow)
{
    MMPoint3d<double> near, far;
    toWindow.InverseTransform(far, MMPoint3d<double>(0, 0, 0), false);
    toWindow.InverseTransform(near, MMPoint3d<double>(0, 0, 1), false);
    return near - far;
}

MMPoint3d<double> ToWindow(const MMTransformMatrix& toWindow, const MMPoint3d<double>& world)
{
    MMPoint3d<double> out;
    toWindow.Transform(out, world, false);
    return out;
}

bool CarriesSupport(CorvanCore::Part* part)
{
    const InteractiveRotation::SupportHooks& hooks = InteractiveRotation::GetSupportHooks();
    if (hooks.anyPartHasSupport)
        return hooks.anyPartHasSupport({part});
    MStlBase* mesh = part ? part->GetStl() : nullptr;
    return mesh && MStlDependency<MSupport>::Get(mesh)->support != nullptr;
}

bool MayTiltSupportedParts(const std::vector<CorvanCore::Part*>& parts)
{
    if (std::none_of(parts.begin(), parts.end(), CarriesSupport))
        return true;
    const InteractiveRotation::SupportHooks& hooks = InteractiveRotation::GetSupportHooks();
    return hooks.confirmDeleteSupports && hooks.confirmDeleteSupports(parts);
}

} // namespace Placing


void RegisterPlacingModes()
{
    RegisterMouseMode(MMousePickAndPlace::kIndex, [](CWnd* owner) { return std::make_unique<MMousePickAndPlace>(owner); });
    RegisterMouseMode(MMouseRotateAroundLine::kIndex,
                      [](CWnd* owner) { return std::make_unique<MMouseRotateAroundLine>(owner); });
    RegisterMouseMode(MMouseTranslateAlongLine::kIndex,
                      [](CWnd* owner) { return std::make_unique<MMouseTranslateAlongLine>(owner); });
}
