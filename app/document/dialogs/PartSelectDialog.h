#pragma once
// The part selection dialog: the parts of a project before it is read, each with its box and,
// where the part has supports, a supports box, and the options of fixture data, legacy
// scenes and platforms. OK writes the choice into the document's part selection record.
#include <string>

#include "document/project/ProjectInformation.h"
#include "guicontrols/lists/MCtrlReport.h"
#include "platform/mfc/CDialog.h"

class CDlgPartSelect : public CDialog {
public:
    enum { IDD = 1292 };
    enum : int {
        IDC_PART_LIST = 1340,
        IDC_FIXTURES = 5855,
        IDC_LEGACY_SCENES = 5856,
        IDC_PLATFORMS = 5857,
        IDC_DROP_CONTAINER = 5915,
    };
    // The list's columns: the part with its box, the supports box.
    enum : int { COLUMN_PART = 0, COLUMN_SUPPORTS = 1 };

    // With auto-confirm the dialog ends with OK as soon as it is filled.
    explicit CDlgPartSelect(bool autoConfirm = false, CWnd* parent = nullptr);

    std::wstring m_path;
    PartSelection* m_selection = nullptr;
    bool m_autoConfirm = false;
    // The remembered outer size (0: the template's).
    int m_width = 0;
    int m_height = 0;

    const Corvan::ProjectFileInformation& GetInformation() const { return m_information; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnItemChanged(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    void FillList();
    // The choices' part and supports boxes into the list's cells.
    void ShowChecks(size_t row);
    // The list's cells and the option boxes into the choices.
    void ReadChecks();

    Corvan::ProjectFileInformation m_information;
    PartSelectChoices m_choices;
    MCtrlReport m_list;
    bool m_scanned = false;
    bool m_filling = false;
};
