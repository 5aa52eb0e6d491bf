#include "exchange/cvx/CvxDialogs.h"

#include <cstdio>

#include "common/progress/MProgress.h"
#include "dyndialog/progress/MProgressController.h"
#include "fixtures/items/MFFixture.h"
#include "fixtures/items/MFFixtureData.h"
#include "fixtures/placement/FixtureGridWork.h"
#include "fixtures/placement/FixtureOutput.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"
#include "ui/controlkit/toolbars/SimpleToolbar.h"
#include "ui/toolpages/ToolPageResources.h"

BEGIN_MESSAGE_MAP(CDlgExportCvx, CDialogCorvan)
ON_BN_CLICKED(CDlgExportCvx::kSelectAll, OnSelectAll)
ON_NOTIFY(LVN_ITEMCHANGED, CDlgExportCvx::kList, OnItemChanged)
END_MESSAGE_MAP()

namespace {

CString Loaded(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

} // namespace

CDlgExportCvx::CDlgExportCvx(bool hidePassword, CWnd* parent)
    : CDialogCorvan(kTemplate, parent), m_hidePassword(hidePassword)
{
}

CDlgExportCvx::~CDlgExportCvx()
{
    for (Entry& entry : m_entries)
        if (entry.owned)
            delete entry.part;
}

void CDlgExportCvx::FillFromParts(const std::vector<CorvanCore::Part*>& parts, bool useSelection)
{
    for (CorvanCore::Part* part : parts)
        if (part)
            AddPart(part, !useSelection || part->IsSelected());
}

void CDlgExportCvx::AddPart(CorvanCore::Part* part, bool checked)
{
    if (part)
        m_entries.push_back({checked, false, part});
}

void CDlgExportCvx::FillFromDataSet(CorvanCore::DataSet* set)
{
    m_fixtureSet = set;
    std::vector<Holdrex::MFFixture*> fixtures;
    Holdrex::CollectFixtures(set, fixtures);
    for (Holdrex::MFFixture* fixture : fixtures)
        m_entries.push_back({fixture->IsSelected(), false, nullptr, fixture});
}

void CDlgExportCvx::MakeTemporaryParts()
{
    bool wanted = false;
    for (const Entry& entry : m_entries)
        wanted = wanted || (entry.checked && !entry.part && entry.source);
    Holdrex::MFFixtureData* data = wanted && m_fixtureSet ? Holdrex::GetOrCreateFixtureData(*m_fixtureSet) : nullptr;
    if (!data)
        return;
    MProgressController window(Loaded(kPreparingText).GetString(), false, false, false, true, nullptr, false);
    {
        MProgress bar(0.0, double(m_entries.size()));
        for (size_t i = 0; i < m_entries.size(); ++i) {
            Entry& entry = m_entries[i];
            bar.SetCurrentPosition(double(i));
            window.Refresh();
            auto* fixture = dynamic_cast<Holdrex::MFFixture*>(entry.source);
            if (!entry.checked || entry.part || !fixture)
                continue;
            int code = 0;
            if (!fixture->meshReady && !Holdrex::FinishFixture(*data, *fixture, code))
                continue;
            MStlBase* built = fixture->GetMesh();
            if (!built || built->CountTriangles() == 0)
                continue;
            auto* mesh = new MStlBase();
            mesh->CopyFrom(*built);
            auto* part = new CorvanCore::Part(mesh);
            part->SetName(fixture->GetName());
            part->SetTransformation(fixture->GetTransform());
            if (CorvanCore::PartMaterial* material = CorvanCore::GetOrCreatePartMaterial(*part))
                material->SetColorRgb(fixture->colour[0], fixture->colour[1], fixture->colour[2]);
            entry.part = part;
            entry.owned = true;
            // The fixture now shows its finished mesh instead of the preview.
            fixture->RefreshDisplay();
            Holdrex::Manager::Send(Holdrex::Manager::Fixtures);
        }
    }
    window.Stop();
}

std::vector<std::shared_ptr<CorvanCore::Part>> CDlgExportCvx::TakeTemporaryParts()
{
    std::vector<std::shared_ptr<CorvanCore::Part>> parts;
    for (Entry& entry : m_entries)
        if (entry.owned && entry.part) {
            parts.emplace_back(entry.part);
            entry.owned = false;
        }
    return parts;
}

size_t CDlgExportCvx::CollectCheckedParts(std::vector<CorvanCore::Part*>& parts) const
{
    for (const Entry& entry : m_entries)
        if (entry.checked && entry.part)
            parts.push_back(entry.part);
    return m_entries.size();
}

BOOL CDlgExportCvx::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    m_report.SubclassDlgItem(kList, this);
    const bool pictures = ToolbarImages::LoadPngImageList(m_pictures, ToolPageResources::kPartListPictures, 16, 16, 0);
    m_report.INIT(pictures ? &m_pictures : nullptr);
    m_report.SetExtendedStyle(m_report.GetExtendedStyle() | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    m_report.ADD_COLUMN(Loaded(kCheckCaption).GetString(), 50, true, false, -1, -1, LVCFMT_LEFT)
        ->SET_TYPE(MCtrlReportColumn::CHECK);
    m_report.ADD_COLUMN(Loaded(kNameCaption).GetString(), 300, false, LVCFMT_LEFT);
    FillReport();
    m_report.EnableWindow(!listDisabled);
    if (m_hidePassword) {
        for (UINT id : {kConverter, kPasswordLabel, kPassword})
            if (CWnd* control = GetDlgItem(int(id)))
                control->ShowWindow(SW_HIDE);
        // The dialog ends 10 pixels below the list; the buttons stand beside it.
        CRect list, outer, client;
        m_report.GetWindowRect(&list);
        GetWindowRect(&outer);
        GetClientRect(&client);
        ClientToScreen(&client);
        const int bottom = list.bottom + 10 + (outer.bottom - client.bottom);
        if (bottom < outer.bottom)
            SetWindowPos(nullptr, 0, 0, outer.Width(), bottom - outer.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (CWnd* box = GetDlgItem(int(kConverter))) {
        box->EnableWindow(TRUE);
    }
    UpdateData(FALSE);
    return TRUE;
}

void CDlgExportCvx::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    DDX_Text(dx, int(kPassword), password);
    DDX_Check(dx, int(kConverter), withConverter);
}

void CDlgExportCvx::FillReport()
{
    if (!m_report.m_hWnd)
        return;
    m_filling = true;
    m_report.DeleteAllItems();
    for (const Entry& entry : m_entries) {
        MCtrlReportRow* row = m_report.ADD_ROW(entry.part, true);
        if (!row)
            break;
        row->ADD_CELL(L"", entry.checked);
        const std::wstring name = entry.part ? entry.part->GetName() : entry.source ? entry.source->GetName() : L"";
        row->ADD_CELL(name.c_str(), false)->ShowFlagImage(false);
    }
    m_filling = false;
}

void CDlgExportCvx::OnSelectAll()
{
    for (Entry& entry : m_entries)
        entry.checked = true;
    FillReport();
}

void CDlgExportCvx::OnItemChanged(NMHDR* header, LRESULT* result)
{
    *result = 0;
    auto* nm = reinterpret_cast<NMLISTVIEW*>(header);
    if (m_filling || nm->iItem < 0 || size_t(nm->iItem) >= m_entries.size() || nm->iSubItem != 0)
        return;
    if (const MCtrlReportCell* cell = m_report.GET_CELL(nm->iItem, 0))
        m_entries[size_t(nm->iItem)].checked = cell->GetFlag();
}

BEGIN_MESSAGE_MAP(CDlgImportCvx, CDialogCorvan)
ON_NOTIFY(LVN_ITEMCHANGED, CDlgImportCvx::kList, OnItemChanged)
END_MESSAGE_MAP()

CDlgImportCvx::CDlgImportCvx(bool singleSelection, CWnd* parent)
    : CDialogCorvan(kTemplate, parent), m_single(singleSelection)
{
}

BOOL CDlgImportCvx::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    m_report.SubclassDlgItem(kList, this);
    m_report.INIT(nullptr);
    m_report.SetExtendedStyle(m_report.GetExtendedStyle() | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    m_report.ADD_COLUMN(Loaded(kCheckCaption).GetString(), 45, true, false, -1, -1, LVCFMT_LEFT)
        ->SET_TYPE(MCtrlReportColumn::CHECK);
    m_report.ADD_COLUMN(Loaded(kNameCaption).GetString(), 120, false, LVCFMT_LEFT);
    m_report.ADD_COLUMN(Loaded(kCountCaption).GetString(), 100, false, LVCFMT_LEFT);
    FillEntries();
    FillReport();
    return TRUE;
}

void CDlgImportCvx::FillEntries()
{
    m_entries.clear();
    m_current = -1;
    for (size_t i = 0; i < input.size(); ++i) {
        const bool selected = i == 0 || !m_single;
        m_entries.push_back({input[i].name, selected, input[i].triangles});
        if (selected)
            m_current = int(i);
    }
}

void CDlgImportCvx::FillReport()
{
    m_filling = true;
    m_report.DeleteAllItems();
    for (const Entry& entry : m_entries) {
        MCtrlReportRow* row = m_report.ADD_ROW(nullptr, true);
        if (!row)
            break;
        row->ADD_CELL(L"", entry.selected);
        row->ADD_CELL(entry.name.c_str(), false)->ShowFlagImage(false);
        wchar_t count[16] = L"";
        if (entry.triangles >= 0)
            std::swprintf(count, 16, L"%ld", long(entry.triangles));
        row->ADD_CELL(count, false)->ShowFlagImage(false);
    }
    m_filling = false;
}

void CDlgImportCvx::OnItemChanged(NMHDR* header, LRESULT* result)
{
    *result = 0;
    auto* nm = reinterpret_cast<NMLISTVIEW*>(header);
    if (m_filling || nm->iItem < 0 || size_t(nm->iItem) >= m_entries.size() || nm->iSubItem != 0)
        return;
    const MCtrlReportCell* cell = m_report.GET_CELL(nm->iItem, 0);
    if (!cell)
        return;
    const bool on = cell->GetFlag();
    m_entries[size_t(nm->iItem)].selected = on;
    if (!m_single)
        return;
    // Exactly one mesh stays chosen: a new check moves it, unchecking the current one undoes.
    m_filling = true;
    if (on && nm->iItem != m_current) {
        if (m_current >= 0 && size_t(m_current) < m_entries.size()) {
            m_entries[size_t(m_current)].selected = false;
            m_report.SetCell(m_current, 0, false);
        }
        m_current = nm->iItem;
    } else if (!on && nm->iItem == m_current) {
        m_entries[size_t(m_current)].selected = true;
        m_report.SetCell(m_current, 0, true);
    }
    m_filling = false;
}

void CDlgImportCvx::OnOK()
{
    output.clear();
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].selected) {
            output.push_back(i);
            if (m_single)
                break;
        }
    input.clear();
    CDialogCorvan::OnOK();
}

