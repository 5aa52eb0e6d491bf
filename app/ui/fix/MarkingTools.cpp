/*
 * Turns a fix task number into a mouse mode of the active 3D view. The view and the number come
 * through callbacks kept in one shared static frame, so the frame has to be installed first: until
 * then there is no view and starting a tool returns early. A table maps each task to a mode and to
 * what must be set on it before it is activated. The line-selection toggle goes straight to the
 * mouse manager and does not use the table.
 */
#include "ui/fix/MarkingTools.h"

#include <cstdint>
#include <vector>

#include "model/scene/core/IMouseManager.h"
#include "model/scene/database/DataSetView.h"
#include "platform/mfc/CWnd.h"
#include "ui/fix/FixRunner.h"
#include "ui/fix/FixWizardRecord.h"
#include "ui/mouse/MouseManager.h"
#include "ui/mouse/tooling/DirectionModes.h"

namespace Corvan::Fix {

namespace {

MarkingToolFrame& Frame()
{
    static MarkingToolFrame frame;
    return frame;
}

CorvanCore::DataSetView* ActiveView()
{
    return Frame().activeView ? Frame().activeView() : nullptr;
}

struct TaskMode {
    int32_t mode;
    enum { SubMode, Adding, Removing, Plain } how;
    int32_t subMode;
};

// Tasks 1 to 10; 11 leaves the mode.
constexpr TaskMode kTaskModes[10] = {
    {0, TaskMode::SubMode, 2},  {15, TaskMode::SubMode, 11}, {0, TaskMode::SubMode, 1}, {2, TaskMode::SubMode, 4},
    {4, TaskMode::SubMode, 10}, {4, TaskMode::SubMode, 10},  {27, TaskMode::Adding, 0}, {27, TaskMode::Removing, 0},
    {4, TaskMode::SubMode, 15}, {56, TaskMode::Plain, 0},
};
constexpr int kLeaveMode = 11;

void StartTask(int task, CorvanCore::IMouseManager& mouse, CorvanCore::DataSetView& view)
{
    if (task == kLeaveMode) {
        mouse.PopMode(true);
        return;
    }
    if (task < 1 || task > 10)
        return;
    // Tasks count from 1 and the table from 0: task 7 reads entry 6, {27, Adding, 0}, so mode 27
    // is switched to adding on the view's data set and then activated. The range check above keeps
    // the index inside the table.
    const TaskMode& m = kTaskModes[task - 1];
    if (m.how == TaskMode::SubMode)
        mouse.SetModeSubKind(m.mode, m.subMode);
    else if (m.how != TaskMode::Plain)
        mouse.SetModeSwitch(m.mode, m.how == TaskMode::Adding, view.GetDataSet());
    mouse.ActivateMode(m.mode);
}

} // namespace

void InstallMarkingToolFrame(MarkingToolFrame frame)
{
    Frame() = std::move(frame);
}

void StartMarkingTool(bool wizardFlag)
{
    CorvanCore::DataSetView* view = ActiveView();
    CorvanCore::IMouseManager* mouse = CorvanCore::IMouseManager::GetInstance();
    if (!view || !mouse)
        return;
    std::vector<CorvanCore::Part*> parts;
    // With the flag set the parts are not asked for at all. Otherwise the list only serves the yes
    // or no answer and is not used afterwards.
    if (wizardFlag || GetPartsToFix(parts)) {
        int task = 0;
        // The flag without a running wizard falls back to the frame's page. With no callback
        // either, the task stays 0, which StartTask ignores.
        if (wizardFlag && IsFixWizardRunning())
            task = GetFixWizardMarkingTask();
        else if (Frame().activeFixToolCode)
            task = Frame().activeFixToolCode();
        StartTask(task, *mouse, *view);
    }
    // The focus moves even when no task was started.
    if (auto* window = dynamic_cast<CWnd*>(view); window && window->m_hWnd)
        window->SetFocus();
}

void ToggleSelectLineMode()
{
    CorvanCore::DataSetView* view = ActiveView();
    if (Frame().activateToolPageMode)
        Frame().activateToolPageMode(view);
    CorvanCore::IMouseManager* mouse = CorvanCore::IMouseManager::GetInstance();
    if (!mouse)
        return;
    // Asked after the page's own switch, so it sees whichever mode that switch left active.
    if (mouse->GetActiveModeIndex() == MMouseSelectLine::kIndex) {
        mouse->PopMode(true);
        return;
    }
    // The extrude dialog shares the mode: its purpose is set back to the fix tools'.
    if (auto* manager = dynamic_cast<MMouseManager*>(mouse))
        if (auto* line = dynamic_cast<MMouseSelectLine*>(manager->FindMode(MMouseSelectLine::kIndex)))
            line->SetPurpose(DirectionPurpose::FixTools);
    mouse->ActivateMode(MMouseSelectLine::kIndex);
}

} // namespace Corvan::Fix
