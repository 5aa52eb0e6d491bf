#include "ui/toolpages/partinfo/PartInfoPage.h"

#include <cmath>
#include <vector>

#include "common/MUserUnit.h"
#include "document/CorvanDoc.h"
#include "document/FileNameParts.h"
#include "model/operations/parts/PartCollection.h"
#include "model/operations/parts/PartStatistics.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/Database.h"
#include "model/scene/core/PropertyCollection.h"
#include "model/scene/items/ItemInterfaces.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/KyvernProperties.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "platform/mfc/CWinApp.h"
#include "ui/controlkit/docking/CDockToolBox.h"
#include "ui/toolpages/assemblies/AssemblyTreeItems.h"
#include "ui/toolpages/view/InformationPage.h"
#include "ui/toolpages/partinfo/PartFixInfoPage.h"
#include "ui/toolpages/partinfo/PartFixSummary.h"
#include "ui/toolpages/partlist/RenameWithDialog.h"
#include "ui/view/CorvanView.h"

namespace {

// What the part needs fixing, told by the fix information page of the page's own tool box,
// brought to the front there: the scene and the tool boxes stay as they are. Where the box
// holds no such page, the view's information page about fixing shows instead.
void ShowFixInformationOfPart(CWnd& page)
{
    for (CWnd* parent = page.GetParent(); parent; parent = parent->GetParent())
        if (auto* box = dynamic_cast<CDockToolBox*>(parent)) {
            for (CDockToolPage* each : box->GetAllPages())
                if (auto* fix = dynamic_cast<CToolPagePartFixInfo*>(each)) {
                    if (box->GetPageIndex(fix) < 0)
                        box->ShowPage(fix, true);
                    else
                        box->Activate(fix);
                    return;
                }
            break;
        }
    if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
        InformationPage::ShowFixInformationPage(dynamic_cast<CCorvanView*>(frame->GetActiveView()));
}

} // namespace

namespace {

CorvanCore::DataSet* InfoDataSet()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    return database ? database->GetActiveDataSet() : nullptr;
}

bool Inches()
{
    return MUserUnit::GetInstance().GetUnit() != MUserUnit::UNIT_MM;
}

LONG Decimals()
{
    return Inches() ? 4 : 3;
}

// Internal length units per user unit.
double UnitsPerUserUnit()
{
    return MUnit::GetISU();
}

} // namespace

// ---- the shared base

CToolPagePartInfoHelper::CToolPagePartInfoHelper(const wchar_t* toolSheet, UINT templateId)
    : CDockToolPage(toolSheet, templateId)
{
    // Both information templates are taller than the default box: at the default height
    // the fix page's Update button and the part page's lower rows lay below the box.
    m_height = kPageHeight;
}

CToolPagePartInfoHelper::~CToolPagePartInfoHelper()
{
    m_notifications.Stop();
}

BOOL CToolPagePartInfoHelper::OnInitDialog()
{
    CDockToolPage::OnInitDialog();
    CheckDlgButton(int(kAutoUpdate), IsAutoUpdate() ? BST_CHECKED : BST_UNCHECKED);
    SetEnabled(true);
    m_notifications.Start();
    return TRUE;
}

CString CToolPagePartInfoHelper::CountText(long value)
{
    CString text;
    text.Format(L"%ld", value);
    return text;
}

CString CToolPagePartInfoHelper::ResourceText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

void CToolPagePartInfoHelper::Refresh()
{
    FillPartsCombo();
    UpdateInfo(false);
}

