// Switching modules as a person does from the Modules menu: entering the tooling quotation
// hides every part but the selected one and draws in tooling mode; leaving it shows them
// again and ends tooling mode, with nothing left on the module switchers' stack.
#include <gtest/gtest.h>

#include "AppScreenHarness.h"

#include <X11/keysym.h>

#include "document/CorvanDoc.h"
#include "document/tooling/ToolingFiles.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/win/window/Window.h"
#include "shell/services/ModuleSwitch.h"
#include "ui/view/ToolingModeRenderer.h"

using app_screen::AppScreenHarness;
using app_screen::Centre;

namespace {

class ModuleSwitchScreenTest : public app_screen::SharedRunTest {};

constexpr UINT kEnterQuotation = 33680, kLeaveQuotation = 33679;

ICorvanDoc* Document(AppScreenHarness& harness)
{
    CMainFrame* frame = harness.Frame();
    return frame ? dynamic_cast<ICorvanDoc*>(frame->GetActiveDocument()) : nullptr;
}

TEST_F(ModuleSwitchScreenTest, TheQuotationHidesTheUnselectedPartsUntilItIsLeft)
{
    CorvanCore::Part* kept = nullptr;
    CorvanCore::Part* other = nullptr;
    HMENU menu = nullptr;
    bool otherShownAfter = false, hiddenInside = false, keptInside = false, rendererInside = false;
    size_t switchersInside = 0;
    const std::string stuck = harness->Run({
        {"the block and the cube in the scene",
         [] {
             CorvanCore::Application* app = CorvanCore::Application::Instance();
             return app && app->GetDatabase() &&
                    CorvanCore::ItemsOf<CorvanCore::Part>(app->GetDatabase()->GetActiveDataSet()).size() >= 2;
         },
         [&] {
             CorvanCore::DataSet* set = CorvanCore::Application::Instance()->GetDatabase()->GetActiveDataSet();
             const std::vector<CorvanCore::Part*> parts = CorvanCore::ItemsOf<CorvanCore::Part>(set);
             kept = parts[0];
             other = parts[1];
             for (CorvanCore::Part* part : parts) {
                 part->SetSelected(part == kept);
                 part->SetVisible(true);
             }
             menu = AppScreenHarness::OpenMenuHolding(harness->Frame(), L"Quotation.Enter");
         }},
        {"the Modules menu open", [&] { return menu && AppScreenHarness::MenuPopup() != nullptr; },
         [&] { AppScreenHarness::Key(XK_Escape); }},
        // Entering asks for a machine, which the program on the screen has not got: posted.
        {"the menu closed", [] { return !AppScreenHarness::MenuPopup(); },
         [&] { ::PostMessageW(frame, WM_COMMAND, kEnterQuotation, 0); }},
        {"in the quotation", [&] { return Document(*harness) && Document(*harness)->HasQuotationData(); },
         [&] {
             hiddenInside = !other->IsVisible();
             keptInside = kept->IsVisible();
             rendererInside = ToolingModeRenderer::Current() != nullptr;
             switchersInside = ModuleSwitching::SwitcherCount();
             if (MPricoraData* quotation = Document(*harness)->GetQuotationData())
                 quotation->modified = false;
             ::PostMessageW(frame, WM_COMMAND, kLeaveQuotation, 0);
         }},
        {"out of the quotation", [&] { return !Document(*harness)->HasQuotationData(); },
         [&] { otherShownAfter = other->IsVisible(); }},
    });
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck;
    EXPECT_TRUE(hiddenInside) << "the unselected part is hidden in the quotation";
    EXPECT_TRUE(keptInside);
    EXPECT_TRUE(rendererInside);
    EXPECT_EQ(switchersInside, 1u);
    EXPECT_TRUE(otherShownAfter) << "shown again on leaving";
    EXPECT_EQ(ToolingModeRenderer::Current(), nullptr);
    EXPECT_EQ(ModuleSwitching::SwitcherCount(), 0u);
}

} // namespace
