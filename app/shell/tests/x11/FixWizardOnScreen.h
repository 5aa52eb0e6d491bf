#pragma once
// The fix wizard of the shared run as a person reaches it: F6 over a selected part (the
// run's first part is selected for it when none is, and deselected again at the end), each
// page chosen by a click on its row of the page list, and Close.
#include <string>
#include <vector>

#include "AppScreenHarness.h"

#include <X11/keysym.h>

#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/win/controls/CommCtrl.h"
#include "ui/fix/FixWizardDialog.h"
#include "ui/fix/FixWizardRecord.h"

namespace app_screen {

class FixWizardOnScreen {
public:
    explicit FixWizardOnScreen(AppScreenHarness& harness) : harness_(harness) {}
    FixWizardOnScreen(const FixWizardOnScreen&) = delete;
    FixWizardOnScreen& operator=(const FixWizardOnScreen&) = delete;
    ~FixWizardOnScreen()
    {
        if (chosen_)
            chosen_->SetSelected(false);
    }

    // F6 over the view; empty when the wizard shows, else why not.
    std::string Open()
    {
        CorvanCore::DataSet* parts = CorvanCore::Application::Instance()->GetDatabase()->GetActiveDataSet();
        CorvanCore::Part* first = nullptr;
        bool anySelected = false;
        for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(parts)) {
            first = first ? first : part;
            anySelected = anySelected || part->IsSelected();
        }
        if (!first)
            return "the run holds no part";
        if (!anySelected) {
            first->SetSelected(true);
            chosen_ = first;
        }
        CWnd* view = harness_.Frame()->GetActiveView();
        if (!view)
            return "the frame has no view";
        view->SetFocus();
        if (!harness_.PumpUntil([&] { return ::GetFocus() == view->m_hWnd; }, 5))
            return "the view took no focus";
        AppScreenHarness::Key(XK_F6);
        if (!harness_.PumpUntil(
                [&] {
                    wizard_ = dynamic_cast<CDlgFixWizard*>(Corvan::Fix::GetFixWizard());
                    return wizard_ && wizard_->m_hWnd && AppScreenHarness::Mapped(wizard_->m_hWnd);
                },
                10))
            return "F6 opened no fix wizard";
        list_ = dynamic_cast<CDlgFixWizardListCtrlEx*>(
            CWnd::FromHandlePermanent(::GetDlgItem(wizard_->m_hWnd, CDlgFixWizard::kPageList)));
        return list_ ? "" : "the wizard has no page list";
    }

    CDlgFixWizard* Wizard() const { return wizard_; }
    CDlgFixWizardListCtrlEx* List() const { return list_; }
    bool IsSeparator(int row) const { return list_->isSeparator && list_->isSeparator(row); }

    // Clicks the row and waits for its page to show; the page, null when none showed.
    CDlgFixWizardPage* ShowRow(int row)
    {
        CRect r;
        if (!list_->GetItemRect(row, &r, LVIR_BOUNDS))
            return nullptr;
        list_->ClientToScreen(&r);
        AppScreenHarness::Click(Centre(r));
        const bool shown = harness_.PumpUntil(
            [&] {
                CDlgFixWizardPage* page = wizard_->GetCurrentPage();
                return list_->GetNextItem(-1, LVNI_SELECTED) == row && page && page->GetWindow() &&
                       page->GetWindow()->IsWindowVisible();
            },
            10);
        harness_.PumpUntil([] { return false; }, 1);
        return shown ? wizard_->GetCurrentPage() : nullptr;
    }

    // A click on Close; whether the wizard went.
    bool Close()
    {
        const RECT close = AppScreenHarness::ScreenRect(::GetDlgItem(wizard_->m_hWnd, CDlgFixWizard::kCloseButton));
        AppScreenHarness::Click(Centre(close));
        return harness_.PumpUntil([] { return Corvan::Fix::GetFixWizard() == nullptr; }, 10);
    }

private:
    AppScreenHarness& harness_;
    CorvanCore::Part* chosen_ = nullptr;
    CDlgFixWizard* wizard_ = nullptr;
    CDlgFixWizardListCtrlEx* list_ = nullptr;
};

} // namespace app_screen
