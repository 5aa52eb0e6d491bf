/*
 * Lets the user pick a command and add or remove the mouse chords bound to it, as a dialog or as a
 * preferences page. Selecting a row reaches OnNotify, which selects the command in m_editor and
 * refills the chord list; a chord entered in the field reaches OnChordChanged, which asks m_editor
 * whether it can be assigned. Assign and Remove change m_editor first and then redraw from it. The
 * mouse manager is handed to m_editor only on OK, SaveChanges and ResetToDefaults.
 */
#include "ui/mouse/CDlgCustomizeMouse.h"

#include "common/strings/LoadResourceText.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/window/Input.h"
#include "ui/mouse/MouseManager.h"
#include "ui/mouse/MousePage.h"

namespace {

constexpr uint32_t kIdCommandColumn = 35020;
constexpr int kCommandColumnWidth = 160;
constexpr int kImageSize = 24;
constexpr COLORREF kTransparent = RGB(192, 192, 192);

} // namespace

MouseChord CMouseHotKey::GetChord() const
{
    BYTE code = 0;
    bool ctrl = false, shift = false, alt = false;
    GetHotMouseKey(code, ctrl, shift, alt);
    // The orders differ: the control reports ctrl, shift, alt, while Make takes ctrl, alt, shift.
    // All are bools, so a swap would compile unnoticed.
    return MouseChord::Make(code, ctrl, alt, shift);
}

void CMouseHotKey::OnSetHotKey()
{
    // The cast yields null under any other kind of parent, and the change is then ignored.
    if (auto* dialog = dynamic_cast<CDlgCustomizeMouse*>(GetParent()); dialog && dialog->GetSafeHwnd())
        dialog->OnChordChanged();
}

CDlgCustomizeMouse::CDlgCustomizeMouse(CWnd* parent, UINT templateId) : CDialogCorvan(templateId, parent) {}

void CDlgCustomizeMouse::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    DDX_Control(dx, kCommandList, m_commands);
    DDX_Control(dx, kChordField, m_chord);
}

BOOL CDlgCustomizeMouse::OnInitDialog()
{
    const bool container = GetDlgItem(kDropContainer) != nullptr;
    const BOOL result = CDialogCorvan::OnInitDialog();
    if (container) {
        AddDropContainer(nullptr, kDropContainer, false, true, false);
        InitDropContainers();
    }
    // Created once per object, so a second initialisation reuses the images. The image list copies
    // the bitmap, which may therefore be a local.
    if (!m_images.GetSafeHandle() && m_images.Create(kImageSize, kImageSize, ILC_COLOR16 | ILC_MASK, 0, 3)) {
        CBitmap pictures;
        if (pictures.LoadBitmap(kCommandImages))
            m_images.Add(&pictures, kTransparent);
    }
    m_commands.ModifyStyle(0, LVS_SINGLESEL);
    m_commands.SetImageList(&m_images, LVSIL_SMALL);
    m_commands.InsertColumn(0, LoadResourceText(kIdCommandColumn).c_str(), LVCFMT_LEFT, kCommandColumnWidth);
    LoadCommands();
    UpdateButtons();
    return result;
}

// OnNotify passes the row number straight to m_editor.Select, so rows must stay in the order of
// Commands(); sorting the list would select the wrong command.
void CDlgCustomizeMouse::LoadCommands()
{
    m_commands.DeleteAllItems();
    m_editor.Load();
    int row = 0;
    for (const MouseBindingEntry* entry : m_editor.Commands())
        m_commands.InsertItem(row++, entry->binding.name, entry->binding.imageIndex);
    RefreshChords();
}

void CDlgCustomizeMouse::RefreshChords()
{
    HWND list = ::GetDlgItem(m_hWnd, kChordList);
    ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
    // Lines keep the order of Chords(), because Remove is given the line number.
    for (const MouseChord& chord : m_editor.Chords())
        ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(MouseCustomizer::ChordText(chord).c_str()));
    UpdateButtons();
    m_chord.SetHotMouseKey(0, false, false, false); // judges the empty chord: Assign off
    // Cleared last, since judging the empty chord just above can put a message here.
    SetDlgItemText(kMessage, L"");
}

