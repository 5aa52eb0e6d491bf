#pragma once
// The technology settings dialog over a quotation's technology list: the technologies on
// the left (new, re-derive, delete, default, tuning, caption pages), the selected one's
// materials on the right (added, removed, renamed and refactored in place). Changes act on
// the list at once; Apply and OK write the tuning-data file, Cancel reads it back.
#include <functional>

#include "guicontrols/lists/MCtrlReport.h"
#include "platform/mfc/AfxControls.h"
#include "tooling/quotation/TechnologyList.h"
#include "tooling/quotation/tags/CustomTunedTags.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"

class CPricoraCalc;

namespace quotation::technology {

// What the dialog needs of the program around it; empty members do nothing.
struct TechnologyFrame {
    // Writes the tuning-data file; false when it could not.
    std::function<bool()> save;
    // Reads it back into the quotation; false when it could not (no file, unreadable).
    std::function<bool()> reload;
    // The pricing window shows the technologies again.
    std::function<void()> refreshPricing;
    // The quotation has unsaved changes.
    std::function<void()> markModified;
    // The custom tags the file carries beside the technologies (restored with them when
    // the file cannot be read back).
    MPQCustomTunedTagList* tags = nullptr;
};

} // namespace quotation::technology

class CDlgPricoraTechSettings : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 44600;
    static constexpr UINT kTechnologyGroup = 44601, kMaterialGroup = 44602, kTechnologies = 44603, kNew = 44604,
                          kRederive = 44605, kDelete = 44606, kSetDefault = 44607, kTuning = 44608,
                          kPricingPage = 44609, kMaterials = 44610, kAddMaterial = 44611, kDeleteMaterial = 44612,
                          kApply = 44613;

    CDlgPricoraTechSettings(CPricoraCalc& calc, quotation::technology::TechnologyFrame frame, bool editable,
                            CWnd* parent = nullptr);

    // The buttons' work, callable by id as a click runs it.
    void OnNew();
    void OnRederive();
    void OnDelete();
    void OnSetDefault();
    void OnAddMaterial();
    void OnDeleteMaterial();
    void OnTuning();
    void OnPricingPage();
    void OnApply();
    void OnTechnologySelected();
    // An in-place edit of the material row's name (column 0) or factor (column 1).
    void OnMaterialEdited(int row, int column, const std::wstring& text);

    int SelectedTechnology() const { return m_technology; }
    int SelectedMaterial() const { return m_material; }
    bool Changed() const { return m_changed; }
    MCtrlReport& MaterialList() { return m_materials; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // The pick dialog (new or re-derive) and the tuning dialog; tests stand in for them.
    virtual bool RunPick(bool rederive, const std::wstring& presentName, CPricoraTuningParameters& result);
    virtual void RunTuning(CPricoraTuningParameters& technology);
    DECLARE_MESSAGE_MAP()

private:
    void FillTechnologies();
    void FillMaterials();
    void UpdateEnabling();
    CPricoraTuningParameters* Selected();
    void KeepBackup();

    CPricoraCalc& m_calc;
    quotation::technology::TechnologyFrame m_frame;
    bool m_editable;
    CListBox m_list;
    MCtrlReport m_materials;
    int m_technology = -1;
    int m_material = -1;
    bool m_changed = false;
    bool m_filling = false;
    // The list as the file last had it, for a file that cannot be read back.
    MPQTechnologyList m_backup;
    MPQCustomTunedTagList m_backupTags;
    int32_t m_backupTechnology = -1, m_backupMaterial = -1;
};