void CToolPagePartInfoHelper::OnNotify(INotification* notification)
{
    namespace N = CorvanCore::Notifications;
    if (!m_hWnd || !IsWindowVisible())
        return;
    if (auto* coded = dynamic_cast<N::Old::Notification*>(notification)) {
        const int32_t code = coded->GetCode();
        if ((code >= 1 && code <= 3) || code == 5 || (code >= 7 && code <= 28) || code == 33)
            Refresh();
        return;
    }
    if (auto* completed = dynamic_cast<N::OperationCompleted*>(notification)) {
        CorvanCore::Part* shown = GetShownPart();
        if ((completed->GetChanges() & 0x30) && !(shown && shown->IsSelected()))
            Refresh();
        return;
    }
    if (auto* deleted = dynamic_cast<N::ObjectDeletedNotificationT<CorvanCore::IDataItem>*>(notification)) {
        const int index = int(SendDlgItemMessage(int(kCombo), CB_GETCURSEL));
        if (index >= 0 && reinterpret_cast<CorvanCore::IDataItem*>(SendDlgItemMessage(
                              int(kCombo), CB_GETITEMDATA, WPARAM(index))) == deleted->GetObject())
            Refresh();
        return;
    }
    if (dynamic_cast<N::DataSetActivated*>(notification)) {
        Refresh();
        return;
    }
    if (auto* added = dynamic_cast<N::NewObjectNotificationT<CorvanCore::IDataItem>*>(notification)) {
        auto* part = dynamic_cast<CorvanCore::Part*>(added->GetObject());
        if (part && part->GetDataSet() == InfoDataSet())
            Refresh();
        return;
    }
    if (dynamic_cast<N::ChangeNotificationT<CorvanCore::DataSet>*>(notification))
        OnUpdateCmdUI();
}

int CToolPagePartInfoHelper::GetPartCount() const
{
    return m_hWnd ? int(SendDlgItemMessage(int(kCombo), CB_GETCOUNT)) : 0;
}

CorvanCore::Part* CToolPagePartInfoHelper::GetShownPart() const
{
    if (!m_hWnd)
        return nullptr;
    const LRESULT index = SendDlgItemMessage(int(kCombo), CB_GETCURSEL);
    if (index < 0)
        return nullptr;
    auto* shown = reinterpret_cast<CorvanCore::Part*>(SendDlgItemMessage(int(kCombo), CB_GETITEMDATA, WPARAM(index)));
    // Only a part that is still in the data set is trusted.
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectPartsOfDataSet(parts, InfoDataSet());
    for (CorvanCore::Part* part : parts)
        if (part == shown)
            return part;
    return nullptr;
}

void CToolPagePartInfoHelper::FillPartsCombo()
{
    if (!m_hWnd)
        return;
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectPartsOfDataSet(parts, InfoDataSet());
    CorvanCore::Part* remembered = GetShownPart();
    const int combo = int(kCombo);
    SendDlgItemMessage(combo, CB_RESETCONTENT);
    int first = -1, rememberedAt = -1;
    bool anySelected = false;
    for (CorvanCore::Part* part : parts) {
        const int index = int(SendDlgItemMessage(combo, CB_ADDSTRING, 0, LPARAM(part->GetName().c_str())));
        SendDlgItemMessage(combo, CB_SETITEMDATA, WPARAM(index), LPARAM(part));
        if (part->IsSelected() && first < 0)
            first = index;
        anySelected = anySelected || part->IsSelected();
        if (part == remembered)
            rememberedAt = index;
    }
    int shown = -1;
    if (rememberedAt >= 0 && (remembered->IsSelected() || !anySelected))
        shown = rememberedAt;
    else if (first >= 0)
        shown = first;
    else if (!parts.empty())
        shown = 0;
    SendDlgItemMessage(combo, CB_SETCURSEL, WPARAM(shown));
    if (shown < 0)
        ClearInfo();
}

void CToolPagePartInfoHelper::ShowNextPart()
{
    const int count = GetPartCount();
    if (count == 0)
        return;
    const int current = int(SendDlgItemMessage(int(kCombo), CB_GETCURSEL));
    SendDlgItemMessage(int(kCombo), CB_SETCURSEL, WPARAM((current + 1) % count));
    UpdateInfo(false);
}

void CToolPagePartInfoHelper::OnUpdateCmdUI()
{
    const int count = GetPartCount();
    const auto enable = [this](UINT id, bool on) {
        if (CWnd* control = GetDlgItem(int(id)))
            control->EnableWindow(on ? TRUE : FALSE);
    };
    enable(kUpdate, count > 0 && !IsAutoUpdate());
    enable(kRename, count > 0);
    enable(kNext, count > 1);
}

