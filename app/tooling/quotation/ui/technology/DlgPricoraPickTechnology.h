#pragma once
// Asks the name of a new or re-derived technology and the two technologies it takes its
// values and its captions from; each list ends with an entry for the default technology.
// After OK the result holds the values, the captions and the name.
#include <string>

#include "platform/mfc/AfxControls.h"
#include "tooling/quotation/TechnologyList.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"

class CPricoraCalc;

class CDlgPricoraPickTechnology : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 44620;
    static constexpr UINT kGroup = 44621, kName = 44622, kValues = 44623, kLabels = 44624;

    // Re-derive mode refuses no name the technology already bears, in any case.
    CDlgPricoraPickTechnology(const CPricoraCalc& calc, bool rederive, std::wstring presentName,
                              CWnd* parent = nullptr);

    const CPricoraTuningParameters& Result() const { return m_result; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    const CPricoraCalc& m_calc;
    bool m_rederive;
    std::wstring m_presentName;
    CComboBox m_values, m_labels;
    CPricoraTuningParameters m_result;
};

// Asks another name for a technology read from a file whose name the list has already;
// the caller takes the name typed whichever button closed the dialog.
class CDlgPricoraNewTechName : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 44630;
    static constexpr UINT kName = 44632;

    CDlgPricoraNewTechName(std::wstring name, const MPQTechnologyList& list, CWnd* parent = nullptr);

    const std::wstring& Name() const { return m_name; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void TakeName();
    std::wstring m_name;
    const MPQTechnologyList& m_list;
};

// One line of text under a prompt; the text typed is taken on OK.
class CDlgPQTextEntry : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 44740;
    static constexpr UINT kPrompt = 44741, kText = 44742;

    CDlgPQTextEntry(std::wstring prompt, std::wstring text, CWnd* parent = nullptr);

    const std::wstring& Text() const { return m_text; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    std::wstring m_prompt, m_text;
};
