#include "tooling/quotation/ui/pricing/PricingPage.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/mfc/CString.h"
#include "tooling/quotation/PricoraCalc.h"
#include "tooling/quotation/PricoraPages.h"
#include "tooling/quotation/ui/settings/TypedNumber.h"

using namespace quotation::pricing;

CDlgPQPricingPage::CDlgPQPricingPage(UINT templateId, int captionPage, PricingSubject* subject)
    : CDialog(templateId), m_subject(subject), m_labels(quotation::PageCaptionLabels(captionPage)),
      m_template(templateId)
{
    m_captions.resize(m_labels.size());
}

CDlgPQPricingPage::CDlgPQPricingPage(UINT templateId, int captionPage, CPricoraTuningParameters* technology)
    : CDialog(templateId), m_technology(technology), m_labels(quotation::PageCaptionLabels(captionPage)),
      m_template(templateId)
{
    m_captions.resize(m_labels.size());
}

bool CDlgPQPricingPage::CreatePageWindow(CWnd* parent, const RECT*)
{
    return CreateChildPage(*this, parent);
}

bool CDlgPQPricingPage::Activate()
{
    LoadFromData();
    return true;
}

bool CDlgPQPricingPage::Deactivate()
{
    // A refused value stays unsaved, but the user may still go to another page.
    SaveToData();
    return true;
}

void CDlgPQPricingPage::CaptionEdits(bool read)
{
    if (!GetSafeHwnd())
        return;
    for (size_t i = 0; i < m_labels.size(); ++i) {
        if (m_labels[i] < 0)
            continue;
        const UINT id = kCaptionEdit + UINT(m_labels[i]);
        if (read) {
            CString text;
            GetDlgItemText(id, text);
            m_captions[i] = static_cast<LPCWSTR>(text);
        } else {
            SetTextIfDiffers(id, m_captions[i]);
        }
    }
}

void CDlgPQPricingPage::CaptionsFrom(const CPricoraTuningParameters* technology)
{
    if (!technology)
        return;
    for (size_t i = 0; i < m_labels.size(); ++i)
        m_captions[i] = m_labels[i] >= 0 && size_t(m_labels[i]) < technology->Labels.captions.size()
                            ? technology->Labels.captions[size_t(m_labels[i])]
                            : std::wstring();
}

void CDlgPQPricingPage::CaptionsInto(CPricoraTuningParameters* technology) const
{
    if (!technology)
        return;
    for (size_t i = 0; i < m_labels.size(); ++i)
        if (m_labels[i] >= 0 && size_t(m_labels[i]) < technology->Labels.captions.size())
            technology->Labels.captions[size_t(m_labels[i])] = m_captions[i];
}

bool CDlgPQPricingPage::SaveToData()
{
    if (GetSafeHwnd()) {
        CaptionEdits(true);
        if (!ExchangeControls(true))
            return false;
    }
    if (m_technology) {
        CaptionsInto(m_technology);
        return true;
    }
    if (!m_subject || !m_subject->calc)
        return true;
    WriteData(*m_subject->calc);
    if (m_subject->changed)
        m_subject->changed();
    return true;
}

bool CDlgPQPricingPage::LoadFromData()
{
    if (m_helpSink)
        *m_helpSink = m_template;
    if (m_technology) {
        CaptionsFrom(m_technology);
    } else if (m_subject && m_subject->calc) {
        ReadData(*m_subject->calc);
    }
    if (!GetSafeHwnd())
        return false;
    UpdateControls();
    m_filling = true;
    CaptionEdits(false);
    ExchangeControls(false);
    m_filling = false;
    return true;
}

void CDlgPQPricingPage::SetEditability(std::initializer_list<UINT> inputs)
{
    const bool technology = TechnologyMode();
    for (int label : m_labels)
        if (label >= 0)
            if (CWnd* edit = GetDlgItem(kCaptionEdit + UINT(label)))
                edit->SendMessage(EM_SETREADONLY, technology ? FALSE : TRUE, 0);
    for (UINT id : inputs)
        if (CWnd* input = GetDlgItem(id))
            input->EnableWindow(!technology);
}

void CDlgPQPricingPage::Commit()
{
    if (!m_filling)
        SaveToData();
}

void CDlgPQPricingPage::CommitAndUpdate()
{
    if (m_filling)
        return;
    SaveToData();
    UpdateControls();
}

double CDlgPQPricingPage::EditNumber(UINT id) const
{
    CString text;
    GetDlgItemText(id, text);
    double value = 0.0;
    return quotation::settings::ParseTypedNumber(static_cast<LPCWSTR>(text), value) ? value : 0.0;
}

uint32_t CDlgPQPricingPage::EditCount(UINT id) const
{
    const double value = EditNumber(id);
    if (!(value > 0.0))
        return 0;
    return value >= 4294967295.0 ? 4294967295u : uint32_t(value);
}

void CDlgPQPricingPage::SetEditNumber(UINT id, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    SetTextIfDiffers(id, std::wstring(text, text + std::strlen(text)));
}

void CDlgPQPricingPage::SetEditCount(UINT id, uint32_t value)
{
    SetTextIfDiffers(id, std::to_wstring(value));
}

void CDlgPQPricingPage::SetTextIfDiffers(UINT id, const std::wstring& text)
{
    CString now;
    GetDlgItemText(id, now);
    if (text != static_cast<LPCWSTR>(now))
        SetDlgItemText(id, text.c_str());
}

int CDlgPQPricingPage::RadioChoice(UINT first, int count) const
{
    for (int i = 0; i < count; ++i)
        if (IsDlgButtonChecked(first + UINT(i)) == BST_CHECKED)
            return i;
    return 0;
}

void CDlgPQPricingPage::SetRadioChoice(UINT first, int count, int choice)
{
    for (int i = 0; i < count; ++i)
        CheckDlgButton(first + UINT(i), i == choice ? BST_CHECKED : BST_UNCHECKED);
}
