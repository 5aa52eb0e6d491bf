/*
 * Runs the modal dialog in which the batch import's parameters are edited, with a tree of page
 * names beside the controls of the selected page. Opening it loads a page model and builds the
 * controls; tree selections then switch pages, and control notifications go to the model's
 * container. Closing by OK or Cancel destroys the controls but keeps the model, from which DoModal
 * stores the values after OK alone.
 */
#include "exchange/batch/ParametersDialog.h"

#include "document/import/ConverterHolder.h"
#include "model/scene/core/IPreferences.h"

namespace {

// The folder of the converter's parameter file: the batch parameters working folder.
std::wstring BatchParametersFolder()
{
    const CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance();
    return preferences ? preferences->Get<std::wstring>(L"General/Working_Folders", L"batch_parameters_folder", L"")
                       : std::wstring();
}

std::unique_ptr<BatchImport::ParameterPages> LoadedPages()
{
    ConverterHolder* holder = ConverterHolder::Get();
    auto pages = std::make_unique<BatchImport::ParameterPages>(holder ? holder->GetConverter() : nullptr);
    pages->Load(BatchParametersFolder());
    return pages;
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgBatchImportParameters, CDialogCorvan)
ON_NOTIFY(TVN_SELCHANGEDW, CDlgBatchImportParameters::kTree, OnSelchangedTree)
END_MESSAGE_MAP()

CDlgBatchImportParameters::CDlgBatchImportParameters(CWnd* parent) : CDialogCorvan(kTemplate, parent) {}

// The wrappers' windows are children of this dialog: they go before the dialog does.
CDlgBatchImportParameters::~CDlgBatchImportParameters() { ReleaseControls(); }

// Loads the model on first use, so the parameters can be read without the dialog having been
// opened.
BatchImport::ParameterPages& CDlgBatchImportParameters::GetPages()
{
    if (!m_pages)
        m_pages = LoadedPages();
    return *m_pages;
}

BOOL CDlgBatchImportParameters::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    m_tree.SubclassDlgItem(int(kTree), this);
    // Replaces a model left by GetPages or an earlier run, so each opening starts from the stored
    // values.
    m_pages = LoadedPages();
    CRect treeArea;
    m_tree.GetWindowRect(&treeArea);
    ScreenToClient(&treeArea);
    // In client coordinates: a tree whose right edge is at 200 puts the pages at x = 215, level
    // with its top.
    m_pages->BuildPages(CPoint(treeArea.right + 15, treeArea.top), this);
    m_tree.DeleteAllItems();
    for (const std::wstring& name : m_pages->PageNames)
        m_tree.InsertItem(name.c_str());
    // With no pages there is no root item, which also keeps front() off an empty list.
    if (HTREEITEM first = m_tree.GetRootItem()) {
        m_tree.SelectItem(first);
        m_pages->ShowPage(m_pages->PageNames.front());
    }
    return TRUE;
}

void CDlgBatchImportParameters::OnSelchangedTree(NMHDR* header, LRESULT* result)
{
    *result = 0;
    const auto* change = reinterpret_cast<const NMTREEVIEWW*>(header);
    HTREEITEM item = change->itemNew.hItem ? change->itemNew.hItem : change->itemOld.hItem;
    if (!item || !m_pages)
        return;
    // The item's text is the page's key, so tree labels must stay identical to PageNames.
    CString name = m_tree.GetItemText(item);
    m_pages->ShowPage(std::wstring(static_cast<const wchar_t*>(name)));
    Invalidate(TRUE);
}

BOOL CDlgBatchImportParameters::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A nonzero lParam marks a control's notification; menu and accelerator commands carry zero
    // and go to the base class.
    if (m_pages && lParam && m_pages->container.Dispatch(LOWORD(wParam), HIWORD(wParam)))
        return TRUE;
    return CDialogCorvan::OnCommand(wParam, lParam);
}

INT_PTR CDlgBatchImportParameters::DoModal()
{
    const INT_PTR answer = CDialogCorvan::DoModal();
    if (answer == IDOK && m_pages) {
        m_pages->SaveConverterParameters(BatchParametersFolder());
        m_pages->SaveSettings();
    }
    return answer;
}

void CDlgBatchImportParameters::ReleaseControls()
{
    // May run twice, as from OnOK and then the destructor: the second pass finds no layers left.
    if (!m_pages)
        return;
    // Moved out first: a control that loses the focus while it is destroyed finds no layer.
    auto layers = std::move(m_pages->container.layers);
    // A moved-from map has no guaranteed content, so it is emptied explicitly before the windows
    // go.
    m_pages->container.layers.clear();
    m_pages->container.currentLayer.clear();
    layers.clear();
    m_pages->container.parent = nullptr;
}

void CDlgBatchImportParameters::OnOK()
{
    ReleaseControls();
    CDialogCorvan::OnOK();
}

void CDlgBatchImportParameters::OnCancel()
{
    ReleaseControls();
    CDialogCorvan::OnCancel();
}
