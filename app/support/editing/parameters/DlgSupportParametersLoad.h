#pragma once
// The modal dialog over the saved parameter sets: a tree of type keys and their names, from
// which the user loads a set of the current type, or renames or deletes any set.
#include <string>

#include "platform/mfc/AfxControls.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"

class SupportParameterSetStore;

class CDlgSupportParametersLoad : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 1401;
    static constexpr int kTree = 5309;
    static constexpr int kShowAll = 6434;
    static constexpr int kLoad = 6435;
    static constexpr int kRename = 5;
    static constexpr int kDelete = 6;

    explicit CDlgSupportParametersLoad(SupportParameterSetStore& store, CWnd* parent = nullptr);

    // Runs the dialog for the sets of `key`; on IDOK the chosen name is put into `name`.
    INT_PTR Run(const std::wstring& key, std::wstring& name);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void FillTree(bool showAll);
    // The selected item when it is a name (not a key), else null after telling the user.
    HTREEITEM SelectedName();
    void LoadSelected();
    void RenameSelected();
    void DeleteSelected();

    SupportParameterSetStore& m_store;
    CTreeCtrl m_tree;
    std::wstring m_key;
    std::wstring m_chosen;
};
