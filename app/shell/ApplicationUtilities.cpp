/*
 * Converts lengths between internal units, millimetres and the user's unit, decides which user
 * unit applies, opens documents with outside programs and walks registry keys. The user unit lives
 * in the process-wide MUserUnit object, so a switch through SetUserUnit changes the result of
 * later user-value conversions and unit names. UpdateUserUnitFromActiveDataSet feeds that switch
 * from the active data set's machine or, failing that, the preference. The opening functions
 * return nothing: they report failures in message boxes built from string resources.
 */
#include "shell/ApplicationUtilities.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "machines/MSAXMachine.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/items/MachineLayer.h"
#include "platform/win/CodePage.h"
#include "platform/win/Format.h"
#include "platform/win/files/Paths.h"
#include "platform/win/modules/Module.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/files/Registry.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/shell/Shell.h"
#include "platform/win/shell/WebBrowser.h"
#include "platform/win/window/Window.h"
#include "shell/startup/LanguageLibrary.h"

namespace Corvan {

namespace {

// Null until a refresh is installed; SetUserUnit then switches the unit without calling anything.
void (*g_refresh)() = nullptr;

CString Text(UINT id)
{
    CString text;
    return LoadResourceString(text, id);
}

// Millimetres per user unit: user values are multiplied by it to get millimetres and divided by it
// on the way back.
double UnitFactor()
{
    return MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH ? 25.4 : 1.0;
}

// A zero or negative setting falls back to the built-in default, because InternalToMillimetres
// divides by this result.
double InternalPerMillimetre()
{
    const double units = StdBase::MInternalUnits::Get();
    return units > 0 ? units : double(StdBase::MInternalUnits::m_value_default);
}

} // namespace

CString GetUnitDisplayName(int32_t unit)
{
    return Text(unit == UnitInches ? 408 : 407);
}

int32_t UnitFromDisplayName(const CString& text)
{
    if (text.CompareNoCase(Text(407)) == 0)
        return UnitMillimetres;
    if (text.CompareNoCase(Text(408)) == 0)
        return UnitInches;
    return UnitMillimetres;
}

int32_t GetDataSetUserUnit(const CorvanCore::DataSet* set)
{
    // A null set, a cleared preference or a set without a machine falls through to the preference
    // below.
    if (set && CorvanCore::GetPreference<bool>(L"Import/Auto_Unit_Conversion", L"link_to_machine_setup", true))
        if (MachineLayer::IMachine* machine = MachineLayer::GetMachine(set))
            return machine->GetMachineDefinition().GetUnit() == MSAXMachine::Inch ? UnitInches : UnitMillimetres;
    // The preference holds the unit's display text, not its number. The default is text 407
    // itself, which maps back to millimetres.
    const std::wstring name =
        CorvanCore::GetPreference<std::wstring>(L"General/Other", L"application_units", GetUnitDisplayName(0).GetString());
    return UnitFromDisplayName(CString(name.c_str()));
}

void SetUserUnitRefresh(void (*refresh)())
{
    g_refresh = refresh;
}

void SetUserUnit(int32_t unit)
{
    MUserUnit& user = MUserUnit::GetInstance();
    const MUserUnit::UNIT_TYPE wanted = unit == UnitInches ? MUserUnit::UNIT_INCH : MUserUnit::UNIT_MM;
    // An unchanged unit returns here, so repeated updates cost no refresh.
    if (user.GetUnit() == wanted)
        return;
    user.SetUnit(wanted);
    // Runs after SetUnit, so that displays reading the unit during the refresh already get the new
    // one.
    if (g_refresh)
        g_refresh();
}

void UpdateUserUnitFromActiveDataSet()
{
    CorvanCore::Application* app = CorvanCore::Application::Instance();
    // Without an application, database or active data set this stays null, and the preference
    // alone decides.
    const CorvanCore::DataSet* set = app && app->GetDatabase() ? app->GetDatabase()->GetActiveDataSet() : nullptr;
    SetUserUnit(GetDataSetUserUnit(set));
}

double InternalToMillimetres(int32_t length)
{
    return double(length) / InternalPerMillimetre();
}

double InternalToInches(int32_t length)
{
    return InternalToMillimetres(length) / 25.4;
}

double UserToMillimetres(double value)
{
    return value * UnitFactor();
}

double MillimetresToUser(double value)
{
    return value / UnitFactor();
}

int32_t UserToInternal(double value)
{
    // Example: in inches, with 1000 internal units per millimetre, 0.5 becomes 0.5 * 25.4 * 1000 =
    // 12700.
    return MUnit::_Round(value * UnitFactor() * InternalPerMillimetre());
}

CString GetUserUnitName()
{
    return CString(MUserUnit::GetInstance().GetAbbreviation());
}

CString GetUserUnitAreaName()
{
    return GetUserUnitName() + CString(L"\u00B2");
}

CString GetUserUnitVolumeName()
{
    return GetUserUnitName() + CString(L"\u00B3");
}

void OpenFileWithShell(const CString& path, UINT nameId)
{
    CString folder = path;
    // The last separator of either kind counts: "C:\a/b.html" gives folder "C:\a". A bare file
    // name gives -1, hence an empty folder, which is passed on as null.
    const int slash = std::max(folder.ReverseFind(L'\\'), folder.ReverseFind(L'/'));
    folder = slash >= 0 ? folder.Left(slash) : CString();
    const INT_PTR result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", path, nullptr, folder.IsEmpty() ? nullptr : folder.GetString(), SW_SHOWNORMAL));
    // ShellExecuteW reports success with a value above 32; smaller values are error codes.
    if (result > 32)
        return;
    std::wstring message;
    if (result == SE_ERR_FNF || result == SE_ERR_PNF) {
        message = hvn::win::FormatW(Text(1456).GetString(), Text(nameId).GetString());
    } else if (result == 31) {
        const int dot = path.ReverseFind(L'.');
        message = hvn::win::FormatW(Text(1457).GetString(), dot >= 0 ? path.Mid(dot).GetString() : L"");
    } else {
        message = hvn::win::FormatW(Text(1458).GetString(), Text(nameId).GetString());
    }
    MessageBoxW(nullptr, message.c_str(), nullptr, MB_OK | MB_ICONERROR);
}

void OpenHelpDocument(const wchar_t* name)
{
    const std::wstring folder = hvn::win::Utf8ToWide(hvn::win::ProgramFolder()) + L"/help/";
    if (!name || !*name) {
        OpenGuide(nullptr);
        return;
    }
    OpenFileWithShell(CString((folder + name).c_str()), 1463);
}

void OpenGuide(const wchar_t* place)
{
    const std::wstring guide = hvn::win::Utf8ToWide(hvn::win::ProgramFolder()) + L"/help/Manual.html";
    std::error_code error;
    // The check takes the path without an anchor, since "#place" is no part of the file name. With
    // the error_code overload, a failed query counts as a missing guide instead of throwing.
    if (!std::filesystem::is_regular_file(hvn::win::ToFsPath(std::wstring_view(guide)), error)) {
        const std::wstring message = hvn::win::FormatW(Text(1456).GetString(), Text(1463).GetString());
        MessageBoxW(nullptr, message.c_str(), nullptr, MB_OK | MB_ICONERROR);
        return;
    }
    const std::wstring page = place && *place ? guide + L"#" + place : guide;
    // The page is captured by value because this may be called after OpenGuide has returned.
    const auto ownWindow = [page] {
        if (hvn::win::ShowHelpPageWindow(page))
            return;
        const std::wstring message = hvn::win::FormatW(Text(1458).GetString(), Text(1463).GetString());
        MessageBoxW(nullptr, message.c_str(), nullptr, MB_OK | MB_ICONERROR);
    };
    // The desktop's browser first; it is given the file alone, as openers drop a place
    // after a file's name. Whether it opened anything is learnt later: the program's own
    // window comes then.
    if (!hvn::win::OpenWithDesktop(guide, ownWindow))
        ownWindow();
}

// The handle given to the visitor is closed right after the call, so the visitor must neither keep
// nor close it. A visitor that stops early still yields true.
bool EnumerateRegistrySubKeys(DWORD access, const std::function<bool(HKEY key, const std::wstring& name)>& visitor,
                              const std::wstring& path)
{
    HKEY root = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, access, &root) != ERROR_SUCCESS)
        return false;
    // Counted once before the loop: a visitor that deletes sub-keys would shift the indices still
    // to come.
    DWORD count = 0;
    bool ok = RegQueryInfoKeyW(root, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr) == ERROR_SUCCESS;
    for (DWORD i = 0; ok && i < count; ++i) {
        wchar_t name[4096] = {};
        // Reset on each pass, because RegEnumKeyExW overwrites it with the length of the name it
        // read.
        DWORD chars = 4095;
        if (RegEnumKeyExW(root, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
            ok = false;
            break;
        }
        HKEY sub = nullptr;
        const std::wstring subPath = path + L"\\" + name;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, subPath.c_str(), 0, access, &sub) != ERROR_SUCCESS) {
            // Leaves the loop rather than the function, so that the root key is still closed
            // below.
            ok = false;
            break;
        }
        const bool more = visitor(sub, name);
        RegCloseKey(sub);
        if (!more)
            break;
    }
    RegCloseKey(root);
    return ok;
}

void AddWow64RegistryView(std::vector<DWORD>&)
{
    // A 64-bit process on a 64-bit system: there is only the one view.
}

} // namespace Corvan
