#pragma once
// What the wizard pages' tests share: a wizard that records what the pages tell it, and a
// wizard window (a plain dialog) for the pages, with the English texts and templates.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/mfc/CDialog.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/modules/Module.h"
#include "platform/win/window/Window.h"
#include "ui/fix/FixWizardInterfaces.h"

namespace fixwizardtest {

struct WizardLog : IFixWizard {
    CorvanCore::Part* GetSelectedPart() override { return part; }
    int GetState() override { return state; }
    void SetState(int s) override { state = s; }
    void SetFlag(int) override {}
    int GetRecommendedPage() override { return recommended; }
    void SetRecommendedPage(int key) override { recommended = key; }
    CDlgFixWizardPage* GetPage(int) override { return nullptr; }
    void ActivateAllPages() override {}
    void DeactivateAllPages() override {}
    void UnifySelectedPart() override {}
    void UpdateGoButton() override { ++goButtonUpdates; }
    void GoToRecommendedPage() override { ++goes; }
    void RefreshCurrentPage() override { ++currentPageRefreshes; }

    CorvanCore::Part* part = nullptr;
    int state = 0;
    int recommended = -1;
    int goes = 0;
    int goButtonUpdates = 0;
    int currentPageRefreshes = 0;
};

// The wizard window the pages are made in: a plain dialog from a template in memory, with
// the English library as the resources while it lives.
class PageParentDialog : public CDialog {
public:
    PageParentDialog()
    {
        AfxSetResourceHandle(m_english);
        DLGTEMPLATE head{};
        head.style = WS_POPUP | WS_CAPTION | WS_THICKFRAME;
        head.cx = 300;
        head.cy = 300;
        m_template.assign(sizeof head / 2 + 3, 0);
        std::memcpy(m_template.data(), &head, sizeof head);
        CreateIndirect(reinterpret_cast<const DLGTEMPLATE*>(m_template.data()));
    }
    ~PageParentDialog() override
    {
        DestroyWindow();
        AfxSetResourceHandle(nullptr);
    }
    HMODULE English() const { return m_english; }

private:
    HMODULE m_english = LoadLibraryW(L"Corvan_English.dll");
    std::vector<WORD> m_template;
};

class WizardWindow : public ::testing::Test {
protected:
    static bool Has(CWnd* page, int id) { return ::GetDlgItem(page->m_hWnd, id) != nullptr; }
    // As the user's click: the button changes its state, then tells the page.
    static void Click(CWnd* page, int id) { ::SendMessageW(::GetDlgItem(page->m_hWnd, id), BM_CLICK, 0, 0); }

    PageParentDialog m_parent;
    HMODULE m_english = m_parent.English();
};

} // namespace fixwizardtest
