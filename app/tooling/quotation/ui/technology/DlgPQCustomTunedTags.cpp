/*
 * Lets the user edit a quotation's custom tuned tags through a manager dialog that works on the
 * caller's list and opens child dialogs for new tags, factors and technologies. The manager hands
 * the factor and technology dialogs a copy of the selected tag, which then takes the tag's place
 * in the list. A new tag is inserted by its own dialog, after which the manager only refills its
 * rows. Cancelling the manager restores the list kept at opening or at the last successful save.
 * Tags are looked up by name, so the text in the first column serves as the key.
 */
#include "tooling/quotation/ui/technology/DlgPQCustomTunedTags.h"

#include "platform/mfc/CDialog.h"
#include "platform/mfc/CString.h"
#include "platform/win/Format.h"
#include "platform/win/controls/CommCtrl.h"
#include "tooling/quotation/QuotationPrompts.h"
#include "tooling/quotation/TextRules.h"
#include "tooling/quotation/ui/technology/DialogText.h"

using quotation::technology::DialogText;

namespace {

constexpr unsigned kTextNameColumn = 33982, kTextDescriptionColumn = 33983, kTextEmptyName = 33984,
                   kTextNameExists = 33985, kTextTuningCaption = 33986, kTextDeleteQuestion = 35561;

// A control missing from the template is passed over, so callers need not test for it.
void Enable(CWnd& dialog, UINT id, bool on)
{
    if (CWnd* w = dialog.GetDlgItem(int(id)))
        w->EnableWindow(on);
}

bool AskDelete(const std::wstring& name)
{
    // The resource text is a format string that takes the name as its wide string argument.
    const std::wstring question = hvn::win::FormatW(quotation::ResourceText(kTextDeleteQuestion).c_str(), name.c_str());
    // Only an explicit Yes deletes; another answer leaves the item alone.
    return quotation::Prompts().Ask(question, false) == PromptAnswer::Yes;
}

// The first column's text of the list's selected row; empty without one.
std::wstring SelectedName(MCtrlReport& list)
{
    // Before the list control is attached there is no window to ask, so that case counts as no
    // selection.
    const int row = list.GetSafeHwnd() ? list.GetCurSel() : -1;
    const MCtrlReportCell* cell = row >= 0 ? list.GET_CELL(row, 0) : nullptr;
    return cell ? std::wstring(cell->GetText().C_STR()) : std::wstring();
}

} // namespace

// ---- the manager ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDlgPQCustomTunedTagManager, CDialogCorvan)
ON_BN_CLICKED(CDlgPQCustomTunedTagManager::kNew, OnNew)
ON_BN_CLICKED(CDlgPQCustomTunedTagManager::kDelete, OnDelete)
ON_BN_CLICKED(CDlgPQCustomTunedTagManager::kTuning, OnTuning)
ON_BN_CLICKED(CDlgPQCustomTunedTagManager::kRelevant, OnRelevant)
ON_BN_CLICKED(CDlgPQCustomTunedTagManager::kSave, OnSave)
END_MESSAGE_MAP()

CDlgPQCustomTunedTagManager::CDlgPQCustomTunedTagManager(const MPQTechnologyList& technologies,
                                                         MPQCustomTunedTagList& tags, std::function<bool()> save,
                                                         bool editable, CWnd* parent)
    : CDialogCorvan(kTemplate, parent),
      m_technologies(technologies),
      m_tags(tags),
      m_save(std::move(save)),
      m_editable(editable),
      m_opened(tags)
{
}

