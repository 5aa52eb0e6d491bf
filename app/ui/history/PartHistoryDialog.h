#pragma once
// The part history window: the data sets and their parts, the identity-card tree of the
// chosen part's mesh (or of the chosen data set), and the milestones of the chosen card in
// a report with a text filter and user comments. At most one exists; it follows the model
// through notifications while its window lives.
#include <memory>
#include <string>

#include "guicontrols/resize/CDlgResize.h"
#include "model/scene/core/Notifications.h"
#include "platform/mfc/AfxControls.h"
#include "platform/mfc/CDialog.h"
#include "ui/history/PartHistory.h"

namespace CorvanCore {
class Database;
class DataSet;
class Part;
} // namespace CorvanCore

// Asks for the header and the comment of a milestone the user adds.
class CDlgHistoryAddComments : public CDialog {
public:
    enum : int { IDD = 1371, IDC_HEADER = 6153, IDC_COMMENT = 6139 };
    explicit CDlgHistoryAddComments(CWnd* parent = nullptr) : CDialog(IDD, parent) {}

protected:
    // Records the milestone on the owner's chosen card, empties both edits and hides.
    void OnOK() override;
    void OnCancel() override;
};

// One page of the filter dialog: the text and a button that pastes the clipboard into it.
class CDlgHistoryFilterTab : public CDialog {
public:
    enum : int { IDD = 1370, IDC_TEXT = 5835, IDC_PASTE = 6152 };
    explicit CDlgHistoryFilterTab(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    std::wstring GetText() const;
    void SetText(const std::wstring& text);

protected:
    void OnPaste();
    DECLARE_MESSAGE_MAP()
};

// Two pages, filtering on the milestone header or on its comment.
class CDlgHistoryFilter : public CDlgResize {
public:
    enum : int { IDD = 1369, IDC_TABS = 1019 };
    explicit CDlgHistoryFilter(CWnd* parent = nullptr) : CDlgResize(IDD, parent) {}

    // Shows the page chosen last.
    void ShowDialog();
    // The page on screen: 0 the header, 1 the comment.
    int GetPage() const { return m_page; }
    void SelectPage(int page);
    CDlgHistoryFilterTab& GetTab(int page) { return page == 1 ? m_comment : m_header; }
    void ClearTexts();
    int32_t GetLastPage() const { return m_lastPage; }
    const std::wstring& GetLastText() const { return m_lastText; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnTabChanged(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    CTabCtrl m_tabs;
    CDlgHistoryFilterTab m_header;
    CDlgHistoryFilterTab m_comment;
    int m_page = 0;
    int32_t m_lastPage = 0;
    std::wstring m_lastText;
};

class CDlgPartHistory : public CDialog, public MListener {
public:
    enum : int {
        IDD = 1319,
        IDC_DATABASE = 1341,
        IDC_CARDS = 6143,
        IDC_GLOBAL_GUID = 6134,
        IDC_REVISION_GUID = 6135,
        IDC_REPORT = 6140,
        IDC_COMMENT = 6139,
        IDC_ADD_COMMENT = 6145,
        IDC_FILTER = 6147,
        IDC_REMOVE_FILTER = 6146,
        IDC_COPY_GLOBAL = 6137,
        IDC_COPY_REVISION = 6136,
    };

    // The database whose data sets the window shows (the application's when null).
    explicit CDlgPartHistory(CorvanCore::Database* database = nullptr, CWnd* parent = nullptr);
    ~CDlgPartHistory() override;

    // The one window while it exists, else null.
    static CDlgPartHistory* GetInstance();

    // What is selected when the window opens: a part or a data set.
    void SetInitialSelection(CorvanCore::Part* part, CorvanCore::DataSet* set);
    // Selects the item of the part or of the data set in the database tree.
    bool SelectItem(const void* partOrDataSet);

    // The text of a data set in the database tree, as the main frame names it.
    using DataSetNamer = std::wstring (*)(CorvanCore::DataSet* set, int index);
    static void SetDataSetNamer(DataSetNamer namer);

    CTreeCtrl& GetDatabaseTree() { return m_database; }
    CTreeCtrl& GetCardTree() { return m_cards; }
    CListCtrl& GetReport() { return m_report; }
    CDlgHistoryFilter& GetFilterDialog() { return m_filterDialog; }
    CDlgHistoryAddComments& GetCommentDialog() { return m_commentDialog; }
    bool IsRevisionGuidItalic() const { return m_revisionItalic; }

    // Applies the filter dialog's choice, or removes the filter.
    void ApplyTextFilter(const std::wstring& text, int32_t field);
    void RemoveFilter();
    // Records the comment dialog's milestone on the chosen card.
    void AddComment(const std::wstring& header, const std::wstring& comment);

    void OnNotify(INotification* notification) override;

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnSize(UINT type, int cx, int cy);
    void OnDestroy();
    void OnDatabaseSelChanged(NMHDR* header, LRESULT* result);
    void OnCardSelChanged(NMHDR* header, LRESULT* result);
    void OnReportItemChanged(NMHDR* header, LRESULT* result);
    void OnAddComment();
    void OnShowFilter();
    void OnRemoveFilter();
    void OnCopyGlobal();
    void OnCopyRevision();
    DECLARE_MESSAGE_MAP()

private:
    void FillDatabaseTree();
    void FillCardTree(MStlRevisionSystem::MIDCard* card);
    void ShowCard(MStlRevisionSystem::MIDCard* card);
    void RefreshReport();
    void RefreshComment();
    void InvalidateCache();
    void Listen(bool on);
    MStlRevisionSystem::MIDCard* SelectedCard() const;
    std::wstring Text(UINT id) const;

    CorvanCore::Database* m_db;
    // The notifier listened to, kept apart from the database, which may not outlive us.
    MNotifier* m_proxy = nullptr;
    CDlgHistoryAddComments m_commentDialog;
    CDlgHistoryFilter m_filterDialog;
    CTreeCtrl m_database;
    CTreeCtrl m_cards;
    CListCtrl m_report;
    std::unique_ptr<CMilestoneFilterBase> m_filter;
    CorvanCore::Part* m_initialPart = nullptr;
    CorvanCore::DataSet* m_initialSet = nullptr;
    HFONT m_italic = nullptr;
    bool m_revisionItalic = false;
    bool m_listening = false;
};