BOOL CToolPagePartInfoHelper::OnSetActive()
{
    FillPartsCombo();
    UpdateInfo(false);
    return TRUE;
}

LRESULT CToolPagePartInfoHelper::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        const UINT id = LOWORD(wParam), code = HIWORD(wParam);
        if (id == kCombo && code == CBN_SELCHANGE)
            return UpdateInfo(false), 0;
        if (code == BN_CLICKED) {
            switch (id) {
            case kUpdate:
                return UpdateInfo(true), 0;
            case kNext:
                return ShowNextPart(), 0;
            case kAutoUpdate:
                return SetAutoUpdate(IsDlgButtonChecked(int(kAutoUpdate)) == BST_CHECKED), 0;
            case kRename:
                return Rename(), 0;
            case CToolPagePartInfo::kInformation:
                ShowFixInformationOfPart(*this);
                return 0;
            default:
                break;
            }
        }
    }
    if (message == WM_DESTROY)
        m_notifications.Stop();
    return CDockToolPage::WindowProc(message, wParam, lParam);
}

// ---- the part information page

CToolPagePartInfo::CToolPagePartInfo()
    : CToolPagePartInfoHelper(kToolSheetId, kTemplate),
      m_box{{true, false}, {true, false}, {true, false}, {true, false}, {true, false},
            {true, false}, {true, false}, {true, false}, {true, false}},
      m_volume(true, false), m_area(true, false)
{
}

void CToolPagePartInfo::SetAutoUpdate(bool on)
{
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance())
        preferences->SetValue(L"General/Other", L"part_info_auto_update", on);
}

bool CToolPagePartInfo::IsAutoUpdate() const
{
    return CorvanCore::GetPreference<bool>(L"General/Other", L"part_info_auto_update", true);
}

void CToolPagePartInfo::DoDataExchange(CDataExchange* dx)
{
    CToolPagePartInfoHelper::DoDataExchange(dx);
    for (int i = 0; i < 9; ++i)
        DDX_Control(dx, int(kBox[i]), m_box[i]);
    DDX_Control(dx, int(kVolume), m_volume);
    DDX_Control(dx, int(kArea), m_area);
}

BOOL CToolPagePartInfo::OnInitDialog()
{
    CToolPagePartInfoHelper::OnInitDialog();
    const CString unit = MUserUnit::GetInstance().GetAbbreviation();
    for (UINT id : {5422u, 4810u, 4811u})
        if (CWnd* label = GetDlgItem(int(id)))
            label->SetWindowText(unit);
    if (CWnd* quality = GetDlgItem(int(kSurfaceQuality)))
        quality->ShowWindow(SW_HIDE);
    if (CWnd* picture = GetDlgItem(int(kPicture)))
        m_picture.GetControl().SubclassWindow(picture->m_hWnd);
    m_picture.ShowBitmap(kCleanPicture);
    return TRUE;
}

void CToolPagePartInfo::ClearInfo()
{
    if (!m_hWnd)
        return;
    for (MEditUnit& edit : m_box)
        edit.SetWindowText(L"");
    m_volume.SetWindowText(L"");
    m_area.SetWindowText(L"");
    for (UINT id : {kTriangles, kPoints, kMarked, kInverted, kBadEdges, kShells, kSurfaceQuality, 1188u, 1198u, 1202u})
        SetDlgItemText(int(id), L"");
    for (UINT id : {kPicture, kInformation, kVerdict})
        if (CWnd* control = GetDlgItem(int(id)))
            control->ShowWindow(SW_HIDE);
}

int32_t GetKyvernSurfaceQuality(const CorvanCore::Part* part)
{
    return part ? CorvanCore::GetSurfaceQuality(*part) : -1;
}

namespace {

// Whether the active data set's machine is of the Kyvern family (its class, in any case).
bool KyvernMachineActive()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    const MachineLayer::IMachine* machine =
        application ? MachineLayer::GetActiveMachine(application->GetDatabase()) : nullptr;
    if (!machine)
        return false;
    return filenameparts::EqualsNoCase(machine->GetMachineDefinition().GetMachineClass(), L"Kyvern");
}

} // namespace

