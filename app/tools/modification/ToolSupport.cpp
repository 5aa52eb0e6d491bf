/*
 * Leads from the application through its database to the active data set and that set's selected
 * parts, and fills the dialogs' two mode tabs.
 */
#include "tools/modification/ToolSupport.h"

#include "common/MUserUnit.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "platform/mfc/AfxControls.h"

namespace ModificationTools {

CorvanCore::DataSet* ActiveDataSet()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    // Null without an application or a database; SelectedParts passes that null on as it is.
    return application && application->GetDatabase() ? application->GetDatabase()->GetActiveDataSet() : nullptr;
}

std::vector<CorvanCore::Part*> SelectedParts()
{
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectSelectedPartsOfDataSet(parts, ActiveDataSet());
    return parts;
}

int LengthDecimals()
{
    return MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH ? 4 : 3;
}

void AddModeTabs(CWnd& dialog, CTabCtrl& tabs, uint32_t id, const uint32_t (&captions)[2])
{
    // The control is attached first, because InsertItem sends to its window; captions[0] becomes
    // tab 0.
    tabs.SubclassDlgItem(id, &dialog);
    for (int tab = 0; tab < 2; ++tab) {
        CString caption;
        caption.LoadString(captions[tab]);
        tabs.InsertItem(tab, caption);
    }
}

} // namespace ModificationTools
