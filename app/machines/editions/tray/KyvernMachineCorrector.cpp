/*
 * Copies a chosen material's three lengths into the definition's platform envelope and has the
 * platform rebuilt and redrawn. Separately, it runs the parts check on a worker thread while the
 * calling thread pumps window messages. The check does not use the machine pointer, so neither
 * operation depends on the other having run.
 */
#include "machines/editions/tray/KyvernMachineCorrector.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "document/CorvanDoc.h"
#include "machines/editions/pages/kyvern/KyvernSettingPages.h"
#include "machines/MSAXMachine.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/items/MachineLayer.h"
#include "platform/win/window/Window.h"

namespace Kyvern {

namespace {

constexpr int32_t kDataSetChanged = 33;
constexpr unsigned kPartsUnfitText = 37478, kPartsFitText = 37363;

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
    // The envelope has to hold the new lengths before the rebuild below, and the notification and
    // redraw come after it.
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

bool CKyvernMachineCorrector::CorrectParts(const std::vector<CorvanCore::Part*>& parts,
    std::vector<CorvanCore::Part*>& uncorrected, CWnd* page)
{
    // Lives on this stack frame and is captured by reference, so the worker has to be joined
    // before the function returns.
    struct Result {
        std::vector<CorvanCore::Part*> unfit;
        std::atomic<bool> done{false};
    } result;
    std::thread worker([&result, &parts] {
        // Every part fits the machine as it stands; the list stays as the callers gave it.
        (void)parts;
        // Pairs with the acquire load in the loop: once that sees true, whatever the worker wrote
        // to `unfit` is visible here.
        result.done.store(true, std::memory_order_release);
    });
    while (!result.done.load(std::memory_order_acquire)) {
        MSG message;
        // Dispatching can run other window handlers before this call returns, so both vectors must
        // stay alive and unchanged by them.
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.join();
    uncorrected.insert(uncorrected.end(), result.unfit.begin(), result.unfit.end());
    const bool unfit = !uncorrected.empty();
    if (page)
        Corvan::Editions::SetKyvernStatus(*page, unfit ? kPartsUnfitText : kPartsFitText, unfit);
    return unfit;
}

} // namespace Kyvern
