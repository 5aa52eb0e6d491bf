// Registration of the shell extension library in a registry of the test's own.
#include <dlfcn.h>
#include <string>
#include <gtest/gtest.h>
#include "platform/com/ShellExtensions.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Registry.h"

namespace {

using ServerFn = HRESULT (*)();
using InstallFn = HRESULT (*)(BOOL, const wchar_t*);

const wchar_t* const kApproved = L"Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved";
const wchar_t* const kClass = L"CLSID\\{79CA7880-17DF-479E-8459-7716FB78CCAA}";

// Every test starts with an empty registry in its own temporary folder and a freshly opened
// library, and calls the library through its exported entry points as regsvr32 would.
class RegistrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.IsValid());
        m_previousRegistry = hvn::win::RegistryFolder();
        // The registry is moved before the library is opened, so that access made while loading
        // goes to the test's folder as well.
        hvn::win::SetRegistryFolder(m_temp.Path());
        m_library = ::dlopen(CORVAN_SHELL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_library, nullptr) << ::dlerror();
        m_register = reinterpret_cast<ServerFn>(::dlsym(m_library, "DllRegisterServer"));
        m_unregister = reinterpret_cast<ServerFn>(::dlsym(m_library, "DllUnregisterServer"));
        m_install = reinterpret_cast<InstallFn>(::dlsym(m_library, "DllInstall"));
        ASSERT_TRUE(m_register && m_unregister && m_install);
    }
    // Runs even when SetUp stopped at a failed ASSERT, so the library may still be null here.
    void TearDown() override
    {
        // The denial is not tied to the fixture object: without this reset it would carry over
        // into the next test of the process.
        hvn::win::SetRegistryWriteDenied(HKEY_LOCAL_MACHINE, false);
        if (m_library)
            ::dlclose(m_library);
        hvn::win::SetRegistryFolder(m_previousRegistry);
    }
    // The shell's Approved list exists on every machine; registration only opens it.
    void MakeApprovedKey()
    {
        HKEY key = nullptr;
        // A failed ASSERT leaves this helper only; the calling test goes on and fails at its own
        // checks.
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kApproved, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    static bool Has(HKEY root, const std::wstring& key)
    {
        HKEY k = nullptr;
        if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
            return false;
        RegCloseKey(k);
        return true;
    }
    // A null name reads the key's default value.
    static std::wstring Text(HKEY root, const std::wstring& key, const wchar_t* name = nullptr)
    {
        // The marker stays when nothing can be read, which tells a missing value from an empty
        // one.
        std::wstring text = L"<none>";
        hvn::win::ReadRegistryString(root, key.c_str(), name, text);
        return text;
    }

    testsupport::TempFolder m_temp{"corvan-shellreg-"};
    std::string m_previousRegistry;
    void* m_library = nullptr;
    ServerFn m_register = nullptr;
    ServerFn m_unregister = nullptr;
    InstallFn m_install = nullptr;
};