// Columns have to exist before Fill adds cells, and rows before SelectRow can pick one, which sets
// the order here.
BOOL CDlgPQCustomTunedTagManager::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    AddDropContainer(nullptr, kContainer, false, true, true);
    InitDropContainers();
    m_list.SubclassDlgItem(kList, this);
    m_list.INIT(nullptr);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    CRect area;
    m_list.GetClientRect(&area);
    // The name column takes three tenths and the description the remainder, so rounding loses no
    // pixel: a width of 405 gives 121 and 284.
    const int nameWidth = area.Width() * 3 / 10;
    m_list.ADD_COLUMN(quotation::ResourceText(kTextNameColumn).c_str(), nameWidth, false, LVCFMT_LEFT);
    m_list.ADD_COLUMN(quotation::ResourceText(kTextDescriptionColumn).c_str(), area.Width() - nameWidth, false,
                      LVCFMT_LEFT);
    Fill();
    if (!m_tags.tags.empty())
        SelectRow(0);
    return TRUE;
}

// Rebuilds the rows from m_tags and then sets the buttons. Every change to the list goes through
// here, since rows hold copied text and no link to their tag. The selection goes with the deleted
// rows.
void CDlgPQCustomTunedTagManager::Fill()
{
    if (m_list.GetSafeHwnd()) {
        m_list.DeleteAllItems();
        for (const MPQCustomTunedTag& tag : m_tags.tags) {
            MCtrlReportRow* row = m_list.ADD_ROW(nullptr, false);
            if (!row)
                break;
            row->ADD_CELL(tag.Name.c_str(), false)->ShowFlagImage(false);
            row->ADD_CELL(tag.Description.c_str(), false)->ShowFlagImage(false);
        }
    }
    // The buttons depend on whether tags exist, not on whether a row is selected; their handlers
    // therefore check the selection again and return without one.
    const bool any = !m_tags.tags.empty();
    for (UINT id : {kDelete, kTuning, kRelevant})
        Enable(*this, id, any);
    // The cast makes both elements UINT, which the braced list needs to have one element type.
    for (UINT id : {UINT(IDOK), kSave})
        Enable(*this, id, m_editable);
}

// A row outside 0 to count - 1 is ignored, so a caller may pass an index that the list no longer
// has.
void CDlgPQCustomTunedTagManager::SelectRow(int row)
{
    if (m_list.GetSafeHwnd() && row >= 0 && row < m_list.GetItemCount())
        m_list.SelectSingleItem(row);
}

// Goes from the row's text to the tag with that name. The pointer leads into m_tags, so it must
// not be used once that tag has been erased.
MPQCustomTunedTag* CDlgPQCustomTunedTagManager::Selected()
{
    const std::wstring name = SelectedName(m_list);
    return name.empty() ? nullptr : m_tags.Find(name);
}

// Shared by the tuning and technology buttons: `edit` runs a modal dialog on a copy, and the copy
// then replaces the original. Because the copy is put back without looking at the dialog's result,
// each dialog has to leave the tag it was given in its old state when cancelled.
void CDlgPQCustomTunedTagManager::EditCopy(const std::function<void(MPQCustomTunedTag&)>& edit)
{
    MPQCustomTunedTag* tag = Selected();
    if (!tag)
        return;
    MPQCustomTunedTag copy = *tag;
    // The key is copied first because erasing the tag invalidates `tag` and the Name inside it.
    const std::wstring name = tag->Name;
    edit(copy);
    // The edited copy takes the tag's place, whichever button closed its dialog.
    m_tags.EraseKey(name);
    // Insertion comes after the erase, so the list does not hold the old and the edited tag under
    // one name.
    m_tags.Insert(copy);
    Fill();
}

// The dialog inserts the tag into m_tags itself; the result only tells OnNew whether the rows need
// refilling.
bool CDlgPQCustomTunedTagManager::RunNew()
{
    CDlgPQCustomTunedTagNew dialog(m_tags, this);
    return dialog.DoModal() == IDOK;
}

// The dialog's result is not needed, as its Cancel handler has already put back the factors in the
// copy.
void CDlgPQCustomTunedTagManager::RunTuning(MPQCustomTunedTag& tag)
{
    CDlgPQCustomTunedTagTuning dialog(tag, this);
    dialog.DoModal();
}

// The dialog writes to the set it is given only on OK, so a cancelled one leaves the copy's
// technologies as they were.
void CDlgPQCustomTunedTagManager::RunRelevant(MPQCustomTunedTag& tag)
{
    CDlgPQCustomTunedTagRelevantTechnologies dialog(tag.RelevantTechnologies, m_technologies, this);
    dialog.DoModal();
}

