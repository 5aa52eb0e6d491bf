#pragma once
// The compressed-mesh (".cvx") choices a person makes: which parts go into a file, with an
// optional password and the converter option, and which meshes of a file with several
// become parts. The document asks through its slots; InstallCvxDialogs fills them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/parts/CvxExport.h"
#include "document/parts/PartContainer.h"
#include "guicontrols/lists/MCtrlReport.h"
#include "platform/mfc/AfxControls.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"

namespace CorvanCore {
class DataSet;
class Part;
} // namespace CorvanCore
namespace Holdrex {
class IHoldrexDataItem;
} // namespace Holdrex

class CDlgExportCvx : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 608;
    static constexpr UINT kList = 1340, kPassword = 1375, kConverter = 4525, kPasswordLabel = 5915,
                          kSelectAll = 3684, kCheckCaption = 34153, kNameCaption = 34154,
                          kPreparingText = 40669;

    struct Entry {
        bool checked = false;
        // An owned part is deleted with the dialog.
        bool owned = false;
        CorvanCore::Part* part = nullptr;
        // A fixture not yet made into a part: it becomes one only when it is written.
        Holdrex::IHoldrexDataItem* source = nullptr;
    };

    explicit CDlgExportCvx(bool hidePassword, CWnd* parent = nullptr);
    ~CDlgExportCvx() override;

    // One entry per part, checked by its selection state when asked, else checked.
    void FillFromParts(const std::vector<CorvanCore::Part*>& parts, bool useSelection);
    void AddPart(CorvanCore::Part* part, bool checked);
    // One entry per fixture of the data set, in its order, ticked by its selection state.
    void FillFromDataSet(CorvanCore::DataSet* set);
    // After OK: each ticked fixture that can be built becomes a part of the dialog's own
    // with its mesh and name (a progress window meanwhile); one that cannot stays without.
    void MakeTemporaryParts();
    // The parts made above, handed over: they live on after the dialog.
    std::vector<std::shared_ptr<CorvanCore::Part>> TakeTemporaryParts();
    // Appends the part of every checked entry in entry order; the number of entries.
    size_t CollectCheckedParts(std::vector<CorvanCore::Part*>& parts) const;
    const std::vector<Entry>& GetEntries() const { return m_entries; }

    // Read after OK.
    CString password;
    int withConverter = 0;
    bool listDisabled = false;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnSelectAll();
    void OnItemChanged(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    void FillReport();

    std::vector<Entry> m_entries;
    MCtrlReport m_report;
    CImageList m_pictures;
    CorvanCore::DataSet* m_fixtureSet = nullptr;
    bool m_hidePassword = false;
    bool m_filling = false;
};

class CDlgImportCvx : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 619;
    static constexpr UINT kList = 3687, kCheckCaption = 34208, kNameCaption = 34154, kCountCaption = 34209;

    struct Entry {
        std::wstring name;
        bool selected = false;
        int32_t triangles = -1;
    };

    explicit CDlgImportCvx(bool singleSelection, CWnd* parent = nullptr);

    // The meshes of the file, given before the dialog is shown.
    std::vector<CvxMeshOffer> input;
    // After OK: the positions in the input of the chosen meshes, in order.
    std::vector<size_t> output;

    const std::vector<Entry>& GetEntries() const { return m_entries; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnItemChanged(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    void FillEntries();
    void FillReport();

    std::vector<Entry> m_entries;
    MCtrlReport m_report;
    bool m_single = false;
    int m_current = -1;
    bool m_filling = false;
};

namespace CvxDialogs {

// The export dialog over the offered parts with their initial ticks, then the fixtures of
// the data set (null: none).
CvxExportChoice AskCvxExport(const std::vector<CorvanCore::Part*>& parts, const std::vector<bool>& ticked,
                             CorvanCore::DataSet* fixtures = nullptr);
// The import dialog over a file's meshes: one flag per mesh, all false after Cancel.
std::vector<bool> ChooseCvxMeshes(const std::vector<CvxMeshOffer>& meshes, bool singleSelection);
// Puts both dialogs into the document's slots (false: takes them out again).
void InstallCvxDialogs(bool install = true);

} // namespace CvxDialogs
