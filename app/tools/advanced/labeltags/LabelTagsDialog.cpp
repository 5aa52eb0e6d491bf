/*
 * Runs the label tag dialog, a modeless window that keeps its settings in the preferences and
 * shares one LabelTagsData with the mouse mode. An edit goes from the controls through ReadAll
 * into m_values and by CopyIntoData into m_data, so the mode finds the current values there. Apply
 * merges the tags and leaves the dialog open, while Close stores the settings, removes the active
 * data set's tags and ends the mode. Notifications keep the Apply button up to date and close the
 * tool when another item is deleted or the data set changes.
 */
#include "tools/advanced/labeltags/LabelTagsDialog.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

#include "common/MUserUnit.h"
#include "document/parts/PartHelpers.h"
#include "guicontrols/input/MEdit.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/Database.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/files/FindFiles.h"
#include "tools/advanced/labeltags/LabelTagsMode.h"
#include "ui/mouse/MouseManager.h"
#include "ui/tooldialogs/DialogHelpers.h"

namespace LabelTags {

namespace {

constexpr double kUnitsPerMm = 10000;
constexpr UINT kPartExtension = 40606;

bool Inches()
{
    return MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH;
}
// Four places in inches are a step of 0.00254 mm, of the same order as the 0.001 mm that three
// places give in millimetres.
int UnitDecimals()
{
    return Inches() ? 4 : 3;
}

// The preferences hold lengths as internal units, so a stored 4000 means 0.4 mm whichever unit was
// set when it was saved.
double UserOfUnits(float units)
{
    return MUserUnit::GetInstance().ConvertFromMmToUI(std::round(units) / kUnitsPerMm);
}
float UnitsOfUser(double user)
{
    // Rounded to whole units, so that small conversion errors do not pile up over loading and
    // storing: 0.4 mm goes back to exactly 4000.
    return float(std::round(MUserUnit::GetInstance().ConvertFromUIToMm(user) * kUnitsPerMm));
}

template <class T>
T Load(const wchar_t* key, T fallback)
{
    return CorvanCore::GetPreference<T>(kChapter, key, fallback);
}

void Store(const wchar_t* key, const CorvanCore::PreferenceValue& value)
{
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance())
        preferences->SetValue(kChapter, key, value);
}

std::wstring PartExtension()
{
    CString text;
    text.LoadString(kPartExtension);
    return text.IsEmpty() ? std::wstring(L".corvanPart") : std::wstring(text.GetString());
}

bool EndsWithNoCase(const std::wstring& text, const std::wstring& end)
{
    if (end.empty() || text.size() < end.size())
        return false;
    return std::equal(end.begin(), end.end(), text.end() - std::ptrdiff_t(end.size()),
                      [](wchar_t a, wchar_t b) { return std::towlower(a) == std::towlower(b); });
}

std::wstring Joined(const std::wstring& folder, const std::wstring& name)
{
    if (folder.empty())
        return name;
    // Follows the folder's own style: a backslash anywhere in it picks the backslash, otherwise a
    // slash is used.
    const wchar_t separator = folder.find(L'\\') != std::wstring::npos ? L'\\' : L'/';
    return folder.back() == L'\\' || folder.back() == L'/' ? folder + name : folder + separator + name;
}

bool FileExists(const std::wstring& path)
{
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    ::FindClose(search);
    return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::wstring TitleOf(const std::wstring& name)
{
    // Only the last dot counts, so plate.v2.corvanPart is shown as plate.v2.
    const size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? name : name.substr(0, dot);
}

} // namespace

// The fallbacks are internal units: 200000 is 20 mm, 10000 is 1 mm and 4000 is 0.4 mm. The flags
// become 0 or 1 because DDX_Check exchanges an int.
Settings LoadLabelTagsSettings()
{
    Settings s;
    s.connectorLength = UserOfUnits(Load<float>(L"connector_length", 200000.0f));
    s.connectorThickness = UserOfUnits(Load<float>(L"connector_thickness", 10000.0f));
    s.unite = Load<bool>(L"boolean_unite", true) ? 1 : 0;
    s.collision = Load<bool>(L"collision_detection", true) ? 1 : 0;
    s.rotate = Load<bool>(L"rotate", false) ? 1 : 0;
    s.lockZ = Load<bool>(L"rotate_lock_z", false) ? 1 : 0;
    s.lock90 = Load<bool>(L"rotate_lock_90", false) ? 1 : 0;
    s.breakpoint = Load<bool>(L"breakpoint", true) ? 1 : 0;
    s.tipDiameter = UserOfUnits(Load<float>(L"breakpoint_tip_diameter", 4000.0f));
    s.offset = UserOfUnits(Load<float>(L"breakpoint_offset", 10000.0f));
    return s;
}

void StoreLabelTagsSettings(const Settings& s)
{
    Store(L"connector_length", UnitsOfUser(s.connectorLength));
    Store(L"connector_thickness", UnitsOfUser(s.connectorThickness));
    Store(L"boolean_unite", s.unite != 0);
    Store(L"collision_detection", s.collision != 0);
    Store(L"rotate", s.rotate != 0);
    Store(L"rotate_lock_z", s.lockZ != 0);
    Store(L"rotate_lock_90", s.lock90 != 0);
    Store(L"breakpoint", s.breakpoint != 0);
    Store(L"breakpoint_tip_diameter", UnitsOfUser(s.tipDiameter));
    Store(L"breakpoint_offset", UnitsOfUser(s.offset));
}

std::vector<std::wstring> ListShapeFiles(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    if (folder.empty())
        return names;
    const std::wstring extension = PartExtension();
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW(Joined(folder, L"*" + extension).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = found.cFileName;
        // A Windows wildcard can also match through short 8.3 names, so the ending is tested
        // again.
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && EndsWithNoCase(name, extension))
            names.push_back(name);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

// Empty when the name has another ending or the file has gone since it was listed; a tag is then
// built without a shape.
std::wstring ShapePath(const std::wstring& folder, const std::wstring& name)
{
    const std::wstring path = Joined(folder, name);
    return !name.empty() && EndsWithNoCase(name, PartExtension()) && FileExists(path) ? path : std::wstring();
}

// ---------------------------------------------------------------- the dialog

CDlgLabelTags* CDlgLabelTags::Instance()
{
    return RegisteredInstance();
}

CDlgLabelTags* CDlgLabelTags::Open(CWnd* parent)
{
    if (CDlgLabelTags* open = RegisteredInstance())
        return open;
    auto* dialog = new CDlgLabelTags(parent);
    if (!dialog->Create(kTemplate, parent)) {
        delete dialog;
        return nullptr;
    }
    dialog->ShowWindow(SW_SHOW);
    return RegisteredInstance();
}

CDlgLabelTags::CDlgLabelTags(CWnd* parent) : ModelessDialogSingleton(kTemplate, parent), DialogWithLog(this) {}

// Cleans up after a window that went without Close. Comparing with m_data keeps it from ending a
// mode that no longer reads this dialog's data.
CDlgLabelTags::~CDlgLabelTags()
{
    // However the window went, no tag and no mode outlive the tool.
    if (GetModeData() == &m_data) {
        EndLabelTagsMouseMode();
        SetModeData(nullptr);
        SetTagsChangedHandler({});
    }
    if (!m_closing)
        if (CorvanCore::DataSet* set = GetActiveDataSet())
            RemoveAllTags(set);
}

BOOL CDlgLabelTags::OnInitDialog()
{
    // Read before the exchange runs, so that the controls start with the stored values.
    m_values = LoadLabelTagsSettings();
    m_folder = CorvanCore::GetPreference<std::wstring>(L"General/Working_Folders", L"label_tag_folder", std::wstring());
    CDialogCorvan::OnInitDialog();
    const CString unit = MUserUnit::GetInstance().GetAbbreviation();
    for (UINT id : {6345u, 6347u, 6352u, 6353u})
        SetDlgItemText(int(id), unit);
    UpdateData(FALSE);
    // The mode is given a pointer to a member, so it has to be withdrawn before the dialog goes;
    // Close and the destructor see to that.
    SetModeData(&m_data);
    SetTagsChangedHandler([this] { UpdateApply(); });
    // Has to come before CopyIntoData, which reads the row selected here to find the shape file.
    FillShapes();
    CopyIntoData();
    ApplyEnables();
    UpdateApply();
    SetEnabled(true);
    if (CorvanCore::Application* application = CorvanCore::Application::Instance())
        if (CorvanCore::Database* database = application->GetDatabase())
            if (auto* proxy = database->GetNotificationProxy())
                proxy->AddListener(this);
    return TRUE;
}

void CDlgLabelTags::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    const LONG decimals = UnitDecimals();
    DDX(dx, int(kLength), m_values.connectorLength, decimals);
    DDX(dx, int(kThickness), m_values.connectorThickness, decimals);
    DDX(dx, int(kTip), m_values.tipDiameter, decimals);
    DDX(dx, int(kOffset), m_values.offset, decimals);
    DDX_Check(dx, int(kCollision), m_values.collision);
    DDX_Check(dx, int(kUnite), m_values.unite);
    DDX_Check(dx, int(kRotate), m_values.rotate);
    DDX_Check(dx, int(kLockZ), m_values.lockZ);
    DDX_Check(dx, int(kLock90), m_values.lock90);
    DDX_Check(dx, int(kBreakpoint), m_values.breakpoint);
}

// Returns false with m_values put back as a whole when the exchange fails or a length is out of
// range, since a failed exchange may already have overwritten some members. Zero is allowed for
// tip and offset, where BuildTagMesh leaves out the breakpoint.
bool CDlgLabelTags::ReadAll()
{
    const Settings kept = m_values;
    // Lengths of no size make no tag: the last good values stay.
    if (UpdateData(TRUE) && m_values.connectorLength > 0 && m_values.connectorThickness > 0 &&
        m_values.tipDiameter >= 0 && m_values.offset >= 0)
        return true;
    m_values = kept;
    return false;
}

void CDlgLabelTags::CopyIntoData()
{
    m_data.connectorLength = m_values.connectorLength;
    m_data.connectorThickness = m_values.connectorThickness;
    m_data.breakpointTipDiameter = m_values.tipDiameter;
    m_data.breakpointOffset = m_values.offset;
    m_data.rotate = m_values.rotate != 0;
    m_data.rotateLockZ = m_values.lockZ != 0;
    m_data.rotateLock90 = m_values.lock90 != 0;
    m_data.breakpoint = m_values.breakpoint != 0;
    m_data.collisionDetection = m_values.collision != 0;
    // With no row selected LB_GETCURSEL returns LB_ERR, which is -1, and the shape file becomes
    // empty.
    const LRESULT selected = SendDlgItemMessage(int(kShapes), LB_GETCURSEL, 0, 0);
    m_data.shapeFile = selected >= 0 && size_t(selected) < m_shapes.size()
                           ? ShapePath(m_folder, m_shapes[size_t(selected)])
                           : std::wstring();
}

void CDlgLabelTags::ApplyEnables()
{
    for (UINT id : {6354u, 6355u, kTip, kOffset, 6353u, 6352u})
        EnableDialogControl(*this, id, m_values.breakpoint != 0);
}

void CDlgLabelTags::FillShapes()
{
    m_shapes = ListShapeFiles(m_folder);
    SendDlgItemMessage(int(kShapes), LB_RESETCONTENT, 0, 0);
    for (const std::wstring& name : m_shapes)
        SendDlgItemMessage(int(kShapes), LB_ADDSTRING, 0, LPARAM(TitleOf(name).c_str()));
    if (!m_shapes.empty())
        SendDlgItemMessage(int(kShapes), LB_SETCURSEL, 0, 0);
}

void CDlgLabelTags::UpdateApply()
{
    if (m_hWnd)
        EnableDialogControl(*this, kApply, HasTags(GetActiveDataSet()));
}

// Pressing the button of the pick that is already active restarts the mode as well.
void CDlgLabelTags::ChooseMode(int pickMode)
{
    MMouseManager* mouse = MMouseManager::GetInstance();
    if (!mouse)
        return;
    // The mode starts afresh for the other pick.
    if (mouse->GetActiveModeIndex() == kMouseMode)
        mouse->PopMode(true);
    mouse->ActivateMode(kMouseMode);
    m_data.pickMode = pickMode;
    if (pickMode == 1)
        RedrawWindow();
}

BOOL CDlgLabelTags::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    // While the tool closes, messages from its controls must no longer change the settings or
    // start an action.
    if (m_closing)
        return CDialogCorvan::OnCommand(wParam, lParam);
    const bool edit = id == kLength || id == kThickness || id == kTip || id == kOffset;
    const bool box =
        id == kCollision || id == kUnite || id == kRotate || id == kLockZ || id == kLock90 || id == kBreakpoint;
    if ((edit && code == EN_CHANGE) || (box && code == BN_CLICKED) || (id == kShapes && code == LBN_SELCHANGE)) {
        // The result can be ignored: on bad input m_values keeps the last good values, and those
        // are copied on while the user is still typing.
        ReadAll();
        CopyIntoData();
        ApplyEnables();
        return TRUE;
    }
    if (code == BN_CLICKED && (id == kPlace || id == kDelete)) {
        ChooseMode(id == kPlace ? 0 : 1);
        return TRUE;
    }
    if (code == BN_CLICKED && id == kApply) {
        Apply();
        return TRUE;
    }
    if (code == BN_CLICKED && id == kClose) {
        Close();
        return TRUE;
    }
    return CDialogCorvan::OnCommand(wParam, lParam);
}

