#pragma once
// The quotation's analysis tool window: the page tree on the left, the active analysis page
// on the right, no button row. Enter never closes it, and the main frame's accelerators
// work while it has the focus.
#include <memory>
#include <vector>

#include "dyndialog/preferences/CDlgPreferences.h"
#include "model/scene/core/Notifications.h"
#include "tooling/quotation/ui/analysis/AnalysisViews.h"
#include "tooling/quotation/ui/analysis/RoughnessTables.h"

class CDlgPQAnalysisPage;
class CDlgPQAnalysisPageWallThickness;

class CDlgPQAnalysis : public CDlgPreferences, public MListener {
public:
    static constexpr UINT kTitle = 36305, kTreeImages = 192, kRoughnessErrorText = 33995;
    static constexpr int kWidth = 525, kHeight = 230, kMinWidth = 500, kMinHeight = 220;

    CDlgPQAnalysis(quotation::analysis_ui::AnalysisSubject subject, CWnd* parent);
    ~CDlgPQAnalysis() override;

    quotation::analysis_ui::AnalysisViews& Views() { return *m_views; }
    const quotation::analysis_ui::RoughnessTables& Tables() const { return m_roughnessTables; }
    const std::vector<CDlgPQAnalysisPage*>& Pages() const { return m_pageList; }
    CDlgPQAnalysisPage* ActivePage();
    // The page added under that key text; null without one.
    CDlgPQAnalysisPage* FindPage(UINT keyId) const;
    CDlgPQAnalysisPageWallThickness* WallThicknessPage() const;
    // The view made its render back-end again: the wall-thickness page hears of its kind.
    void SetWallThicknessBackEndKind(int kind);
    // The active page's title; the orientation title without one.
    CString ActivePageTitle();
    // Makes the page of that key active, as a click in the tree does.
    bool SelectPage(UINT keyId);
    // The active page loads again.
    void RefreshActivePage();
    // What the window was made over (the shell's quotation), to tell a stale window.
    void SetOwnerTag(const void* tag) { m_ownerTag = tag; }
    const void* OwnerTag() const { return m_ownerTag; }
    // The part moved: the results go.
    void ResetAnalyses();

    BOOL OnInitDialog() override;
    void OnOK() override {}
    BOOL PreTranslateMessage(MSG* msg) override;
    // Code 9 (parts moved or rotated) discards the results; code 5 (after an undo or a redo)
    // shows the current view anew.
    void OnNotify(INotification* notification) override;

protected:
    CGridItem* _InitControlsCreate() override;
    void _InitControlsAdd(CGridItem*) override {}
    void OnGetMinMaxInfo(MINMAXINFO* info);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    // Before the pages: they keep a pointer and the wall-thickness page stores its values
    // on the way out.
    std::unique_ptr<quotation::analysis_ui::AnalysisViews> m_views;
    quotation::analysis_ui::RoughnessTables m_roughnessTables;
    std::vector<CDlgPQAnalysisPage*> m_pageList;
    std::vector<UINT> m_keys;
    MNotifier* m_listenedTo = nullptr;
    const void* m_ownerTag = nullptr;
};
