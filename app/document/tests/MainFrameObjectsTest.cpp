/*
 * Checks who deletes what around two main-frame objects: a GUI profile owns the attachment it is
 * given, and a dialog that never had a window takes itself off its notifiers when destroyed.
 */
#include <gtest/gtest.h>

#include "document/GuiProfileCorvan.h"
#include "document/dialogs/PartPropertiesSelectDialog.h"
#include "platform/mfc/CCmdTarget.h"

namespace {

// Counts its own destruction in a caller's variable, which therefore has to outlive the profile
// holding it.
class CountedAttachment : public IGuiProfileAttachment {
public:
    explicit CountedAttachment(int& deleted) : m_deleted(deleted) {}
    ~CountedAttachment() override { ++m_deleted; }

private:
    int& m_deleted;
};

TEST(MainFrameObjects, GuiProfileKeepsItsInformationAndDeletesOnlyWhatItWasGiven)
{
    const MSAXProductInfo product(L"Corvan", 11, 2, 0, 517);
    MSAXApplicationInfo application;
    application.m_language = L"English";
    CCmdTarget commands;
    int deleted = 0;
    {
        // Nothing is attached in this scope, so the profile's destructor has to cope with a null
        // attachment.
        MGuiProfileCorvan bare(product, application, &commands);
        EXPECT_EQ(bare.GetAttachment(), nullptr);
        EXPECT_EQ(bare.GetCommandSet(), &commands);
        EXPECT_EQ(bare.GetFurtherArgument(), 0);
        EXPECT_EQ(bare.GetProductInfo().m_build, 517);
        EXPECT_EQ(bare.GetApplicationInfo().m_language, L"English");
    }
    EXPECT_EQ(deleted, 0);
    {
        // Held and destroyed through its persistence interface, as readers hold it.
        ISAXPersist* profile = new MGuiProfileCorvan(product, application, &commands);
        auto* corvan = dynamic_cast<MGuiProfileCorvan*>(profile);
        ASSERT_NE(corvan, nullptr);
        corvan->SetAttachment(new CountedAttachment(deleted));
        corvan->SetAttachment(new CountedAttachment(deleted));
        EXPECT_EQ(deleted, 1) << "a replaced attachment goes at once";
        // Deleting through the interface has to reach the profile's own destructor, or the second
        // attachment would stay alive and the count would stop at 1.
        delete profile;
    }
    EXPECT_EQ(deleted, 2);
}

TEST(MainFrameObjects, PartPropertiesDialogWithoutAWindowLeavesItsNotifiers)
{
    MNotifier model;
    model.SetEnabled(true);
    MNotifier selection;
    selection.SetEnabled(true);
    // Created on the heap so that it can be destroyed while both notifiers still exist.
    auto* dialog = new CDlgPartPropertiesSelect;
    dialog->SetEnabled(true);
    model.AddListener(dialog);
    selection.AddListener(dialog);
    EXPECT_EQ(dialog->GetSafeHwnd(), nullptr);
    delete dialog;
    EXPECT_EQ(model.GetListenerCount(), 0u);
    EXPECT_EQ(selection.GetListenerCount(), 0u);
    INotification anything;
    model.Notify(&anything); // reaches no destroyed listener
}

} // namespace
