// A stand-in for the crash reporter library: it keeps every call it gets, one line each,
// for the test to read back through FakeBugTrap_Calls.
#include <string>

namespace {

std::wstring& Calls()
{
    static std::wstring calls;
    return calls;
}

void Add(const wchar_t* entry, const std::wstring& argument)
{
    Calls() += std::wstring(entry) + L" " + argument + L"\n";
}

} // namespace

extern "C" {
__attribute__((visibility("default"))) void BT_SetAppName(const wchar_t* name)
{
    Add(L"BT_SetAppName", name ? name : L"(null)");
}
__attribute__((visibility("default"))) void BT_SetAppVersion(const wchar_t* version)
{
    Add(L"BT_SetAppVersion", version ? version : L"(null)");
}
__attribute__((visibility("default"))) void BT_SetFlags(unsigned flags)
{
    Add(L"BT_SetFlags", std::to_wstring(flags));
}
__attribute__((visibility("default"))) void BT_AddLogFile(const wchar_t* file)
{
    Add(L"BT_AddLogFile", file ? file : L"(null)");
}
__attribute__((visibility("default"))) const wchar_t* FakeBugTrap_Calls()
{
    return Calls().c_str();
}
}
