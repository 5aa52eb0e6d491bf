/*
 * Edits the details of a new snapshot before its picture is taken, and supplies the group, file
 * name and save dialog helpers that the snapshot list uses too. The caller's record is only read
 * at opening; OnOK writes it after the name and the picture file have passed their checks against
 * the other snapshots. Until the user browses for a file, the picture's name is derived from the
 * snapshot's name.
 */
#include "tooling/quotation/ui/technology/DlgPricoraSnapshot.h"

#include "platform/mfc/CString.h"
#include "platform/mfc/CommonDialogs.h"
#include "tooling/quotation/QuotationPrompts.h"
#include "tooling/quotation/TextRules.h"
#include "tooling/quotation/ui/technology/DialogText.h"
#include "tooling/quotation/ui/technology/TechnologyTexts.h"

using namespace quotation::technology;

BEGIN_MESSAGE_MAP(CDlgPricoraSnapshot, CDialogCorvan)
ON_BN_CLICKED(CDlgPricoraSnapshot::kBrowse, OnBrowse)
END_MESSAGE_MAP()

namespace quotation::snapshots {

// The first spelling met stands for the group: "Top", "top", "Side" gives "Top", "Side". Callers
// should compare against it without case, as done here.
std::vector<std::wstring> DistinctGroups(const std::vector<MPricoraSnapshot>& snapshots)
{
    std::vector<std::wstring> groups;
    for (const MPricoraSnapshot& s : snapshots) {
        bool known = false;
        for (const std::wstring& g : groups)
            known = known || EqualNoCase(g, s.description);
        if (!known)
            groups.push_back(s.description);
    }
    return groups;
}

// For "C:\q\a.jpg" and the name "b" the result is "C:\q\b.jpg". Both kinds of slash end the folder
// part, the old extension is dropped, and a path without a folder gives just "b.jpg".
std::wstring PictureFileFor(const std::wstring& pictureFile, const std::wstring& name)
{
    const size_t slash = pictureFile.find_last_of(L"\\/");
    if (slash == std::wstring::npos)
        return name + L".jpg";
    return pictureFile.substr(0, slash + 1) + name + L".jpg";
}

} // namespace quotation::snapshots

namespace quotation::technology {

// Returns false on cancel, with `chosen` left as it was. Callers that ask about replacing a file
// themselves pass false for overwritePrompt, which avoids a second question.
bool ChoosePictureFile(CWnd* parent, const std::wstring& start, bool overwritePrompt, std::wstring& chosen)
{
    CFileDialog dialog(FALSE, L"jpg", start.c_str(), OFN_HIDEREADONLY | (overwritePrompt ? OFN_OVERWRITEPROMPT : 0),
                       ResourceText(kTextPictureFilter).c_str(), parent);
    // The dialog structure stores only a pointer to the title, so the string needs a name and must
    // live until DoModal returns.
    const std::wstring title = ResourceText(kTextPictureTitle);
    dialog.m_ofn.lpstrTitle = title.c_str();
    if (dialog.DoModal() != IDOK)
        return false;
    chosen = static_cast<LPCWSTR>(dialog.GetPathName());
    return !chosen.empty();
}

} // namespace quotation::technology


// `others` must not contain the snapshot being edited, or its own name would count as taken. Both
// references have to outlive the dialog.
CDlgPricoraSnapshot::CDlgPricoraSnapshot(MPricoraSnapshot& snapshot, const std::vector<MPricoraSnapshot>& others,
                                         CWnd* parent)
    : CDialogCorvan(kTemplate, parent), m_snapshot(snapshot), m_others(others), m_picture(snapshot.pictureFile)
{
}

BOOL CDlgPricoraSnapshot::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    AddDropContainer(nullptr, kGroupBox, false, true, true);
    InitDropContainers();
    m_groups.SubclassDlgItem(kGroup, this);
    for (const std::wstring& g : quotation::snapshots::DistinctGroups(m_others))
        m_groups.AddString(g.c_str());
    SetDlgItemText(int(kGroup), m_snapshot.description.c_str());
    SetDlgItemText(int(kName), m_snapshot.name.c_str());
    SetDlgItemText(int(kDescription), m_snapshot.description2.c_str());
    SetDlgItemText(int(kPictureFile), m_picture.c_str());
    CheckDlgButton(int(kTemporary), m_snapshot.temporary ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(int(kScreenCapture), BST_UNCHECKED);
    return TRUE;
}

// Once a place has been chosen, the file no longer follows the snapshot's name on OK.
void CDlgPricoraSnapshot::ChoosePicture(const std::wstring& path)
{
    m_picture = path;
    m_locationChosen = true;
    SetDlgItemText(int(kPictureFile), m_picture.c_str());
}

void CDlgPricoraSnapshot::OnBrowse()
{
    std::wstring chosen;
    // The overwrite question is asked here because OnOK compares the path only with the other
    // snapshots and does not look at the disk.
    if (ChoosePictureFile(this, m_picture, true, chosen))
        ChoosePicture(chosen);
}

void CDlgPricoraSnapshot::OnOK()
{
    const std::wstring name = DialogText(*this, kName);
    // An empty name is refused with the same message as one in use; names that differ only in
    // letter case clash.
    bool taken = name.empty();
    for (const MPricoraSnapshot& s : m_others)
        taken = taken || quotation::EqualNoCase(s.name, name);
    if (taken) {
        quotation::Prompts().ShowMessage(quotation::ResourceText(35343));
        if (CWnd* field = GetDlgItem(int(kName)))
            field->SetFocus();
        return;
    }
    // A picture left where the program put it follows the name: otherwise the next snapshot,
    // taking the freed default name, would write its picture over this one's.
    std::wstring picture = m_locationChosen ? m_picture : quotation::snapshots::PictureFileFor(m_picture, name);
    // Two snapshots must not share a picture file, as one picture would replace the other.
    for (const MPricoraSnapshot& s : m_others)
        if (s.pictureFile == picture) {
            quotation::Prompts().ShowMessage(quotation::ResourceText(kTextPictureTaken));
            return;
        }
    // All checks are done, so the record is changed completely or not at all.
    m_snapshot.description = DialogText(*this, kGroup);
    m_snapshot.name = name;
    m_snapshot.description2 = DialogText(*this, kDescription);
    m_snapshot.pictureFile = std::move(picture);
    // Remembered in the record so that a later rename in the snapshot list knows whether the
    // picture should follow the new name.
    m_snapshot.pictureMoved = m_locationChosen;
    m_snapshot.temporary = IsDlgButtonChecked(int(kTemporary)) == BST_CHECKED;
    m_screenCapture = IsDlgButtonChecked(int(kScreenCapture)) == BST_CHECKED;
    // Keeps the choice as the default for temporary snapshots, and only when the dialog is
    // accepted.
    quotation::SaveTemporarySnapshotDefault(m_snapshot.temporary);
    EndDialog(IDOK);
}
