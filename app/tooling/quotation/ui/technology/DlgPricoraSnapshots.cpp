/*
 * Shows a quotation's snapshots in a list beside editable fields and writes edits straight into
 * the snapshots that the frame's callbacks supply. m_selected, an index into that vector, says
 * which snapshot the fields and buttons act on; rows carry the same index as their data because
 * they are ordered by group. Typed texts are stored when their field loses the focus, after which
 * the rows are rebuilt. m_filling is above zero while the dialog changes its own controls, so the
 * resulting notifications are not taken for user input. OK and Cancel hide the window instead of
 * ending it.
 */
#include "tooling/quotation/ui/technology/DlgPricoraSnapshots.h"

#include <algorithm>
#include <cstdint>
#include <cwctype>
#include <filesystem>
#include <system_error>

#include "platform/mfc/CString.h"
#include "platform/win/CodePage.h"
#include "platform/win/controls/CommCtrl.h"
#include "tooling/quotation/QuotationPrompts.h"
#include "tooling/quotation/TextRules.h"
#include "tooling/quotation/ui/technology/DialogText.h"
#include "tooling/quotation/ui/technology/DlgPricoraSnapshot.h"
#include "tooling/quotation/ui/technology/TechnologyTexts.h"

using namespace quotation::technology;
namespace fs = std::filesystem;

// Name and description are stored on losing the focus, not at each keystroke, so a half-typed name
// does not rename a snapshot or its picture. The group is also stored when its drop-down closes.
BEGIN_MESSAGE_MAP(CDlgPricoraSnapshots, CDialogCorvan)
ON_BN_CLICKED(CDlgPricoraSnapshots::kNew, OnNew)
ON_BN_CLICKED(CDlgPricoraSnapshots::kDelete, OnDelete)
ON_BN_CLICKED(CDlgPricoraSnapshots::kRetake, OnRetake)
ON_BN_CLICKED(CDlgPricoraSnapshots::kTake, OnTake)
ON_BN_CLICKED(CDlgPricoraSnapshots::kMove, OnMove)
ON_BN_CLICKED(CDlgPricoraSnapshots::kTemporary, OnTemporary)
ON_CBN_EDITCHANGE(CDlgPricoraSnapshots::kGroup, OnGroupEdited)
ON_CBN_CLOSEUP(CDlgPricoraSnapshots::kGroup, StoreGroup)
ON_CBN_KILLFOCUS(CDlgPricoraSnapshots::kGroup, StoreGroup)
ON_EN_CHANGE(CDlgPricoraSnapshots::kName, OnNameEdited)
ON_EN_KILLFOCUS(CDlgPricoraSnapshots::kName, StoreName)
ON_EN_CHANGE(CDlgPricoraSnapshots::kDescription, OnDescriptionEdited)
ON_EN_KILLFOCUS(CDlgPricoraSnapshots::kDescription, StoreDescription)
ON_EN_KILLFOCUS(CDlgPricoraSnapshots::kProject, StoreHeadings)
ON_EN_KILLFOCUS(CDlgPricoraSnapshots::kProduct, StoreHeadings)
END_MESSAGE_MAP()

namespace quotation::snapshots {

namespace {

fs::path PathOf(const std::wstring& path)
{
    return fs::path(hvn::win::WideToUtf8(path));
}

// The error_code overload keeps an unreachable or malformed path from throwing; such a path counts
// as no file.
bool FileThere(const std::wstring& path)
{
    std::error_code ignored;
    return !path.empty() && fs::is_regular_file(PathOf(path), ignored);
}

} // namespace

// Accepts an existing file whose extension is .jpg or .jpeg in any letter case, so "A.JPG" passes.
// The extension is tested first, which spares the disk access for other files.
bool IsOpenablePicture(const std::wstring& path)
{
    std::wstring extension = PathOf(path).extension().wstring();
    for (wchar_t& c : extension)
        c = wchar_t(std::towlower(c));
    return (extension == L".jpg" || extension == L".jpeg") && FileThere(path);
}

} // namespace quotation::snapshots

namespace {

// The row's data is the snapshot's index itself stored in a pointer-sized value; it must never be
// dereferenced.
int SnapshotOf(const MCtrlReportRow& row)
{
    return int(reinterpret_cast<intptr_t>(row.GET_DATA()));
}


} // namespace

CDlgPricoraSnapshots::CDlgPricoraSnapshots(quotation::snapshots::SnapshotsFrame frame, CWnd* parent)
    : CDialogCorvan(kTemplate, parent), m_frame(std::move(frame))
{
}

