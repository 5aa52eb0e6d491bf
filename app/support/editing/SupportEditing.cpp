#include "support/editing/SupportEditing.h"

#include <vector>

#include "document/commands/PlatformCommands.h"
#include "document/project/ModuleItemsSax.h"
#include "model/operations/undo/OperationKinds.h"
#include "support/SupportServices.h"
#include "support/editing/view/SupportDrawing.h"
#include "support/editing/view/SupportRenderCache.h"
#include "support/items/ViewParameters.h"
#include "support/items/VolumeSupportBasePlate.h"
#include "ui/view/CorvanView.h"
#include "ui/view/FrameDrawing.h"

namespace {

using SupportPassFunction = void (*)(CorvanCore::IRenderingContext*, CorvanCore::DataSet*);

SupportPassFunction SupportPassLayer()
{
    return static_cast<SupportPassFunction>(&SupportGeneration::DrawSupportsPass);
}

bool IsSupportPassLayer(const FrameLayer& layer)
{
    const SupportPassFunction* target = layer.target<SupportPassFunction>();
    return target && *target == SupportPassLayer();
}

} // namespace

void InstallSupportEditing()
{
    ModuleItemSlots& slots = GetModuleItemSlots();
    slots.supportViewParameters = [](CorvanCore::DataSet* set) -> ISAXPersist* {
        return SupportGeneration::GetViewParameters(set);
    };
    slots.volumeSupportBasePlate.writer = [](CorvanCore::IDataItem* item, std::wstring&) -> ISAXPersist* {
        auto* plate = dynamic_cast<SupportGeneration::VolumeSupportBasePlate*>(item);
        return plate ? new SAXIDataItem<SupportGeneration::CorvanSAXVolumeSupportBasePlate>(plate) : nullptr;
    };
    slots.volumeSupportBasePlate.reader = [](CorvanCore::DataSet* set) -> ISAXPersist* {
        return new SAXIDataItem<SupportGeneration::CorvanSAXVolumeSupportBasePlate>(set);
    };
    CorvanCore::GetKindScopeServices().refreshSupportRenderer = SupportGeneration::DropSupportRenderer;
    SupportGeneration::GetSupportChangeHooks().supportsChanged = SupportGeneration::DropSupportRenderer;
    // A platform losing its machine: every part's supports, asked once, without undo.
    ConfirmDeleteSupportsQuestion() = [](CorvanCore::DataSet* platform) {
        return SupportGeneration::ConfirmDeleteSupports(platform, false, false);
    };
    // Once however often the program starts.
    std::vector<FrameLayer>& layers = CCorvanView::FrameLayers().layers;
    for (const FrameLayer& layer : layers)
        if (IsSupportPassLayer(layer))
            return;
    layers.emplace_back(SupportPassLayer());
}

void RemoveSupportEditing()
{
    ModuleItemSlots& slots = GetModuleItemSlots();
    slots.supportViewParameters = nullptr;
    slots.volumeSupportBasePlate = ModuleItemSlots::Kind();
    CorvanCore::GetKindScopeServices().refreshSupportRenderer = nullptr;
    SupportGeneration::GetSupportChangeHooks().supportsChanged = nullptr;
    ConfirmDeleteSupportsQuestion() = nullptr;
    std::vector<FrameLayer>& layers = CCorvanView::FrameLayers().layers;
    std::erase_if(layers, IsSupportPassLayer);
    SupportGeneration::DropAllSupportRenderers();
}