void CToolPagePartInfo::UpdateInfo(bool force)
{
    if (!m_hWnd || (!IsWindowVisible() && !IsAutoUpdate()))
        return;
    const bool compute = IsAutoUpdate() || force;
    m_volume.EnableWindow(compute ? TRUE : FALSE);
    m_area.EnableWindow(compute ? TRUE : FALSE);
    CorvanCore::Part* part = GetShownPart();
    if (!part) {
        ClearInfo();
        return;
    }
    CorvanCore::IntegerBox box;
    MMTransformMatrix identity;
    part->GetBoundingBox(box, true, identity);
    const double scale = UnitsPerUserUnit();
    for (int axis = 0; axis < 3; ++axis) {
        const double low = box.v[2 * axis], high = box.v[2 * axis + 1];
        m_box[3 * axis].SetValue(low / scale, Decimals());
        m_box[3 * axis + 1].SetValue(high / scale, Decimals());
        m_box[3 * axis + 2].SetValue(std::fabs(high - low) / scale, Decimals());
    }
    SetDlgItemText(int(kTriangles), CountText(Operations::GetPartTriangleCount(part)));
    SetDlgItemText(int(kPoints), CountText(Operations::GetPartPointCount(part)));
    SetDlgItemText(int(kMarked), CountText(part->GetMarking() ? long(part->GetMarking()->CountMarkedTriangles()) : 0));
    if (!compute) {
        // A value left from another part or an earlier state would read as this one's.
        m_volume.SetWindowText(L"");
        m_area.SetWindowText(L"");
    } else {
        if (Operations::GetPartBadEdgeCountWithSubParts(part) > 0) {
            m_volume.SetWindowText(ResourceText(kNotClosed));
            m_area.SetWindowText(ResourceText(kNotClosed));
        } else {
            m_volume.SetValue(Operations::GetPartVolumeWithSubParts(part, 1), Decimals());
            m_area.SetValue(Operations::GetPartSurfaceAreaWithSubParts(part, 1), Decimals());
        }
    }
    // Only Kyvern printers know surface qualities; the text stays in its hidden control.
    if (KyvernMachineActive()) {
        const int32_t quality = GetKyvernSurfaceQuality(part);
        SetDlgItemText(int(kSurfaceQuality), ResourceText(kQualityTexts[quality == 0 ? 0 : quality == 1 ? 1 : 2]));
    } else {
        SetDlgItemText(int(kSurfaceQuality), L"");
    }
    const PartFixSummary summary = GetPartFixSummary(part);
    SetDlgItemText(int(kInverted), CountText(summary.invertedTriangles));
    SetDlgItemText(int(kBadEdges), CountText(summary.badEdges));
    SetDlgItemText(int(kShells), CountText(long(summary.shells)));
    SetDlgItemText(int(kVerdict), ResourceText(summary.needsFixing ? kProblems : kNoProblems));
    if (CWnd* verdict = GetDlgItem(int(kVerdict)))
        verdict->ShowWindow(SW_SHOW);
    m_picture.ShowBitmap(summary.needsFixing ? kProblemPicture : kCleanPicture);
    if (CWnd* picture = GetDlgItem(int(kPicture)))
        picture->ShowWindow(SW_SHOW);
    if (CWnd* information = GetDlgItem(int(kInformation)))
        information->ShowWindow(summary.needsFixing ? SW_SHOW : SW_HIDE);
}

void CToolPagePartInfo::Rename()
{
    CorvanCore::Part* part = GetShownPart();
    if (!part)
        return;
    PartNameValidator validator(part);
    std::wstring name;
    if (!AskNewName(part->GetName(), validator, name) || name == part->GetName())
        return;
    part->SetName(name);
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    PostDocumentNotification(25, document, nullptr);
    FillPartsCombo();
    if (document)
        document->SetModifiedAndRefresh();
}