// Fetched from the frame on each use instead of being kept, so the dialog follows a change of
// quotation. Null means there is none.
std::vector<MPricoraSnapshot>* CDlgPricoraSnapshots::Snapshots()
{
    return m_frame.snapshots ? m_frame.snapshots() : nullptr;
}

// The range check turns an outdated index into null. The pointer leads into the vector, so adding
// or removing a snapshot invalidates it.
MPricoraSnapshot* CDlgPricoraSnapshots::Selected()
{
    std::vector<MPricoraSnapshot>* list = Snapshots();
    return list && m_selected >= 0 && size_t(m_selected) < list->size() ? &(*list)[size_t(m_selected)] : nullptr;
}

BOOL CDlgPricoraSnapshots::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    AddDropContainer(nullptr, kListGroup, false, true, true);
    AddDropContainer(nullptr, kFieldGroup, false, true, true);
    InitDropContainers();
    m_list.SubclassDlgItem(kList, this);
    m_list.INIT(nullptr);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_groups.SubclassDlgItem(kGroup, this);
    CRect area;
    m_list.GetClientRect(&area);
    // A width of 530 gives a = 100 and columns of 30, 120, 180 and 210. The lower bound of 20
    // keeps the last column from vanishing or going negative in a narrow list.
    const int width = area.Width(), a = (width - 30) / 5;
    m_list.ADD_COLUMN(L"", 30, false, false, -1, -1, LVCFMT_CENTER)->SET_TYPE(MCtrlReportColumn::CHECK);
    m_list.ADD_COLUMN(quotation::ResourceText(kTextGroupColumn).c_str(), a * 6 / 5, false, LVCFMT_LEFT);
    m_list.ADD_COLUMN(quotation::ResourceText(kTextNameColumn).c_str(), a * 9 / 5, false, LVCFMT_LEFT);
    m_list.ADD_COLUMN(quotation::ResourceText(kTextDescriptionColumn).c_str(), std::max(20, width - 3 * a - 20), false,
                      LVCFMT_LEFT);
    std::vector<MPricoraSnapshot>* list = Snapshots();
    // Set before Refill, which highlights the row of the snapshot that m_selected names.
    m_selected = list && !list->empty() ? 0 : -1;
    Refill();
    ShowFields();
    UpdateEnabling();
    return TRUE;
}

// Rebuilds rows and group choices from the snapshots and highlights the selected one again. It
// changes no snapshot, but pulls m_selected back into range when the vector has shrunk.
void CDlgPricoraSnapshots::Refill()
{
    if (!m_list.GetSafeHwnd())
        return;
    // Deleting and selecting rows sends LVN_ITEMCHANGED; without this count OnNotify would treat
    // that as the user choosing another snapshot.
    ++m_filling;
    m_list.DeleteAllItems();
    m_groups.ResetContent();
    std::vector<MPricoraSnapshot>* list = Snapshots();
    // With three snapshots left, an index of 5 becomes 2; with none left it becomes -1.
    if (list && m_selected >= int(list->size()))
        m_selected = list->empty() ? -1 : int(list->size()) - 1;
    int selectedRow = -1;
    if (list) {
        const std::vector<std::wstring> groups = quotation::snapshots::DistinctGroups(*list);
        // One pass over the snapshots per group puts each group's rows together. Groups A, B, A
        // give rows for snapshots 0, 2, 1, which is why a row number cannot stand for a snapshot
        // index.
        for (const std::wstring& group : groups) {
            m_groups.AddString(group.c_str());
            for (size_t i = 0; i < list->size(); ++i) {
                const MPricoraSnapshot& s = (*list)[i];
                if (!quotation::EqualNoCase(s.description, group))
                    continue;
                MCtrlReportRow* row = m_list.ADD_ROW(reinterpret_cast<void*>(intptr_t(i)), false);
                if (!row)
                    break;
                // The check mark shows whether the picture has been saved.
                row->ADD_CELL(L"", s.pictureSaved);
                row->ADD_CELL(s.description.c_str(), false)->ShowFlagImage(false);
                row->ADD_CELL(s.name.c_str(), false)->ShowFlagImage(false);
                row->ADD_CELL(s.description2.c_str(), false)->ShowFlagImage(false);
                // The row just added is the last one, so its number is the item count less one.
                if (int(i) == m_selected)
                    selectedRow = m_list.GetItemCount() - 1;
            }
        }
    }
    if (selectedRow >= 0)
        m_list.SelectSingleItem(selectedRow);
    // ResetContent also emptied the combo box's text field, so the selected snapshot's group is
    // put back.
    if (MPricoraSnapshot* s = Selected())
        m_groups.SetWindowText(s->description.c_str());
    --m_filling;
    ShowHeadings();
}

