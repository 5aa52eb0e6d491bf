#pragma once
// The batch import's parameters: a tree of pages on the left, the selected page's controls
// on the right. Every opening starts from the stored settings; OK stores the edits.
#include <memory>

#include "exchange/batch/ParameterControls.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"

class CDlgBatchImportParameters : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 1405, kTree = 6598, kStatic = 5706;

    explicit CDlgBatchImportParameters(CWnd* parent = nullptr);
    ~CDlgBatchImportParameters() override;

    // The page model of the current or last opening, made and loaded on first use.
    BatchImport::ParameterPages& GetPages();
    INT_PTR DoModal() override;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;
    void OnSelchangedTree(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    // Destroys the page controls while the dialog still stands.
    void ReleaseControls();

    std::unique_ptr<BatchImport::ParameterPages> m_pages;
    CTreeCtrl m_tree;
};
