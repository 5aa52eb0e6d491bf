#pragma once
// A support parameter tool page that groups parameter sub-pages behind a list: the selected
// row's sub-page shows in the page's frame, the others hide; the buttons below apply, store,
// save, load and reset the parameters of the current support surface through the manager.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "machines/support/SupportParameters.h"
#include "platform/mfc/CDialog.h"
#include "ui/controlkit/docking/GroupedDockPage.h"
#include "ui/toolpages/SimpleLists.h"

// One part of the support build parameters on a child dialog of a grouped page.
class CSupportParameterSubPage : public CDialog {
public:
    using CDialog::CDialog;
    // Made as a child of the page; false when the window cannot be made.
    virtual bool CreateSubPage(CWnd* page) = 0;
    // Text identifier of the title.
    virtual uint32_t GetTitleId() const = 0;
    virtual int32_t GetSubPageId() const = 0;
    virtual void StoreTo(SupportBuildParameters& set) = 0;
    virtual void LoadFrom(const SupportBuildParameters& set) = 0;
};

class CToolPageSupportParameters : public CGroupedDockPropertyPage<CToolPageSupportParameters> {
public:
    static constexpr UINT kTemplate = 4981;
    static constexpr int kHeight = 295;
    static constexpr UINT kList = 5314, kFrame = 5316, kTitle = 5342;
    static constexpr UINT kApply = 5315, kStore = 5341, kAltStore = 7022, kShowInList = 7021, kSave = 5343,
                          kLoad = 5345, kReset = 5346;
    // Wheel units a row.
    static constexpr int kWheelNotch = 120;

    CToolPageSupportParameters(int32_t pageId, const std::wstring& sheetName);
    ~CToolPageSupportParameters() override;

    int GetHeight() const override { return kHeight; }
    BOOL OnInitDialog() override;
    bool IsEnableForPopupMenu() const override { return m_offeredInMenu; }
    void SetOfferedInMenu(bool offered) { m_offeredInMenu = offered; }
    void OnUpdateCmdUI() override;

    // The page takes ownership; false (the sub-page deleted) when its window cannot be made.
    virtual bool AddSubPage(std::unique_ptr<CSupportParameterSubPage> subPage);
    virtual int32_t GetSelectedSubPageId() const;
    virtual bool SelectSubPageByIndex(int index);
    virtual bool SelectSubPageOrFirst(int32_t identifier);
    virtual int32_t GetPageId() const { return m_pageId; }
    virtual void StoreToParameters(SupportBuildParameters* set);
    virtual void LoadFromParameters(const SupportBuildParameters* set);
    virtual CSupportParameterSubPage* FindSubPageById(int32_t identifier) const;
    virtual CSupportParameterSubPage* GetSelectedSubPage() const;
    virtual bool ShowSubPageById(int32_t identifier);
    virtual bool SelectRow(int row);
    virtual bool SelectSubPageById(int32_t identifier);
    virtual bool SelectFirstSubPage();

    // What fills the page with its sub-pages when its window is made; a page so filled
    // shows the current surface's parameters again whenever the current surface or its
    // parameters change (after an apply, an undo or a redo), else it keeps what it shows.
    using SubPageMaker = void (*)(CToolPageSupportParameters&);
    void SetSubPageMaker(SubPageMaker maker) { m_maker = maker; }
    void FollowCurrentSurface();
    // What the page shows is the current surface's state from now on (after the page's own
    // values went into it).
    void TakeShownState();

    size_t SubPageCount() const { return m_subPages.size(); }
    int SelectedRow() const;
    // A turn of the mouse wheel (positive: away from the user) moves the selection by whole
    // notches, wrapping at both ends; false when the list has no rows to step between, so
    // the wheel is not the page's.
    bool OnWheel(int delta);

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ShowOnly(const std::function<bool(const CSupportParameterSubPage&)>& shown);
    void DestroySubPages();

    std::vector<std::unique_ptr<CSupportParameterSubPage>> m_subPages;
    CListBoxEx m_list;
    int32_t m_pageId;
    bool m_offeredInMenu = true;
    SubPageMaker m_maker = nullptr;
    const void* m_shownSurface = nullptr;
    std::unique_ptr<SupportBuildParameters> m_shownSet;
};

// What both kinds of parameter page do with the buttons they share; false for another id.
bool RunSupportParameterButton(UINT id);
// A text of the program's language resources.
std::wstring SupportParameterPageText(uint32_t id);
// A static of a page, wherever the page's gradient put it.
CWnd* SupportParameterPageStatic(const CWnd& page, UINT id);
// Their enabling and which of the two button pairs shows, on the page's window.
void UpdateSupportParameterButtons(CWnd& page, bool enabled);