void CDlgLabelTags::Apply()
{
    ReadAll();
    CopyIntoData();
    CorvanCore::DataSet* set = GetActiveDataSet();
    if (!set)
        return;
    // The merge's own notifications are not the user's doing: they must not close the tool.
    m_applying = true;
    // The log text becomes the description of the parts' history events.
    const bool merged = ApplyTags(set, m_values.unite != 0, BuildLogText());
    m_applying = false;
    if (!merged)
        AfxMessageBox(kMergeFailed, MB_OK | MB_ICONWARNING);
    // Notifications were ignored during the merge, so the button is set here: greyed after a
    // success, still enabled after a failed union, which leaves the tags in place.
    UpdateApply();
    RedrawWindow();
}

void CDlgLabelTags::WriteLog()
{
    LogWriter& log = GetLogWriter(-1);
    log.LogLabeledValue(1, int(kLengthLabel), int(kLength));
    log.LogLabeledValue(1, int(kThicknessLabel), int(kThickness));
}

void CDlgLabelTags::OnNotify(INotification* notification)
{
    namespace N = CorvanCore::Notifications;
    if (m_closing || m_applying)
        return;
    // A new item that is no tag is ignored and the tool stays open.
    if (auto* added = dynamic_cast<N::NewObjectNotificationT<CorvanCore::IDataItem>*>(notification)) {
        if (dynamic_cast<LabelTagsItem*>(added->GetObject())) {
            UpdateApply();
            CorvanCore::RedrawAllViews();
        }
        return;
    }
    if (auto* deleted = dynamic_cast<N::ObjectDeletedNotificationT<CorvanCore::IDataItem>*>(notification)) {
        if (dynamic_cast<LabelTagsItem*>(deleted->GetObject()))
            UpdateApply();
        else
            Close();
        // Close may already have deleted this dialog, so no member may be used after it.
        return;
    }
    if (dynamic_cast<N::DataSetActivated*>(notification) ||
        dynamic_cast<N::ChangeNotificationT<CorvanCore::DataSet>*>(notification))
        Close();
}

// The order matters. The flag goes up first, so that notifications from removing the tags do not
// lead back in here; the settings are read while the controls still exist; the mode ends before
// its data is withdrawn; and DestroyWindow comes last, because PostNcDestroy deletes the dialog.
void CDlgLabelTags::Close()
{
    if (m_closing)
        return;
    m_closing = true;
    // With a field that cannot be read nothing is stored, and the preferences keep their earlier
    // values.
    if (m_hWnd && ReadAll())
        StoreLabelTagsSettings(m_values);
    if (CorvanCore::DataSet* set = GetActiveDataSet())
        RemoveAllTags(set);
    EndLabelTagsMouseMode();
    SetModeData(nullptr);
    SetTagsChangedHandler({});
    CorvanCore::RedrawAllViews();
    if (CWnd* main = AfxGetMainWnd())
        main->SetFocus();
    if (m_hWnd)
        DestroyWindow();
}

void CDlgLabelTags::PostNcDestroy()
{
    CDialogCorvan::PostNcDestroy();
    // Open made the dialog with new and no one else deletes it once the window exists; nothing may
    // touch it after this line.
    delete this;
}

} // namespace LabelTags
