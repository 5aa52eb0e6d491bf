#include <gtest/gtest.h>

#include <memory>

#include "document/project/ModuleItemsSax.h"
#include "model/operations/undo/OperationKinds.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "support/editing/SupportEditing.h"
#include "support/items/ViewParameters.h"
#include "support/items/VolumeSupportBasePlate.h"
#include "ui/view/CorvanView.h"
#include "ui/view/FrameDrawing.h"

TEST(SupportEditingInstallation, FillsTheProjectSlotsAndOneFrameLayerOfEveryFrame)
{
    CorvanCore::Application app;
    CorvanCore::DataSet* set = app.GetDatabase()->GetMainDataSet();
    const size_t layersBefore = CCorvanView::FrameLayers().everyFrame.size();
    InstallSupportEditing();
    InstallSupportEditing();
    EXPECT_EQ(CCorvanView::FrameLayers().everyFrame.size(), layersBefore + 1);
    const ModuleItemSlots& slots = GetModuleItemSlots();
    ASSERT_TRUE(slots.supportViewParameters);
    EXPECT_EQ(slots.supportViewParameters(set), SupportGeneration::GetViewParameters(set));
    ASSERT_TRUE(slots.volumeSupportBasePlate.writer && slots.volumeSupportBasePlate.reader);
    std::wstring element;
    SupportGeneration::VolumeSupportBasePlate plate;
    std::unique_ptr<ISAXPersist> writer(slots.volumeSupportBasePlate.writer(&plate, element));
    EXPECT_NE(writer, nullptr);
    std::unique_ptr<ISAXPersist> none(slots.volumeSupportBasePlate.writer(set->GetItemCount() ? set->GetItem(0) : nullptr, element));
    EXPECT_EQ(none, nullptr);
    std::unique_ptr<ISAXPersist> reader(slots.volumeSupportBasePlate.reader(set));
    EXPECT_NE(reader, nullptr);
    EXPECT_TRUE(CorvanCore::GetKindScopeServices().refreshSupportRenderer);

    RemoveSupportEditing();
    EXPECT_EQ(CCorvanView::FrameLayers().everyFrame.size(), layersBefore);
    EXPECT_FALSE(GetModuleItemSlots().supportViewParameters);
    EXPECT_FALSE(GetModuleItemSlots().volumeSupportBasePlate.writer);
    EXPECT_FALSE(CorvanCore::GetKindScopeServices().refreshSupportRenderer);
}
