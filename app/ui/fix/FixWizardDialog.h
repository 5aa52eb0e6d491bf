#pragma once
// The modeless fix wizard: the page list on the left, the current page on the right with
// the part chooser above it and Go, Close and Help below. It keeps its pages only through
// the page face, remembers the last page and its placement, and follows the model's
// notifications.
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "dyndialog/dialogs/CDialogDynamic.h"
#include "guicontrols/buttons/MButtonBitmap.h"
#include "guicontrols/lists/CListCtrlPaint.h"
#include "guicontrols/resize/WCtrlSizing.h"
#include "model/scene/core/Notifications.h"
#include "platform/mfc/AfxControls.h"
#include "ui/fix/FixWizardInterfaces.h"
#include "ui/fix/FixWizardRecord.h"
#include "ui/fix/FixWizardRules.h"

class CGridLayout;

// The page list: owner data, one row per page; separator rows are never selected.
class CDlgFixWizardListCtrlEx : public CListCtrlForGradient {
public:
    // Whether the row shows a separator page.
    std::function<bool(int)> isSeparator;
    CImageList m_images;

protected:
    void OnLButtonDown(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT, CPoint) {}
    void OnRButtonDblClk(UINT, CPoint) {}
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnKeyUp(UINT, UINT, UINT) {}
    void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    bool OnSelectableRow(CPoint point);
};

class CDlgFixWizard : public CDialogDynamic, public Corvan::Fix::IFixWizardWindow, public MListener {
public:
    static constexpr UINT kCloseButton = 1231, kGoButton = 1233, kShowAnalysis = 1230, kGoToRecommended = 1232,
                          kPageList = 500, kPartCombo = 6329, kNextPart = 6330, kHelpButton = 57670;
    static constexpr int kMinWidth = 477, kMinHeight = 493;
    static constexpr const wchar_t* kPlacementSection = L"Position\\Dlg_FixWizard";

    // A factory takes the wizard face it is given, also when it makes no page.
    using PageFactory = std::function<CDlgFixWizardPage*(IFixWizard*)>;
    // The pages the program's wizard makes, by key in list order.
    static std::vector<std::pair<int, PageFactory>> DefaultPages();

    explicit CDlgFixWizard(CWnd* parent, std::vector<std::pair<int, PageFactory>> pages = DefaultPages());
    ~CDlgFixWizard() override;

    // The window record's side.
    bool HasWindow() const override { return m_hWnd != nullptr; }
    bool CreateWizardWindow(CWnd& frame) override;
    void ShowWizardWindow() override;
    CorvanCore::Part* GetChosenPart() const override;
    void RefreshPage(int key) override;
    void ClearMarkingTask() override { m_markingTask = 0; }
    int GetMarkingTask() const override { return m_markingTask; }
    void ActivatePage(int key) override;

    // What the pages reach through their wizard face.
    CorvanCore::Part* GetSelectedPart() const { return GetChosenPart(); }
    int GetState() const { return m_state; }
    void SetState(int state) { m_state = state; }
    void SetFlag(int task) { m_markingTask = task; }
    int GetFlag() const { return m_markingTask; }
    int GetRecommendedPage() const { return m_recommendedPage; }
    void SetRecommendedPage(int key) { m_recommendedPage = key; }
    CDlgFixWizardPage* GetPage(int key) const;
    void ActivateAllPages();
    void DeactivateAllPages();
    void BroadcastUnitChanged() override;
    void UnifySelectedPart();
    void UpdateGoButton();
    void GoToRecommendedPage();
    void RefreshCurrentPage();

    void ShowPage(int key);
    CDlgFixWizardPage* GetCurrentPage() const { return m_currentPage; }
    void RefillPartChooser();
    void RebuildTitle();
    // The model's notifications, filtered; the guard drops those a refresh causes.
    void OnDocumentNotification(int code);
    void OnOperationCompleted(uint32_t flags);
    // From the application's notification proxy and the document's notifier while the
    // window exists.
    void OnNotify(INotification* notification) override;

    CDlgFixWizardListCtrlEx m_pageList;
    CComboBox m_partCombo;
    MButtonBitmap m_goButton;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override { Close(); }
    void PostNcDestroy() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnSize(UINT type, int cx, int cy);
    void OnClose() { Close(); }
    void OnDestroy();
    void OnGo();
    void OnShowAnalysis();
    void OnNextPart();
    void OnPartChosen();
    void OnHelp();
    DECLARE_MESSAGE_MAP()

private:
    void Close();
    void Layout();
    void ApplyLayout();
    void SizePartDropDown();
    void SelectRowOfKey(int key);
    int KeyOfRow(int row) const;
    void OnListNotify(NMHDR* header, LRESULT* result);
    void ChoosePart(int item);
    void RefreshAfterModelChange();
    void Listen(bool on);

    CWnd* m_frame;
    std::vector<std::pair<int, PageFactory>> m_factories;
    CButton m_closeButton;
    CDlgFixWizardPage* m_currentPage = nullptr;
    std::unique_ptr<CGridLayout> m_layout;
    WCtrlSizing m_sizingGrip;
    MButtonBitmap m_helpButton;
    CStatic m_partLabel;
    CButton m_nextPartButton;
    std::map<int, CDlgFixWizardPage*> m_pages;
    int m_markingTask = 0;
    bool m_layoutReady = false;
    int m_recommendedPage = 0;
    int m_state = Corvan::Fix::kWizardStateNone;
    bool m_firstGo = true;
    bool m_initFailed = false;
    bool m_goEnabled = true;
    // Compared, never followed, once listening ends: either may have gone first.
    MNotifier* m_proxy = nullptr;
    MNotifier* m_document = nullptr;
};

namespace Corvan::Fix {
// Makes the program's wizard the one the record creates.
void InstallFixWizard();
// The language of the product: 3 (German) gives the wizard its larger first size. Installed
// by the shell; without one the language counts as English.
void SetFixWizardLanguageProvider(std::function<int32_t()> provider);
// Whether the printer maker's module is engaged, which leaves the Profiles page out.
// Installed by the shell; without one it is not engaged.
void SetFixWizardVendorModuleProvider(std::function<bool()> engaged);
} // namespace Corvan::Fix