void CDlgPQCustomTunedTagManager::OnNew()
{
    if (RunNew())
        Fill();
}

void CDlgPQCustomTunedTagManager::OnDelete()
{
    MPQCustomTunedTag* tag = Selected();
    if (!tag)
        return;
    // A copy of the name outlives the tag, which EraseKey destroys.
    const std::wstring name = tag->Name;
    if (!AskDelete(name))
        return;
    m_tags.EraseKey(name);
    Fill();
}

void CDlgPQCustomTunedTagManager::OnTuning()
{
    EditCopy([this](MPQCustomTunedTag& copy) { RunTuning(copy); });
}

void CDlgPQCustomTunedTagManager::OnRelevant()
{
    EditCopy([this](MPQCustomTunedTag& copy) { RunRelevant(copy); });
}

// Runs for the Save button and from OnOK. An empty m_save has to be caught here, since calling an
// empty std::function throws.
void CDlgPQCustomTunedTagManager::OnSave()
{
    if (!m_editable || !m_save)
        return;
    // After a successful save the current tags become the state Cancel returns to, so a later
    // Cancel drops only what was changed since.
    if (m_save())
        m_opened = m_tags;
    else
        quotation::Prompts().ShowError(quotation::ResourceText(34033));
}

// Without edit rights the dialog does not close this way, even if Enter reaches it while the OK
// button is disabled; Cancel remains the way out.
void CDlgPQCustomTunedTagManager::OnOK()
{
    if (!m_editable)
        return;
    OnSave();
    EndDialog(IDOK);
}

void CDlgPQCustomTunedTagManager::OnCancel()
{
    // The tags as they were when the manager opened (or were last saved): the registry need
    // not hold what the quotation's file last wrote.
    m_tags = m_opened;
    EndDialog(IDCANCEL);
}

// ---- a new tag --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDlgPQCustomTunedTagNew, CDialogCorvan)
ON_EN_CHANGE(CDlgPQCustomTunedTagNew::kName, OnTextChanged)
ON_EN_CHANGE(CDlgPQCustomTunedTagNew::kDescription, OnTextChanged)
END_MESSAGE_MAP()

CDlgPQCustomTunedTagNew::CDlgPQCustomTunedTagNew(MPQCustomTunedTagList& tags, CWnd* parent)
    : CDialogCorvan(kTemplate, parent), m_tags(tags)
{
}

BOOL CDlgPQCustomTunedTagNew::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    AddDropContainer(nullptr, kContainer, false, true, true);
    InitDropContainers();
    // Fills the derived name once at opening, before the user has typed anything.
    OnTextChanged();
    return TRUE;
}

// Builds a throwaway tag from the typed name to show the post-calculation name it would get, so
// the rule for that name stays in MPQCustomTunedTag. The description has no part in the result.
void CDlgPQCustomTunedTagNew::OnTextChanged()
{
    SetDlgItemText(int(kPostCalc), MPQCustomTunedTag(DialogText(*this, kName)).PostCalcTagName().c_str());
}

// Each refusal returns before EndDialog, which keeps the dialog open with the typed text. The tag
// enters the list only when both checks have passed.
void CDlgPQCustomTunedTagNew::OnOK()
{
    const std::wstring name = DialogText(*this, kName);
    if (name.empty()) {
        quotation::Prompts().ShowMessage(quotation::ResourceText(kTextEmptyName));
        return;
    }
    // The name is the key used to find, replace and delete tags, so a second tag with the same
    // name must not get in.
    if (m_tags.Find(name)) {
        quotation::Prompts().ShowMessage(quotation::ResourceText(kTextNameExists));
        return;
    }
    m_tags.Insert(MPQCustomTunedTag(name, DialogText(*this, kDescription)));
    EndDialog(IDOK);
}

