#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <initializer_list>
#include <map>
#include <set>
#include <string>

#include "ScratchFolder.h"
#include "base/settings/CComRegistrar.h"
#include "base/settings/MRegKey.h"
#include "platform/win/modules/Module.h"
#include "platform/win/files/Registry.h"

namespace {

// Every key path below the root, "A\B\C".
void ListKeys(HKEY root, const std::wstring& path, std::set<std::wstring>& out)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD chars = 256;
        if (RegEnumKeyExW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        const std::wstring child = path.empty() ? name : path + L"\\" + name;
        out.insert(child);
        ListKeys(root, child, out);
    }
    RegCloseKey(key);
}

std::wstring Default(const std::wstring& path, const wchar_t* value = nullptr)
{
    MRegKey root(HKEY_CLASSES_ROOT, 0);
    MRegKey key(path.c_str(), root);
    std::wstring text;
    key.GetRegStr(value, text);
    return text;
}

std::map<std::string, ino_t> Inodes(const std::string& folder)
{
    std::map<std::string, ino_t> out;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        struct stat st {};
        if (::stat(entry.path().c_str(), &st) == 0)
            out[entry.path().filename().string()] = st.st_ino;
    }
    return out;
}

class CComRegistrarTest : public ::testing::Test {
protected:
    void SetUp() override { hvn::win::SetRegistryFolder(m_dir.Path()); }
    std::set<std::wstring> Keys()
    {
        std::set<std::wstring> keys;
        ListKeys(HKEY_CLASSES_ROOT, L"", keys);
        return keys;
    }
    static std::wstring Executable()
    {
        wchar_t buffer[MAX_PATH + 1] = {};
        const DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
        return std::wstring(buffer, n);
    }
    ScratchFolder m_dir;
};

const CComRegistrar::ParamInit kFull[] = {
    {CComRegistrar::RP_CLSID, L"11111111-2222-3333-4444-555555555555"},
    {CComRegistrar::RP_SERVERPATH, L"C:\\Hvn\\server.exe"},
    {CComRegistrar::RP_SERVERKIND, L"LSO"},
    {CComRegistrar::RP_PROGID, L"Hvn.Server.1"},
    {CComRegistrar::RP_DESCRIPTION, L"Hvn Server"},
    {CComRegistrar::RP_IID, L"{AAAAAAAA-2222-3333-4444-555555555555}"},
    {CComRegistrar::RP_INTERFACENAME, L"IHvnServer"},
    {CComRegistrar::RP_LIBID, L"{BBBBBBBB-2222-3333-4444-555555555555"},
    {CComRegistrar::RP_TYPELIBVERSION, L"1.0"},
    {CComRegistrar::RP_END, nullptr},
};

