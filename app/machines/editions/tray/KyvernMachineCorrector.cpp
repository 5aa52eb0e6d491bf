#include "machines/editions/tray/KyvernMachineCorrector.h"

#include "document/CorvanDoc.h"
#include "machines/MSAXMachine.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/items/MachineLayer.h"

namespace Kyvern {

namespace {

constexpr int32_t kDataSetChanged = 33;

} // namespace

bool CKyvernMachineCorrector::ApplyMaterial(int32_t index)
{
    if (!m_machine)
        return false;
    MSAXMachinePlatform& platform = m_machine->GetMachineDefinition().GetPlatform();
    const auto& materials = platform.kyvern.buildParams.materials;
    if (index < 0 || std::size_t(index) >= materials.size())
        return false;
    const std::array<int32_t, 3>& size = materials[std::size_t(index)].PlatformSize;
    platform.envelope.Dx = size[0];
    platform.envelope.Dy = size[1];
    platform.envelope.Dz = size[2];
    if (auto* base = dynamic_cast<MachineLayer::MachineBase*>(m_machine))
        base->UpdateIfNeeded(true);
    else
        m_machine->RebuildPlatform();
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        PostDocumentNotification(kDataSetChanged, document, nullptr);
    CorvanCore::RedrawAllViews();
    return true;
}

} // namespace Kyvern