// ---- a tag's factors --------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDlgPQCustomTunedTagTuning, CDialogCorvan)
ON_BN_CLICKED(CDlgPQCustomTunedTagTuning::kApply, OnApply)
ON_BN_CLICKED(CDlgPQCustomTunedTagTuning::kRedisplay, OnRedisplay)
END_MESSAGE_MAP()

namespace {

// Ties an edit control to the factor it shows; the pointer to member lets one loop serve every
// factor.
struct FactorEdit {
    UINT id;
    float MPQCustomTunedTagTuningParameters::*member;
};
using P = MPQCustomTunedTagTuningParameters;
// The control numbers follow no usable sequence, so each pair is spelled out: control 5085, for
// instance, edits PartingLineInfluence. A factor absent from this table is neither shown nor read
// back.
const FactorEdit kFactorEdits[] = {
    {1030, &P::GeneralScale},  {4839, &P::Cost2DData},           {4834, &P::Percentage2ndImpression},
    {4835, &P::PercentageAdditionalImpression},                  {4837, &P::SurfaceInfluence},
    {5085, &P::PartingLineInfluence},                            {4838, &P::Electrodes},
    {4836, &P::CopperVsGraphite},                                {4833, &P::SlidesInserts},
    {4841, &P::Finishing},     {4842, &P::Injection},            {4843, &P::Ejection},
    {4844, &P::Cooling},       {4840, &P::MaterialInfluence},    {4845, &P::Reproduction1},
    {4846, &P::Reproduction2},
};

} // namespace

// The tag is held by reference and edited in place, so it must outlive the dialog. m_restore keeps
// the factors that Cancel puts back.
CDlgPQCustomTunedTagTuning::CDlgPQCustomTunedTagTuning(MPQCustomTunedTag& tag, CWnd* parent)
    : CDialogCorvan(kTemplate, parent), m_tag(tag), m_restore(tag.TuningParameters)
{
}

BOOL CDlgPQCustomTunedTagTuning::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    for (UINT container : {5617u, 5618u, 5619u, 5620u})
        AddDropContainer(nullptr, container, false, true, true);
    InitDropContainers();
    SetWindowText(hvn::win::FormatW(quotation::ResourceText(kTextTuningCaption).c_str(), m_tag.Name.c_str()).c_str());
    UpdateData(FALSE);
    return TRUE;
}

// Called by UpdateData in both directions: TRUE reads the controls into the tag, FALSE writes the
// factors to the controls. Reading goes field by field, so entries ahead of an invalid one may
// already have reached the tag when UpdateData fails.
void CDlgPQCustomTunedTagTuning::DoDataExchange(CDataExchange* dx)
{
    for (const FactorEdit& edit : kFactorEdits)
        DDX_Text(dx, int(edit.id), m_tag.TuningParameters.*edit.member);
}

// Reads the entries and writes them back as the stored numbers are formatted. The tag changes but
// m_restore does not, so Cancel still undoes it.
void CDlgPQCustomTunedTagTuning::OnRedisplay()
{
    if (UpdateData(TRUE))
        UpdateData(FALSE);
}

// Moves the point Cancel returns to: a factor changed from 1 to 2, applied, then changed to 3 goes
// back to 2 on Cancel.
void CDlgPQCustomTunedTagTuning::OnApply()
{
    if (UpdateData(TRUE))
        m_restore = m_tag.TuningParameters;
}

void CDlgPQCustomTunedTagTuning::OnOK()
{
    // An entry that does not parse keeps the dialog open, with m_restore unchanged.
    if (!UpdateData(TRUE))
        return;
    m_restore = m_tag.TuningParameters;
    EndDialog(IDOK);
}

// Needed because Redisplay, or a read that failed halfway, may already have altered the tag, and
// the manager keeps the tag whichever button was pressed.
void CDlgPQCustomTunedTagTuning::OnCancel()
{
    m_tag.TuningParameters = m_restore;
    EndDialog(IDCANCEL);
}

