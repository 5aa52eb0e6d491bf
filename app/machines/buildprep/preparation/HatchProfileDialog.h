#pragma once
// The hatch-profile dialog: every part of the active data set with the ZUV profile it is
// built with, chosen by name among the active machine's profiles. Rows selected in the list
// show their parts green in the view until the dialog closes; OK hands the choices to the
// undoable assignment.
#include <map>
#include <vector>

#include "document/dialogs/PartPropertiesSelectDialog.h"
#include "document/tooling/BuildProfileAssignment.h"
#include "model/scene/items/Material.h"

class MSAXZuvSlicer;

namespace ZUV::UI::Dialog {

class HatchProfile : public CDlgPartPropertiesSelect {
public:
    explicit HatchProfile(CWnd* parent = nullptr);
    ~HatchProfile() override;

    // One entry per row after OK: the row's part and the profile chosen for it.
    void GetHatchProfileAssignments(ZUV::Profile::Parameters& out) const;
    // The profile chosen for each listed part, in list order.
    const std::vector<MStlRevisionSystem::MGuid>& GetRowProfiles() const { return m_rowProfiles; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    CString GetValueText(int index) override;
    void ApplyValueText(int index, const CString& text) override;
    void OnReportItemChanged(const NMLISTVIEW& change) override;

private:
    void FillLists();
    void Highlight(CorvanCore::Part* part);
    void RestoreMaterials();

    std::vector<CorvanCore::Part*> m_parts;
    std::vector<MStlRevisionSystem::MGuid> m_rowProfiles;
    std::map<CorvanCore::Part*, CorvanCore::PartMaterial> m_savedMaterials;
};

} // namespace ZUV::UI::Dialog

namespace buildprep {

// The ZUV slicer settings of the active data set's machine; null without a machine.
const MSAXZuvSlicer* ActiveZuvSlicer();
// Shows the hatch-profile dialog over the main window and assigns the choices on OK.
void RunHatchProfileDialog();
// The frame's build preparation commands ("Tools.ZUVSlicing") and the Divazoz Odire
// module's volume removal wizard filled or emptied.
void InstallPreparationActions(bool install);

} // namespace buildprep
