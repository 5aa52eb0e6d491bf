#pragma once
// The two versions of an entry side by side, when a quotation file brings an injection
// material, a machine or a custom tuned tag whose name the user's lists have with other
// values. It only returns the user's choice; the loading code applies it. The caller reads
// the choice, not the dialog's result: closing the window (or Escape) is choice 0.
#include <string>
#include <utility>
#include <vector>

#include "guicontrols/lists/CListCtrlPaint.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"

class MPQCustomTunedTag;
class MPQProperty;

class CDlgPQConflict : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 817, kStoredList = 1340, kLoadedList = 1341, kMessage = 1437,
                          kKeepBoth = 4791, kReplace = 4789, kKeepStored = 4790;
    // 0 abort, 1 keep both (the loaded one under a new name), 2 replace the stored one,
    // 3 keep the stored values.
    enum Choice
    {
        Abort = 0,
        KeepBoth = 1,
        Replace = 2,
        KeepStored = 3,
    };
    using Rows = std::vector<std::pair<std::wstring, std::wstring>>;

    CDlgPQConflict(const MPQProperty& loaded, const MPQProperty& stored, CWnd* parent = nullptr);
    CDlgPQConflict(const MPQCustomTunedTag& loaded, const MPQCustomTunedTag& stored, CWnd* parent = nullptr);

    int Choice() const { return m_choice; }
    const std::wstring& Message() const { return m_message; }
    const Rows& LoadedRows() const { return m_loaded; }
    const Rows& StoredRows() const { return m_stored; }

    bool keepBothAllowed = true;

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnClose();
    void OnKeepBoth() { Choose(KeepBoth); }
    void OnReplace() { Choose(Replace); }
    void OnKeepStored() { Choose(KeepStored); }
    DECLARE_MESSAGE_MAP()

private:
    void Choose(int choice);
    void FillList(CListCtrlForGradient& list, const Rows& rows);

    std::wstring m_message;
    Rows m_loaded, m_stored;
    int m_choice = Abort;
    CListCtrlForGradient m_storedList, m_loadedList;
};

namespace quotation::ui {

// The 18 rows a custom tuned tag shows: name, description and its sixteen factors ("%.2f").
CDlgPQConflict::Rows TagConflictRows(const MPQCustomTunedTag& tag);

} // namespace quotation::ui