// ---- a tag's technologies ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDlgPQCustomTunedTagRelevantTechnologies, CDialogCorvan)
ON_BN_CLICKED(CDlgPQCustomTunedTagRelevantTechnologies::kNew, OnNew)
ON_BN_CLICKED(CDlgPQCustomTunedTagRelevantTechnologies::kDelete, OnDelete)
END_MESSAGE_MAP()

CDlgPQCustomTunedTagRelevantTechnologies::CDlgPQCustomTunedTagRelevantTechnologies(
    std::set<std::wstring>& relevant, const MPQTechnologyList& technologies, CWnd* parent)
    : CDialogCorvan(kTemplate, parent), m_relevant(relevant), m_technologies(technologies), m_working(relevant)
{
}

BOOL CDlgPQCustomTunedTagRelevantTechnologies::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    AddDropContainer(nullptr, kContainer, false, true, true);
    InitDropContainers();
    m_list.SubclassDlgItem(kList, this);
    m_list.INIT(nullptr);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    CRect area;
    m_list.GetClientRect(&area);
    m_list.ADD_COLUMN(quotation::ResourceText(kTextNameColumn).c_str(), area.Width(), false, LVCFMT_LEFT);
    Fill();
    return TRUE;
}

// Rows come from a std::set, so they appear in the order of wstring comparison and without
// duplicates.
void CDlgPQCustomTunedTagRelevantTechnologies::Fill()
{
    if (!m_list.GetSafeHwnd())
        return;
    m_list.DeleteAllItems();
    for (const std::wstring& name : m_working)
        if (MCtrlReportRow* row = m_list.ADD_ROW(nullptr, false))
            row->ADD_CELL(name.c_str(), false)->ShowFlagImage(false);
}

// The picker adds the chosen name straight to m_working; m_relevant stays untouched until OK.
bool CDlgPQCustomTunedTagRelevantTechnologies::RunNew()
{
    CDlgPQCustomTunedTagRelevantTechnologiesNew dialog(m_technologies, m_working, this);
    return dialog.DoModal() == IDOK;
}

void CDlgPQCustomTunedTagRelevantTechnologies::OnNew()
{
    if (RunNew())
        Fill();
}

void CDlgPQCustomTunedTagRelevantTechnologies::OnDelete()
{
    const std::wstring name = SelectedName(m_list);
    // An empty name means no selected row, and nothing is asked then.
    if (name.empty() || !AskDelete(name))
        return;
    m_working.erase(name);
    Fill();
}

// The one place where the caller's set changes; closing with Cancel simply drops m_working.
void CDlgPQCustomTunedTagRelevantTechnologies::OnOK()
{
    m_relevant = m_working;
    EndDialog(IDOK);
}

CDlgPQCustomTunedTagRelevantTechnologiesNew::CDlgPQCustomTunedTagRelevantTechnologiesNew(
    const MPQTechnologyList& technologies, std::set<std::wstring>& working, CWnd* parent)
    : CDialogCorvan(kTemplate, parent), m_technologies(technologies), m_working(working)
{
}

BOOL CDlgPQCustomTunedTagRelevantTechnologiesNew::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    AddDropContainer(nullptr, kContainer, false, true, true);
    InitDropContainers();
    m_box.SubclassDlgItem(kTechnology, this);
    // Names go in by list order because OnOK uses the box's index as an index into the same list;
    // a sorted box would pick the wrong technology.
    for (const CPricoraTuningParameters& t : m_technologies.technologies)
        m_box.AddString(t.Name.c_str());
    m_box.SetCurSel(m_technologies.technologies.empty() ? -1 : 0);
    return TRUE;
}

void CDlgPQCustomTunedTagRelevantTechnologiesNew::OnOK()
{
    const int at = m_box.GetCurSel();
    // GetCurSel gives -1 without a selection, which must be rejected before the cast to size_t.
    // Nothing is inserted then, though the dialog still ends with IDOK. A name already in the set
    // is not added twice.
    if (at >= 0 && size_t(at) < m_technologies.technologies.size())
        m_working.insert(m_technologies.technologies[size_t(at)].Name);
    EndDialog(IDOK);
}