TEST_F(CComRegistrarTest, BraceRule)
{
    const struct {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {{L"", L""}, {L"x", L"{x}"}, {L"{x", L"{x}"}, {L"x}", L"{x}"}, {L"{x}", L"{x}"}};
    for (const auto& c : cases)
        EXPECT_EQ(CComRegistrar::Braced(c.in), c.out);
    CComRegistrar reg(kFull);
    EXPECT_EQ(reg.Get(CComRegistrar::RP_LIBID), L"{BBBBBBBB-2222-3333-4444-555555555555}");
    EXPECT_EQ(reg.Get(CComRegistrar::RP_PROGID), L"Hvn.Server.1");
    EXPECT_EQ(reg.Get(static_cast<CComRegistrar::REGPARAM>(9)), L"1.0");
}

TEST_F(CComRegistrarTest, RegisterWritesThePartsEntriesOnce)
{
    CComRegistrar reg(nullptr);
    ASSERT_EQ(reg.Register(kFull), 1);
    const std::wstring cls = L"CLSID\\{11111111-2222-3333-4444-555555555555}";
    EXPECT_EQ(Default(cls), L"Hvn Server");
    EXPECT_EQ(Default(cls + L"\\ProgID"), L"Hvn.Server.1");
    EXPECT_EQ(Default(cls + L"\\LocalServer32"), L"C:\\Hvn\\server.exe");
    EXPECT_EQ(Default(cls + L"\\InprocHandler32"), L"ole32.dll");
    EXPECT_EQ(Default(L"Hvn.Server.1\\CLSID"), L"{11111111-2222-3333-4444-555555555555}");
    const std::wstring itf = L"Interface\\{AAAAAAAA-2222-3333-4444-555555555555}";
    EXPECT_EQ(Default(itf), L"IHvnServer");
    EXPECT_EQ(Default(itf + L"\\ProxyStubClsid32"), L"{00020420-0000-0000-C000-000000000046}");
    EXPECT_EQ(Default(itf + L"\\TypeLib", L"Version"), L"1.0");
    const std::wstring lib = L"TypeLib\\{BBBBBBBB-2222-3333-4444-555555555555}\\1.0";
    EXPECT_EQ(Default(lib), L"Hvn Server");
    EXPECT_EQ(Default(lib + L"\\FLAGS"), L"0");
    EXPECT_EQ(Default(lib + L"\\0\\win32"), L"C:\\Hvn\\server.exe");

    const auto before = Inodes(m_dir.Path());
    ASSERT_EQ(reg.Register(kFull), 1);
    EXPECT_EQ(Inodes(m_dir.Path()), before); // nothing was saved again
}

TEST_F(CComRegistrarTest, StaleProgIdIsRemovedAndInprocUsesTheExecutable)
{
    CComRegistrar first(nullptr);
    first.Register(kFull);
    const CComRegistrar::ParamInit again[] = {
        {CComRegistrar::RP_CLSID, L"11111111-2222-3333-4444-555555555555"},
        {CComRegistrar::RP_SERVERKIND, L"INP"},
        {CComRegistrar::RP_END, nullptr},
    };
    CComRegistrar second(nullptr);
    ASSERT_EQ(second.Register(again), 1);
    const std::wstring cls = L"CLSID\\{11111111-2222-3333-4444-555555555555}";
    const auto keys = Keys();
    EXPECT_EQ(keys.count(cls + L"\\ProgID"), 0u);
    EXPECT_EQ(Default(cls + L"\\InprocServer32"), Executable());
    EXPECT_EQ(Default(cls), L""); // no description: the value is removed
}

TEST_F(CComRegistrarTest, UnRegisterRemovesExactlyItsKeys)
{
    const std::wstring exe = Executable();
    const std::wstring exeName = exe.substr(exe.find_last_of(L"\\/") + 1);
    const std::wstring clsid = L"{11111111-2222-3333-4444-555555555555}";
    MRegKey root(HKEY_CLASSES_ROOT, 0);
    for (const std::wstring& path : std::initializer_list<std::wstring>{L"CLSID\\" + clsid + L"\\LocalServer32", L"AppID\\" + clsid, L"AppID\\" + exeName,
                                     L"AppID\\other.exe", L"CLSID\\{other}", L"Interface\\{keep}", L"Hvn.Server.1"}) {
        MRegKey key(path.c_str(), root);
        key.SetRegStr(nullptr, L"x");
    }
    const CComRegistrar::ParamInit onlyClass[] = {
        {CComRegistrar::RP_CLSID, L"11111111-2222-3333-4444-555555555555"},
        {CComRegistrar::RP_END, nullptr},
    };
    CComRegistrar reg(nullptr);
    EXPECT_EQ(reg.UnRegister(onlyClass), 1);
    const std::set<std::wstring> expected = {L"AppID", L"AppID\\other.exe", L"CLSID", L"CLSID\\{other}",
                                             L"Interface", L"Interface\\{keep}", L"Hvn.Server.1"};
    EXPECT_EQ(Keys(), expected);
}

TEST_F(CComRegistrarTest, FailedWritesAreReported)
{
    // A key name longer than the registry allows cannot be written.
    const std::wstring longName(300, L'P');
    const CComRegistrar::ParamInit table[] = {
        {CComRegistrar::RP_CLSID, L"11111111-2222-3333-4444-555555555555"},
        {CComRegistrar::RP_PROGID, longName.c_str()},
        {CComRegistrar::RP_DESCRIPTION, L"Hvn"},
        {CComRegistrar::RP_END, nullptr},
    };
    CComRegistrar reg(nullptr);
    EXPECT_EQ(reg.Register(table), 0);
    // The writes that could be made were made.
    EXPECT_EQ(Default(L"CLSID\\{11111111-2222-3333-4444-555555555555}"), L"Hvn");
}

TEST_F(CComRegistrarTest, Categories)
{
    CComRegistrar reg(kFull);
    EXPECT_EQ(reg.RegisterImplementedCategory(L""), 1);
    EXPECT_EQ(reg.RegisterSafeForScripting(), 1);
    const auto keys = Keys();
    const std::wstring base = L"CLSID\\{11111111-2222-3333-4444-555555555555}\\Implemented Categories\\";
    EXPECT_EQ(keys.count(base + L"{7DD95801-9882-11CF-9FA9-00AA006C42C4}"), 1u);
    EXPECT_EQ(keys.count(base + L"{7DD95802-9882-11CF-9FA9-00AA006C42C4}"), 1u);
}

} // namespace
