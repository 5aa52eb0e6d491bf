/*
 * Three small dialogs that ask for a name or a text and keep the answer in a member for the caller
 * to read after closing. The first combines the values of one technology with the captions of
 * another under a checked name. The second asks for a replacement name and checks it against a
 * list, and the third takes a line of text unchecked. A refused entry shows a message and leaves
 * the dialog open.
 */
#include "tooling/quotation/ui/technology/DlgPricoraPickTechnology.h"

#include "platform/mfc/CString.h"
#include "tooling/quotation/PricoraCalc.h"
#include "tooling/quotation/QuotationPrompts.h"
#include "tooling/quotation/TextRules.h"
#include "tooling/quotation/ui/technology/DialogText.h"
#include "tooling/quotation/ui/technology/TechnologyEditing.h"
#include "tooling/quotation/ui/technology/TechnologyTexts.h"

using namespace quotation::technology;


// The calculation is held by reference and read again on OK, so it must outlive the dialog.
CDlgPricoraPickTechnology::CDlgPricoraPickTechnology(const CPricoraCalc& calc, bool rederive,
                                                     std::wstring presentName, CWnd* parent)
    : CDialogCorvan(kTemplate, parent), m_calc(calc), m_rederive(rederive), m_presentName(std::move(presentName))
{
}

BOOL CDlgPricoraPickTechnology::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    AddDropContainer(nullptr, kGroup, false, true, true);
    InitDropContainers();
    m_values.SubclassDlgItem(kValues, this);
    m_labels.SubclassDlgItem(kLabels, this);
    const auto& list = m_calc.technologies.technologies;
    for (CComboBox* box : {&m_values, &m_labels}) {
        for (const CPricoraTuningParameters& t : list)
            box->AddString(t.Name.c_str());
        // The default entry comes after the technologies, so its index equals the list's size;
        // OnOK passes that index to PickedSource like the others.
        box->AddString(quotation::ResourceText(kTextDefaultEntry).c_str());
    }
    const int32_t current = m_calc.part.technologyIndex;
    // An index outside the list selects the default entry: with three technologies, 1 stays 1,
    // while -1 or 7 becomes 3.
    const int start = current >= 0 && size_t(current) < list.size() ? current : int(list.size());
    m_values.SetCurSel(start);
    m_labels.SetCurSel(start);
    SetDlgItemText(int(kName), m_rederive ? m_presentName.c_str() : quotation::ResourceText(kTextNewTechnology).c_str());
    return TRUE;
}

void CDlgPricoraPickTechnology::OnOK()
{
    std::wstring name = DialogText(*this, kName);
    if (name.empty()) {
        quotation::Prompts().ShowMessage(quotation::ResourceText(kTextNameEmpty));
        return;
    }
    // When re-deriving, the technology's present name is passed along so that keeping it is not
    // refused as a clash.
    if (NameTaken(m_calc.technologies, name, m_rederive ? &m_presentName : nullptr)) {
        quotation::Prompts().ShowMessage(quotation::ResourceText(kTextNameTaken));
        return;
    }
    // GetCurSel returns -1 without a selection; clamping to 0 keeps that from turning into a huge
    // size_t.
    const CPricoraTuningParameters* values = PickedSource(m_calc.technologies, size_t(std::max(0, m_values.GetCurSel())));
    const CPricoraTuningParameters* labels = PickedSource(m_calc.technologies, size_t(std::max(0, m_labels.GetCurSel())));
    // Either source may be null, and both are dereferenced below.
    if (!values || !labels) {
        quotation::Prompts().ShowMessage(quotation::ResourceText(kTextNoDefaultSource));
        return;
    }
    // The whole technology is copied first, which brings its captions and name along; the next two
    // assignments then replace them, so the order matters.
    m_result = *values;
    m_result.Labels = labels->Labels;
    m_result.Name = std::move(name);
    EndDialog(IDOK);
}

CDlgPricoraNewTechName::CDlgPricoraNewTechName(std::wstring name, const MPQTechnologyList& list, CWnd* parent)
    : CDialogCorvan(kTemplate, parent), m_name(std::move(name)), m_list(list)
{
}

BOOL CDlgPricoraNewTechName::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    SetDlgItemText(int(kName), m_name.c_str());
    return TRUE;
}

// If the control is not there, the name held so far stays instead of becoming empty.
void CDlgPricoraNewTechName::TakeName()
{
    if (GetDlgItem(int(kName)))
        m_name = DialogText(*this, kName);
}

// m_name takes the typed text before the checks, so it also holds a refused name while the dialog
// stays open.
void CDlgPricoraNewTechName::OnOK()
{
    TakeName();
    if (m_name.empty()) {
        quotation::Prompts().ShowMessage(quotation::ResourceText(kTextNameEmpty));
        return;
    }
    if (NameTaken(m_list, m_name)) {
        quotation::Prompts().ShowMessage(quotation::ResourceText(kTextNameTaken));
        return;
    }
    EndDialog(IDOK);
}

// The typed name is taken here too, unchecked: it may be empty or already in the list, which the
// caller has to expect.
void CDlgPricoraNewTechName::OnCancel()
{
    TakeName();
    EndDialog(IDCANCEL);
}

CDlgPQTextEntry::CDlgPQTextEntry(std::wstring prompt, std::wstring text, CWnd* parent)
    : CDialogCorvan(kTemplate, parent), m_prompt(std::move(prompt)), m_text(std::move(text))
{
}

BOOL CDlgPQTextEntry::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    SetDlgItemText(int(kPrompt), m_prompt.c_str());
    SetDlgItemText(int(kText), m_text.c_str());
    return TRUE;
}

// The text may be empty. Cancel does not come here, so Text() then still returns the text the
// dialog was opened with.
void CDlgPQTextEntry::OnOK()
{
    m_text = DialogText(*this, kText);
    EndDialog(IDOK);
}