// Index 0 is the project text and 1 the product text. A heading the frame does not supply is shown
// empty and disabled.
void CDlgPricoraSnapshots::ShowHeadings()
{
    ++m_filling;
    for (int which = 0; which < 2; ++which) {
        const std::wstring* text = m_frame.headingText ? m_frame.headingText(which) : nullptr;
        SetDlgItemText(int(which == 0 ? kProject : kProduct), text ? text->c_str() : L"");
        if (CWnd* w = GetDlgItem(int(which == 0 ? kProject : kProduct)))
            w->EnableWindow(text != nullptr);
    }
    --m_filling;
}

// Straight into the quotation, without checks: they are free texts.
void CDlgPricoraSnapshots::StoreHeadings()
{
    if (m_filling || !m_frame.headingText)
        return;
    for (int which = 0; which < 2; ++which)
        if (std::wstring* text = m_frame.headingText(which)) {
            const std::wstring typed = DialogText(*this, which == 0 ? kProject : kProduct);
            // Leaving a field without changing it must not mark the quotation as modified.
            if (typed != *text) {
                *text = typed;
                Changed();
            }
        }
}

// Replaces whatever is in the fields with the stored values, so an edit not yet stored is lost;
// the store methods use this to undo a refused entry.
void CDlgPricoraSnapshots::ShowFields()
{
    ++m_filling;
    MPricoraSnapshot* s = Selected();
    SetDlgItemText(int(kGroup), s ? s->description.c_str() : L"");
    SetDlgItemText(int(kName), s ? s->name.c_str() : L"");
    SetDlgItemText(int(kDescription), s ? s->description2.c_str() : L"");
    SetDlgItemText(int(kPictureFile), s ? s->pictureFile.c_str() : L"");
    CheckDlgButton(int(kTemporary), s && s->temporary ? BST_CHECKED : BST_UNCHECKED);
    // Cleared after the texts are set, because setting an edit control's text sends the same
    // change notification as typing.
    m_groupEdited = m_nameEdited = m_descriptionEdited = false;
    --m_filling;
}

// List, New and Take need only a quotation, while the fields and the remaining buttons need a
// selected snapshot.
void CDlgPricoraSnapshots::UpdateEnabling()
{
    const bool quotation = Snapshots() != nullptr;
    const bool selected = Selected() != nullptr;
    for (UINT id : {kList, kNew, kTake})
        if (CWnd* w = GetDlgItem(int(id)))
            w->EnableWindow(quotation);
    for (UINT id : {kGroup, kName, kDescription, kMove, kTemporary, kDelete, kRetake})
        if (CWnd* w = GetDlgItem(int(id)))
            w->EnableWindow(selected);
}

void CDlgPricoraSnapshots::Changed()
{
    if (m_frame.markModified)
        m_frame.markModified();
}

void CDlgPricoraSnapshots::SetLabel(const std::wstring& text)
{
    SetDlgItemText(int(kLabel), text.c_str());
}

void CDlgPricoraSnapshots::SelectSnapshot(int index)
{
    // Must come before m_selected changes, since StoreDescription writes to the snapshot that is
    // selected at that moment.
    if (index != m_selected)
        StoreDescription();
    std::vector<MPricoraSnapshot>* list = Snapshots();
    // An index outside the vector, such as the -1 sent for no row, clears the selection and with
    // it the fields.
    m_selected = list && index >= 0 && size_t(index) < list->size() ? index : -1;
    ShowFields();
    UpdateEnabling();
}

void CDlgPricoraSnapshots::StoreGroup()
{
    MPricoraSnapshot* s = Selected();
    if (m_filling || !s)
        return;
    const int chosen = m_groups.GetCurSel();
    std::wstring group;
    // An entry picked from the drop-down is read by its index. Once m_groupEdited is set, the text
    // in the field counts, even if an entry is still selected.
    if (chosen >= 0 && !m_groupEdited) {
        group = ComboText(m_groups, chosen);
    } else {
        group = DialogText(*this, kGroup);
    }
    m_groupEdited = false;
    // The comparison is exact, so a change of letter case alone is stored.
    if (group == s->description)
        return;
    s->description = group;
    // The rows are ordered by group, so a new group can move the snapshot to another place in the
    // list.
    Refill();
    Changed();
}