void CDlgCustomizeMouse::UpdateButtons()
{
    const bool selected = m_editor.GetSelection() >= 0;
    // LB_GETCURSEL answers -1 when no line is selected, as after each refill, so Remove stays off
    // until a line is picked.
    const bool line = ::SendMessageW(::GetDlgItem(m_hWnd, kChordList), LB_GETCURSEL, 0, 0) >= 0;
    ::EnableWindow(::GetDlgItem(m_hWnd, kAssign), selected);
    ::EnableWindow(::GetDlgItem(m_hWnd, kRemove), selected && line);
}

void CDlgCustomizeMouse::ShowMessage() { SetDlgItemText(kMessage, m_editor.GetMessage().c_str()); }

void CDlgCustomizeMouse::OnChordChanged()
{
    ::EnableWindow(::GetDlgItem(m_hWnd, kAssign), m_editor.CanAssign(m_chord.GetChord()));
    // Shown after CanAssign has run, so the text belongs to the chord just judged.
    ShowMessage();
}

BOOL CDlgCustomizeMouse::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (id == kAssign && code == BN_CLICKED) {
        // A refused chord stays in the field with the message beside it; only success refills the
        // list, which empties the field.
        if (m_editor.Assign(m_chord.GetChord())) {
            RefreshChords();
            OnBindingsChanged();
        } else
            ShowMessage();
        return TRUE;
    }
    if (id == kRemove && code == BN_CLICKED) {
        const auto line = int(::SendMessageW(::GetDlgItem(m_hWnd, kChordList), LB_GETCURSEL, 0, 0));
        if (m_editor.Remove(line)) {
            RefreshChords();
            OnBindingsChanged();
        }
        return TRUE;
    }
    // List boxes send this for the user's own selection changes, not for a reset by message, so
    // RefreshChords updates the buttons itself.
    if (id == kChordList && code == LBN_SELCHANGE) {
        UpdateButtons();
        return TRUE;
    }
    return CDialogCorvan::OnCommand(wParam, lParam);
}

BOOL CDlgCustomizeMouse::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == UINT_PTR(kCommandList) && header->code == UINT(LVN_ITEMCHANGED)) {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
        // Passes only when the selected bit flipped. Gaining focus alone (old 0, new 1) gives 1 &
        // 2 = 0 and is ignored; focus with selection (old 0, new 3) gives 2 and goes on.
        if ((change->uChanged & LVIF_STATE) && ((change->uNewState ^ change->uOldState) & LVIS_SELECTED)) {
            if (change->uNewState & LVIS_SELECTED) {
                m_editor.Select(change->iItem);
                // A row losing its selection clears the editor's only if no other row is selected;
                // otherwise a deselect notice could drop the command just chosen.
                RefreshChords();
            } else if (m_commands.GetNextItem(-1, LVNI_SELECTED) < 0) {
                m_editor.Select(-1);
                RefreshChords();
            }
        }
        return TRUE;
    }
    return CDialogCorvan::OnNotify(wParam, lParam, result);
}

void CDlgCustomizeMouse::OnOK()
{
    SetDlgItemText(kMessage, L"");
    m_editor.Apply(MMouseManager::GetInstance());
    EndDialog(IDOK);
}

CDlgCustomizeMousePage::CDlgCustomizeMousePage() : CDlgCustomizeMouse(nullptr, IDD) {}

void CDlgCustomizeMousePage::SaveChanges()
{
    // The page may be saved before its window exists; the message is then skipped but the editor
    // is still applied.
    if (GetSafeHwnd())
        SetDlgItemText(kMessage, L"");
    m_editor.Apply(MMouseManager::GetInstance());
}

void CDlgCustomizeMousePage::ResetToDefaults()
{
    m_editor.Reset(MMouseManager::GetInstance());
    // Without a window there is no list to refill; OnInitDialog loads the commands when the page
    // is opened.
    if (GetSafeHwnd())
        LoadCommands();
}

// No pointer is kept here, so the receiver is responsible for the page's lifetime.
IPreferencesPage* NewMouseCustomizePage() { return new CDlgCustomizeMousePage; }
