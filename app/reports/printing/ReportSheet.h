#pragma once
// The print label sheet: a label page that names, types and orders the print labels, and,
// while the active data set holds parts, an information page that shows every label's value
// for the shown part and takes the values of the user-defined labels. The pages sit on the
// tabs of one dialog; OK and Apply give each page its say.
#include <map>
#include <string>
#include <vector>

#include "guicontrols/lists/MCtrlReport.h"
#include "platform/mfc/AfxControls.h"
#include "platform/mfc/CDialog.h"
#include "reports/printing/PrintLabels.h"

class CCorvanDoc;
namespace CorvanCore {
class Part;
}

class CLabelPage : public CDialog {
public:
    static constexpr UINT kTemplate = 150;
    static constexpr UINT kNewLabel = 32818, kDelete = 32821, kRename = 32822, kList = 1038, kUp = 1041,
                          kDown = 1042, kType = 1043, kTypeCaption = 1049;
    static constexpr UINT kNameHeading = 34074, kTypeHeading = 34283, kDuplicateName = 34271;

    CLabelPage();
    ~CLabelPage() override;

    PrintLabelList& GetModel() { return m_model; }
    MCtrlReport& GetList() { return m_list; }
    // The rows become the label collection.
    void Apply();
    void OnNewLabel();
    void OnDelete();
    void OnRename();
    void OnMoveUp() { Move(-1); }
    void OnMoveDown() { Move(+1); }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnTypeChosen();
    void OnListChanged(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    void Fill();
    void Move(int step);
    // Enabled states and the type combo after a selection change.
    void UpdateStates();

    MCtrlReport m_list;
    CComboBox m_type;
    PrintLabelList m_model;
    bool m_filling = false;
};

class CInfoPage : public CDialog {
public:
    static constexpr UINT kTemplate = 165;
    static constexpr UINT kList = 1340;
    static constexpr COLORREF kComputedColour = RGB(155, 155, 155);

    CInfoPage();
    ~CInfoPage() override;

    // The first visible selected part of the active data set, else its first visible part.
    static CorvanCore::Part* ShownPart();
    // The rows anew from the label collection, keeping the values typed so far.
    void Fill();
    // Fills again, then stores the user-defined values in the document.
    void Apply(CCorvanDoc* document);
    MCtrlReport& GetList() { return m_list; }
    bool IsModified() const { return m_modified; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnListChanged(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    MCtrlReport m_list;
    std::vector<int32_t> m_rowTypes;
    bool m_filling = false;
    bool m_modified = false;
};

class CReportSheet : public CDialog {
public:
    static constexpr UINT kTemplate = 320;
    static constexpr UINT kCaption = 320, kTabs = 1030, kApply = 12321;

    explicit CReportSheet(CWnd* parent = nullptr);
    ~CReportSheet() override;

    // Known once the window is made.
    bool HasInfoPage() const { return m_hasInfo; }
    int GetPageCount() const { return m_hasInfo ? 2 : 1; }
    CLabelPage& GetLabelPage() { return m_labels; }
    CInfoPage& GetInfoPage() { return m_info; }
    // 0 the first page shown.
    void ShowPage(int index);
    int GetActivePage() const { return m_active; }
    // The label page first, so the information page fills from the new labels.
    void ApplyPages();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnApplyNow();
    void OnTabChanged(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    CDialog* Page(int index);

    CTabCtrl m_tabs;
    CLabelPage m_labels;
    CInfoPage m_info;
    bool m_hasInfo = false;
    int m_active = -1;
};

// The document's command 32800 and the print dialog's label button open the sheet. Called
// once at start-up, after the preferences are read (the default labels are made here).
void InstallPrintLabels();
// Runs the sheet modally over the parent; IDOK or IDCANCEL.
INT_PTR RunPrintLabelSheet(CWnd* parent);
