// The enable rules of the part tool commands: the document's slot of "Tools.Translate" and
// the view's interactive rotation and translation.
#include <gtest/gtest.h>

#include "document/DocumentHooks.h"
#include "model/operations/undo/OperationKinds.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/ItemInterfaces.h"
#include "model/scene/parts/Part.h"
#include "ui/toolpages/partlist/PartToolCommands.h"
#include "ui/view/CorvanView.h"

namespace {

// A stack of imported slices: selectable, not a part.
struct SliceStack : CorvanCore::IDataItem, CorvanCore::ISelectable {
    std::wstring GetDescription() const override { return L"slices"; }
};

// The flag starts true, so a hook that never calls Enable leaves the command reading as enabled. A
// false result therefore shows that the hook really switched it off.
struct EnableRecorder : CCmdUI {
    void Enable(BOOL on) override { enabled = on != FALSE; }
    bool enabled = true;
};

class PartToolCommands : public ::testing::Test {
protected:
    // The callback captures this fixture in order to count openings, so the registration must not
    // outlive it.
    PartToolCommands() { RegisterPartToolCommands([this] { ++opened; }); }
    ~PartToolCommands() override
    {
        // The slots are emptied because the callbacks put into them refer to this fixture and to
        // items of its application. Left in place, they could be called after both are gone.
        DocumentHooks::GetToolPageCommand(32777) = {};
        CCorvanView::Hooks().delegatedUpdate = {};
        CorvanCore::GetKindScopeServices().isImportedSlice = {};
    }
    // Builds a part from a single triangle and moves it into the active data set. The returned
    // pointer is for selecting the part; the fixture never deletes it.
    CorvanCore::Part* AddPart()
    {
        auto* mesh = new MStlBase();
        const int32_t a[3] = {0, 0, 0}, b[3] = {100, 0, 0}, c[3] = {0, 100, 0};
        mesh->AddTriangle(a, b, c);
        auto* part = new CorvanCore::Part(mesh);
        application.GetDatabase()->MoveItemToDataSet(application.GetDatabase()->GetActiveDataSet(), part, false);
        return part;
    }
    bool ViewEnables(UINT id)
    {
        EnableRecorder ui;
        ui.m_nID = id;
        CCorvanView::Hooks().delegatedUpdate(ui);
        return ui.enabled;
    }
    CorvanCore::Application application;
    int opened = 0;
};

TEST_F(PartToolCommands, SelectedPartsAndImportedSlicesEnableTheMoves)
{
    CorvanCore::Part* part = AddPart();
    auto* slices = new SliceStack();
    application.GetDatabase()->MoveItemToDataSet(application.GetDatabase()->GetActiveDataSet(), slices, false);
    CorvanCore::GetKindScopeServices().isImportedSlice = [slices](CorvanCore::IDataItem* i) { return i == slices; };
    struct Case {
        bool part, slices;
        // Slices alone allow translating but not rotating, while a selected part allows both. With
        // nothing selected, both are refused.
        bool translate, rotate;
    } cases[] = {{false, false, false, false}, {false, true, true, false}, {true, false, true, true}};
    const DocumentHooks::ToolPageCommand& translate = DocumentHooks::GetToolPageCommand(32777);
    ASSERT_TRUE(translate.enabled && translate.run);
    for (const Case& c : cases) {
        part->SetSelected(c.part);
        slices->SetSelected(c.slices);
        EXPECT_EQ(translate.enabled(), c.translate) << c.part << c.slices;
        EXPECT_EQ(ViewEnables(38822), c.translate) << c.part << c.slices;
        EXPECT_EQ(ViewEnables(38823), c.rotate) << c.part << c.slices;
    }
    // The last case left the part selected, so the two moves are enabled at this point. The
    // refusal therefore comes from the command id and not from an empty selection.
    EXPECT_FALSE(ViewEnables(38821)) << "other delegated commands stay off";
    translate.run();
    EXPECT_EQ(opened, 1);
}

} // namespace
