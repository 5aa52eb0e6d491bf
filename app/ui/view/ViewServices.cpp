// What other tools ask of the view beside its commands: the material switch of the
// preferences, the support surface list and the support mode kept in step, and the render
// benchmark.
#include <algorithm>

#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"
#include "platform/win/system/Clock.h"
#include "platform/win/system/ProcessMemory.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/window/Input.h"
#include "render/Render.h"
#include "render/RenderFactory.h"
#include "support/MSupport.h"
#include "ui/view/CorvanView.h"
#include "ui/view/PerformanceMeasurer.h"
#include "ui/view/RenderTest.h"

namespace {

namespace Modes = CorvanCore::MouseModes;

// The benchmark drags the pointer 10 pixels right and down after each of 100 frames, 1000 pixels
// each way in all.
constexpr int kRenderTestFrames = 100;
constexpr int kRenderTestStep = 10;

CorvanCore::Database* ActiveDatabase()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

// An unset hook counts as being outside support generation.
bool SupportGenerationMode()
{
    const auto& mode = CCorvanView::Hooks().supportGenerationMode;
    return mode && mode();
}

// Divides in double and narrows last: 157286400 bytes give 150.0.
float Megabytes(uint64_t bytes)
{
    return float(double(bytes) / (1024.0 * 1024.0));
}

} // namespace

std::vector<RenderTestResult>& RenderTestResults()
{
    // One list for the process; each benchmark run appends to it through the returned reference.
    static std::vector<RenderTestResult> results;
    return results;
}

// Brings every part of the active database, not just those of this view's data set, in line with
// the smooth shading preference. The rendering data is dropped even for a part without a material,
// so that it is built again under the new setting.
void CCorvanView::ApplyMaterialPreference()
{
    const bool smooth = CorvanCore::GetPreference<bool>(L"Visualisation/General", L"enable_smooth_shading", false);
    for (CorvanCore::Part* part : CorvanCore::DatabaseQuery<CorvanCore::Part>(ActiveDatabase())) {
        if (CorvanCore::PartMaterial* material = CorvanCore::GetOrCreatePartMaterial(*part))
            material->SetSmoothShading(smooth);
        part->DiscardRenderingData();
    }
    RequestRedraw();
}

void CCorvanView::RefreshSupportSurfaceList()
{
    // The list can follow only one part: with none or several selected, `support` stays null and
    // only the redraw at the end happens.
    CorvanCore::Part* selected = nullptr;
    int count = 0;
    for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(GetDataSet()))
        if (part->IsSelected()) {
            selected = part;
            ++count;
        }
    MSupport* support = nullptr;
    if (count == 1 && selected->GetStl())
        support = SupportAttachment::Get(selected->GetStl())->support;
    if (support && support->currentSurface && SupportGenerationMode()) {
        const auto& surfaces = support->Surfaces();
        // The current surface is a plain pointer, so its position is found by comparing addresses.
        // A surface no longer in the list selects nothing.
        const auto at = std::find_if(surfaces.begin(), surfaces.end(),
                                     [support](const auto& surface) { return surface.get() == support->currentSurface; });
        // Entries are numbered from 1: the surface at index 2 selects entry 3.
        if (at != surfaces.end() && Hooks().selectSupportSurfaceEntry)
            Hooks().selectSupportSurfaceEntry(int32_t(at - surfaces.begin()) + 1);
    }
    RequestRedraw();
}

// Takes the mouse out of the support mode when that mode no longer fits. Nothing is touched unless
// the support mode is the active one, so another tool's mode is never popped here.
void CCorvanView::CheckSupportMode()
{
    CorvanCore::IMouseManager* mouse = CorvanCore::IMouseManager::GetInstance();
    if (!mouse || !mouse->IsModeActive(Modes::Support))
        return;
    if (!SupportGenerationMode()) {
        mouse->PopMode(true);
        return;
    }
    // Without this hook the mode stays. For a state other than 1, the action under way is
    // cancelled before its mode is popped.
    const auto& state = Hooks().firstPartSupportState;
    if (state && state() != 1) {
        mouse->CancelActiveAction();
        mouse->PopMode(true);
    }
}

// Runs a simulated rotation drag over the fitted scene and records the frame rate with the
// settings and memory figures it was measured under. It blocks the calling thread until all frames
// are drawn.
void CCorvanView::RunRenderTest()
{
    // Kept to put the user's display choice back at the end, as the rate is shown throughout the
    // test.
    const bool rateShown = m_frameRateShown;
    m_frameRateShown = true;
    CorvanCore::DataSet* set = GetDataSet();
    if (set && Hooks().fitViewPointToDataSet)
        Hooks().fitViewPointToDataSet(set, false);
    RECT client{};
    GetClientRect(&client);
    // The drag starts at the centre of the client area: in an 800 by 600 view it runs from (400,
    // 300) to (1400, 1300), well outside the window.
    POINT point{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
    CorvanCore::IMouseManager* mouse = CorvanCore::IMouseManager::GetInstance();
    if (mouse)
        mouse->BeginModeDrag(Modes::Rotation, point);
    for (int frame = 0; frame < kRenderTestFrames; ++frame) {
        RequestRedraw();
        // Paints at once. Without it the redraw requests would merge into a single paint after the
        // loop, and no frames would be measured.
        UpdateWindow();
        point.x += kRenderTestStep;
        point.y += kRenderTestStep;
        if (mouse)
            mouse->DragModeTo(Modes::Rotation, point);
        ::Sleep(0);
    }

    RenderTestResult result;
    result.renderer = RenderBackEndName(GetRenderBackEndType());
    // Sums the triangles of all parts in the data set, selected or not; parts without a mesh add
    // nothing.
    for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(set))
        if (MStlBase* mesh = part->GetStl())
            result.triangles += int32_t(mesh->CountTriangles());
    result.flippedTriangles = CorvanCore::GetPreference<bool>(L"View/Mode", L"show_flipped_triangles", true);
    result.smoothShading = CorvanCore::GetPreference<bool>(L"Visualisation/General", L"enable_smooth_shading", false);
    // The frames were composed from a kept copy of the 3D picture.
    result.renderCopy = m_composer != nullptr;
    // Stays 0 when the view has no measurer.
    result.frameRate = m_performanceMeasurer ? float(m_performanceMeasurer->GetFullFrameRate()) : 0.0f;
    PROCESS_MEMORY_COUNTERS counters{};
    if (GetProcessMemoryInfo(nullptr, &counters, sizeof(counters))) {
        result.workingSet = Megabytes(counters.WorkingSetSize);
        result.pagedMemory = Megabytes(counters.PagefileUsage);
    }
    const hvn::win::SystemFacts facts = hvn::win::GetSystemFacts();
    result.availablePhysical = Megabytes(facts.availablePhysical);
    result.availableVirtual = Megabytes(facts.availableCommit);
    RenderTestResults().push_back(result);

    // Closes the drag begun before the loop, at the last point it reached, so the rotation mode
    // isn't left in mid-drag.
    if (mouse)
        mouse->EndModeDrag(Modes::Rotation, point);
    ::ReleaseCapture();
    RequestRedraw();
    m_frameRateShown = rateShown;
}