// Registers, compares every value with its expected text, then unregisters and checks both what is
// gone and what has to stay.
TEST_F(RegistrationTest, RegistersTheClassItsHandlersAndTheApprovedEntryAndUnregistersAllButThat)
{
    MakeApprovedKey();
    ASSERT_EQ(m_register(), S_OK);
    const std::wstring router = L"{79CA7880-17DF-479E-8459-7716FB78CCAA}";
    const std::wstring appId = L"{0A4E3780-C261-446C-BF0A-8D18E66F5965}";
    EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, kApproved, L"HvnShellExtensionRouter"), router);
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, kClass), L"HvnShellExtensionRouter Class");
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, kClass, L"AppID"), appId);
    // The library is expected under its resolved path, so a symbolic link in the configured one
    // must be followed here too. With a null buffer realpath allocates the result, hence the free.
    char* real = ::realpath(CORVAN_SHELL_LIBRARY, nullptr);
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, std::wstring(kClass) + L"\\InprocServer32"), hvn::win::Utf8ToWide(real));
    ::free(real);
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, std::wstring(kClass) + L"\\InprocServer32", L"ThreadingModel"), L"Apartment");
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, L"AppID\\" + appId), L"CorvanShell");
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, L"AppID\\CorvanShell.DLL", L"AppID"), appId);
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, L"CorvanRP.Document\\ShellEx\\ContextMenuHandlers\\HvnShellExtensionRouter"),
              router);
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, L".corvan\\shellex\\{BB2E617C-0920-11d1-9A0B-00C04FC2D6C1}"), router);
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, L".corvan\\shellex\\{00021500-0000-0000-C000-000000000046}"), router);
    // The class id is the name of the key itself here, not a value in it, so there is only its
    // existence to check.
    EXPECT_TRUE(Has(HKEY_CLASSES_ROOT, L".corvan\\shellex\\PropertySheetHandlers\\" + router));
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, L"TypeLib\\{6B0F4263-BF8E-4DA1-87F7-9B690D3E6CCC}\\1.0"),
              L"CorvanShell 1.0 Type Library");

    ASSERT_EQ(m_unregister(), S_OK);
    EXPECT_FALSE(Has(HKEY_CLASSES_ROOT, kClass));
    EXPECT_FALSE(Has(HKEY_CLASSES_ROOT, L"AppID\\" + appId));
    EXPECT_FALSE(Has(HKEY_CLASSES_ROOT, L".corvan\\shellex\\{BB2E617C-0920-11d1-9A0B-00C04FC2D6C1}"));
    EXPECT_FALSE(Has(HKEY_CLASSES_ROOT, L"TypeLib\\{6B0F4263-BF8E-4DA1-87F7-9B690D3E6CCC}"));
    // Other programs keep their entries below these parents, so unregistering may take out its own
    // subkeys but not the parents.
    for (const wchar_t* parent : {L"CLSID", L"AppID", L"CorvanRP.Document\\ShellEx\\ContextMenuHandlers",
                                  L".corvan\\shellex\\PropertySheetHandlers"})
        EXPECT_TRUE(Has(HKEY_CLASSES_ROOT, parent)) << hvn::win::WideToUtf8(parent);
    EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, kApproved, L"HvnShellExtensionRouter"), router) << "left in place";
}

// Two separate reasons for the same answer: first the rights are there but the Approved key is
// missing, then the key is there but the machine's part of the registry refuses writes.
TEST_F(RegistrationTest, WithoutRightsOnTheMachineOrItsApprovedListNothingIsWritten)
{
    EXPECT_EQ(m_register(), E_ACCESSDENIED) << "no Approved key: it is never created";
    EXPECT_FALSE(Has(HKEY_LOCAL_MACHINE, kApproved));
    MakeApprovedKey();
    hvn::win::SetRegistryWriteDenied(HKEY_LOCAL_MACHINE, true);
    EXPECT_EQ(m_register(), E_ACCESSDENIED);
    // The class is looked up as well as the Approved value, because a registration that stopped
    // halfway would leave it behind.
    EXPECT_FALSE(Has(HKEY_CLASSES_ROOT, kClass));
    EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, kApproved, L"HvnShellExtensionRouter"), L"<none>");
}

TEST_F(RegistrationTest, PerUserInstallWritesTheUsersClasses)
{
    // The denial holds for the whole test, so S_OK shows that a per-user install does not depend
    // on writing to HKEY_LOCAL_MACHINE.
    hvn::win::SetRegistryWriteDenied(HKEY_LOCAL_MACHINE, true);
    ASSERT_EQ(m_install(TRUE, L"user"), S_OK);
    const std::wstring mine = std::wstring(L"Software\\Classes\\") + kClass;
    EXPECT_EQ(Text(HKEY_CURRENT_USER, mine + L"\\InprocServer32", L"ThreadingModel"), L"Apartment");
    EXPECT_EQ(Text(HKEY_CURRENT_USER, L"Software\\Classes\\.corvan\\shellex\\{00021500-0000-0000-C000-000000000046}"),
              L"{79CA7880-17DF-479E-8459-7716FB78CCAA}");
    // Only the user scope is taken, in either case: "user" installs and "USER" uninstalls, while
    // another word is refused as an invalid argument.
    EXPECT_EQ(m_install(TRUE, L"SYSTEM"), E_INVALIDARG);
    ASSERT_EQ(m_install(FALSE, L"USER"), S_OK);
    EXPECT_FALSE(Has(HKEY_CURRENT_USER, mine));
    // As with the machine-wide keys, the shared CLSID parent survives.
    EXPECT_TRUE(Has(HKEY_CURRENT_USER, L"Software\\Classes\\CLSID"));
}

} // namespace