// Renames the selected snapshot, and its picture too unless the user chose the picture's place. A
// refused name brings back the stored one and returns the focus to the field.
void CDlgPricoraSnapshots::StoreName()
{
    MPricoraSnapshot* s = Selected();
    if (m_filling || !s || !m_nameEdited)
        return;
    // Cleared before any message appears: a message box takes the focus, and the field's focus
    // loss would otherwise run this method again for the same edit.
    m_nameEdited = false;
    const std::wstring name = DialogText(*this, kName);
    // Only the letter case changed: the snapshot and its picture stay as they are.
    if (quotation::EqualNoCase(name, s->name)) {
        ShowFields();
        return;
    }
    std::wstring error;
    // The empty test comes first, so RenameSnapshot never sees an empty name; `error` is then
    // empty too and the standard text is shown.
    if (name.empty() || !quotation::RenameSnapshot(*Snapshots(), size_t(m_selected), name, error)) {
        quotation::Prompts().ShowMessage(error.empty() ? quotation::ResourceText(35343) : error);
        ShowFields();
        Refill();
        if (CWnd* field = GetDlgItem(int(kName)))
            field->SetFocus();
        return;
    }
    // s->name is the new name by now: renaming A to B turns "C:\q\A.jpg" into "C:\q\B.jpg".
    if (!s->pictureMoved)
        quotation::MoveSnapshotPicture(*s, quotation::snapshots::PictureFileFor(s->pictureFile, s->name), false);
    ShowFields();
    Refill();
    Changed();
}

void CDlgPricoraSnapshots::StoreDescription()
{
    MPricoraSnapshot* s = Selected();
    if (m_filling || !s || !m_descriptionEdited)
        return;
    // The flag is cleared even if the text turns out to be unchanged, so OnOK does not see a
    // pending edit later.
    m_descriptionEdited = false;
    const std::wstring text = DialogText(*this, kDescription);
    if (text == s->description2)
        return;
    s->description2 = text;
    Refill();
    Changed();
}

// Takes effect at the click, without waiting for the focus to leave.
void CDlgPricoraSnapshots::OnTemporary()
{
    if (MPricoraSnapshot* s = Selected()) {
        s->temporary = IsDlgButtonChecked(int(kTemporary)) == BST_CHECKED;
        Changed();
    }
}

void CDlgPricoraSnapshots::OnNew()
{
    std::vector<MPricoraSnapshot>* list = Snapshots();
    if (!list || !m_frame.prepare)
        return;
    // The group comes from the first source that has one: the frame's analysis, the selected
    // snapshot, the last snapshot, and finally a standard text.
    std::wstring group = m_frame.analysisGroup ? m_frame.analysisGroup() : std::wstring();
    if (group.empty()) {
        if (MPricoraSnapshot* s = Selected())
            group = s->description;
        else if (!list->empty())
            group = list->back().description;
        else
            group = quotation::ResourceText(kTextOrientationGroup);
    }
    MPricoraSnapshot made = m_frame.prepare(group);
    // No picture has been written for the new record, so its row shows no check mark, and a retake
    // asks before replacing a file that already has its name.
    made.pictureSaved = made.pictureOwned = false;
    list->push_back(std::move(made));
    // Selected before Refill so that the new row is the one highlighted.
    m_selected = int(list->size()) - 1;
    Refill();
    ShowFields();
    UpdateEnabling();
    Changed();
}

void CDlgPricoraSnapshots::OnDelete()
{
    std::vector<MPricoraSnapshot>* list = Snapshots();
    MPricoraSnapshot* s = Selected();
    if (!list || !s)
        return;
    int row = 0;
    // The row is looked up by its stored index before the removal, because afterwards neither the
    // row nor that index stands for the deleted snapshot.
    for (int r = 0, n = m_list.GetItemCount(); r < n; ++r)
        if (const MCtrlReportRow* data = m_list.GET_ROW(r); data && SnapshotOf(*data) == m_selected)
            row = r;
    // Deleted with its picture, as long as this program wrote that picture.
    s->temporary = true;
    quotation::RemoveSnapshot(*list, size_t(m_selected));
    // The old index now belongs to the following snapshot, or to none, so Refill must not
    // highlight it.
    m_selected = -1;
    Refill();
    // The row at the same place, else the new last row.
    const int count = m_list.GetItemCount();
    if (count > 0) {
        // Deleting the last of four rows, row 3, leaves three and selects row 2; deleting row 1
        // selects the row that moved up into its place.
        row = std::min(row, count - 1);
        // m_selected is set before the row is selected, so a change notice for that row names the
        // snapshot that is already current.
        if (const MCtrlReportRow* data = m_list.GET_ROW(row))
            m_selected = SnapshotOf(*data);
        m_list.SelectSingleItem(row);
    }
    ShowFields();
    UpdateEnabling();
    Changed();
}

