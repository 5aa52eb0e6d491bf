#pragma once
// The part-tags tool page: the active data set's parts in the shared part box, the chosen
// part's job-tool tags in a list, and buttons that add a tag to, or delete the chosen tag
// from, every selected part. Tags change the lists directly: no undo step.
#include <string>

#include "platform/mfc/CDialog.h"
#include "ui/toolpages/partinfo/PartInfoPage.h"

namespace PartTags {

// Asks for a tag name; OK only with a text.
class CTextEntryDlg : public CDialog {
public:
    static constexpr UINT kTemplate = 1323, kEdit = 11;
    explicit CTextEntryDlg(CWnd* owner = nullptr) : CDialog(kTemplate, owner) {}
    // 1 for OK, 2 for Cancel.
    int Run() { return int(DoModal()); }
    std::wstring text;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void TakeText();
    void EnableOk();
};

class CToolPageQuenlyPartTags : public CToolPagePartInfoHelper {
public:
    static constexpr const wchar_t* kToolSheetId = L"View.Toolsheet.Part.QuenlyPartTags";
    static constexpr UINT kTemplate = 1322, kTagList = 1340, kAdd = 6088, kDelete = 6089;

    CToolPageQuenlyPartTags() : CToolPagePartInfoHelper(kToolSheetId, kTemplate) {}

    // The tags always follow the model; there is no manual update.
    void SetAutoUpdate(bool) override {}
    bool IsAutoUpdate() const override { return true; }
    void UpdateInfo(bool force) override;
    void ClearInfo() override;

    // The text is added to, or removed from, the selected parts of the active data set;
    // no selected part: nothing happens.
    void AddTagToSelection(const std::wstring& text);
    void DeleteTagFromSelection(const std::wstring& text);
    void OnAddTag();
    void OnDeleteTag();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

} // namespace PartTags