void CDlgImportCvx::OnCancel()
{
    input.clear();
    CDialogCorvan::OnCancel();
}

namespace CvxDialogs {

CvxExportChoice AskCvxExport(const std::vector<CorvanCore::Part*>& parts, const std::vector<bool>& ticked,
                             CorvanCore::DataSet* fixtures)
{
    CvxExportChoice choice;
    CDlgExportCvx dialog(false);
    for (size_t i = 0; i < parts.size(); ++i)
        dialog.AddPart(parts[i], i < ticked.size() && ticked[i]);
    if (fixtures)
        dialog.FillFromDataSet(fixtures);
    if (dialog.DoModal() != IDOK)
        return choice;
    choice.ok = true;
    // One tick per offered part, in the order offered; the fixtures follow them.
    for (size_t i = 0; i < dialog.GetEntries().size() && i < parts.size(); ++i)
        choice.ticked.push_back(dialog.GetEntries()[i].checked);
    choice.ticked.resize(parts.size(), false);
    dialog.MakeTemporaryParts();
    choice.fixtureParts = dialog.TakeTemporaryParts();
    choice.password = dialog.password;
    choice.withConverter = dialog.withConverter != 0;
    return choice;
}

std::vector<bool> ChooseCvxMeshes(const std::vector<CvxMeshOffer>& meshes, bool singleSelection)
{
    std::vector<bool> picks(meshes.size(), false);
    CDlgImportCvx dialog(singleSelection);
    dialog.input = meshes;
    if (dialog.DoModal() != IDOK)
        return picks;
    for (size_t at : dialog.output)
        if (at < picks.size())
            picks[at] = true;
    return picks;
}

void InstallCvxDialogs(bool install)
{
    SetCvxExportAsker(install ? &AskCvxExport : nullptr);
    SetCvxMeshChooser(install ? &ChooseCvxMeshes : nullptr);
}

} // namespace CvxDialogs