void CDlgPricoraSnapshots::OnRetake()
{
    MPricoraSnapshot* s = Selected();
    if (!s || !m_frame.savePicture)
        return;
    // Yes and No both go on and choose the mode handed to savePicture, 1 or 0; only Cancel stops
    // here.
    const PromptAnswer answer = quotation::Prompts().Ask(quotation::ResourceText(kTextRetakeQuestion), true);
    if (answer == PromptAnswer::Cancel)
        return;
    // A file the program did not write is overwritten only when the user agrees.
    if (!s->pictureOwned && quotation::snapshots::IsOpenablePicture(s->pictureFile) &&
        !quotation::Prompts().Confirm(quotation::ResourceText(kTextReplacePicture) + L"\n" + s->pictureFile))
        return;
    // A copy, because savePicture runs the frame's code and the snapshot it came from may move or
    // disappear meanwhile.
    const std::wstring path = s->pictureFile;
    const bool written = m_frame.savePicture(path, answer == PromptAnswer::Yes ? 1 : 0);
    // The frame may have refilled the list meanwhile; the snapshot is looked up again.
    if (MPricoraSnapshot* again = Selected(); again && written) {
        // The file now counts as the program's own, so the next retake replaces it without asking.
        again->pictureSaved = again->pictureOwned = true;
        Changed();
    }
    Refill();
}

// A move that fails or is declined leaves fields and quotation unmarked. The list has no column
// for the path, so only the fields are refreshed.
void CDlgPricoraSnapshots::MoveTo(const std::wstring& path)
{
    MPricoraSnapshot* s = Selected();
    if (!s || path.empty())
        return;
    if (quotation::MoveSnapshotPicture(*s, path, true)) {
        ShowFields();
        Changed();
    }
}

void CDlgPricoraSnapshots::OnMove()
{
    MPricoraSnapshot* s = Selected();
    if (!s)
        return;
    // The move asks before it replaces a file; the file dialog need not ask as well.
    std::wstring chosen;
    // MoveTo looks the snapshot up again, so `s` is not needed after the file dialog has closed.
    if (ChoosePictureFile(this, s->pictureFile, false, chosen))
        MoveTo(chosen);
}

void CDlgPricoraSnapshots::OnTake()
{
    if (m_frame.takeSnapshot)
        m_frame.takeSnapshot();
}

// Does nothing unless the picture is an existing JPEG file, as a snapshot may have a path before
// its picture is written.
void CDlgPricoraSnapshots::OnOpen()
{
    MPricoraSnapshot* s = Selected();
    if (s && m_frame.openPicture && quotation::snapshots::IsOpenablePicture(s->pictureFile))
        m_frame.openPicture(s->pictureFile);
}

BOOL CDlgPricoraSnapshots::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header && header->idFrom == kList) {
        if (header->code == NM_DBLCLK) {
            OnOpen();
            *result = 0;
            return TRUE;
        }
        // Windows sends this for the row losing the selection as well as for the one gaining it,
        // so the list is asked for its current row instead of relying on the notice. Without a
        // row, -1 clears the fields.
        if (header->code == LVN_ITEMCHANGED && !m_filling) {
            const int row = m_list.GetCurSel();
            const MCtrlReportRow* data = row >= 0 ? m_list.GET_ROW(row) : nullptr;
            SelectSnapshot(data ? SnapshotOf(*data) : -1);
            *result = 0;
            return TRUE;
        }
    }
    return CDialogCorvan::OnNotify(wParam, lParam, result);
}

void CDlgPricoraSnapshots::OnOK()
{
    // Enter stores a pending edit and the window stays; only the focused OK button closes it.
    CWnd* focus = GetFocus();
    const bool onOk = focus && focus->GetDlgCtrlID() == IDOK;
    // Read before the store calls, which clear these flags. With a name still pending, OK stores
    // it and leaves the window open; pressing OK again closes it.
    const bool pending = m_groupEdited || m_nameEdited || m_descriptionEdited;
    StoreHeadings();
    StoreGroup();
    StoreName();
    StoreDescription();
    if (onOk && !pending)
        ShowWindow(SW_HIDE);
}

// Hides the window without undoing anything, since stored edits are already in the quotation.
void CDlgPricoraSnapshots::OnCancel()
{
    ShowWindow(SW_HIDE);
}
