#pragma once
// Small services the document, the frame and the tools share: the user's length unit
// (which applies, its names, conversions between user values, millimetres and internal
// units) and opening documents with their associated programs.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/mfc/CString.h"
#include "platform/win/Types.h"

namespace CorvanCore {
class DataSet;
}

namespace Corvan {

enum UserUnit : int32_t { UnitMillimetres = 0, UnitInches = 1 };

// String 408 for inches, 407 for any other value.
CString GetUnitDisplayName(int32_t unit);
// 0 for string 407, 1 for string 408 (letter case ignored), 0 for anything else.
int32_t UnitFromDisplayName(const CString& text);
// The machine's unit when "link_to_machine_setup" is on and the data set has a machine,
// else the unit preference "application_units".
int32_t GetDataSetUserUnit(const CorvanCore::DataSet* set);
// Switches the user unit when it differs; the installed refresh then runs.
void SetUserUnit(int32_t unit);
void UpdateUserUnitFromActiveDataSet();
// What refreshes the unit-dependent displays after a switch (the main frame's).
void SetUserUnitRefresh(void (*refresh)());

double InternalToMillimetres(int32_t length);
double InternalToInches(int32_t length);
double UserToMillimetres(double value);
double MillimetresToUser(double value);
// Rounded half away from zero.
int32_t UserToInternal(double value);
// The short name; the area and volume forms add the superscript two or three.
CString GetUserUnitName();
CString GetUserUnitAreaName();
CString GetUserUnitVolumeName();

// Opens the file with its associated program (shell verb "open", its folder as working
// folder); failures show message 1456 (not found: the display name of `nameId`), 1457 (no
// program: the extension) or 1458.
void OpenFileWithShell(const CString& path, UINT nameId);
// "<program folder>/help/" and the name; the guide (OpenGuide) without one.
void OpenHelpDocument(const wchar_t* name);
// The program's guide, <program folder>/help/Manual.html: with the desktop's browser, else
// in the program's own page window at `place` (an anchor of the guide; null: its start).
// A missing guide says so (1456), a guide no window could show too (1458).
void OpenGuide(const wchar_t* place);

// Visits the sub-keys of HKEY_LOCAL_MACHINE\<path> (opened with `access`), each opened with
// the same rights and handed over with its name, while the visitor answers true. False
// when a key cannot be opened, counted or read.
bool EnumerateRegistrySubKeys(DWORD access, const std::function<bool(HKEY key, const std::wstring& name)>& visitor,
                              const std::wstring& path);
// Adds KEY_WOW64_64KEY (0x100) when a 32-bit process runs on a 64-bit system; nothing here.
void AddWow64RegistryView(std::vector<DWORD>& accessFlags);

} // namespace Corvan
