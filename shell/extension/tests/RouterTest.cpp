// The shell extension library as the shell meets it: loaded by name, the router made by its
// class object, each shell call turned into one on the project plug-in.
#include <dlfcn.h>
#include <cstring>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "platform/com/ComServer.h"
#include "platform/com/ShellExtensions.h"
#include "platform/com/ShellLink.h"
#include "platform/win/controls/Menu.h"
#include "shellext/tests/ProjectFixtures.h"

namespace {

using shelltest::ProjectSpec;
using shelltest::Wide;

// The binary form of the class id that the registration test expects as text; the two have to stay
// the same.
const CLSID kRouterClass = {0x79CA7880, 0x17DF, 0x479E, {0x84, 0x59, 0x77, 0x16, 0xFB, 0x78, 0xCC, 0xAA}};
// The router's own interface. The first test also passes it as a class id, as a well-formed id
// that names no class.
const IID kRouterInterface = {0x8312F736, 0x6A35, 0x4979, {0xB0, 0xE7, 0xEC, 0xF7, 0xF2, 0x7B, 0x1D, 0xF4}};

using GetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);
using CanUnloadFn = HRESULT (*)();

// The library is opened once for the whole suite and stays open. Its count of living objects is
// therefore shared by the tests: an object leaked in one makes the S_OK from DllCanUnloadNow fail
// in a later one.
class RouterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_library = ::dlopen(CORVAN_SHELL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(s_library, nullptr) << ::dlerror();
    }
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.IsValid());
        // Checked again for each test, because dlsym on a null handle would not fail cleanly but
        // search the symbols of the whole process.
        ASSERT_NE(s_library, nullptr);
        m_getClassObject = reinterpret_cast<GetClassObjectFn>(::dlsym(s_library, "DllGetClassObject"));
        m_canUnload = reinterpret_cast<CanUnloadFn>(::dlsym(s_library, "DllCanUnloadNow"));
        ASSERT_NE(m_getClassObject, nullptr);
        ASSERT_NE(m_canUnload, nullptr);
    }
    // Makes a router through the class object, as COM does, and returns null on failure. The
    // caller owns the one reference. The result comes back as void*, so Interface must be the type
    // that iid stands for; a wrong pair compiles and then calls through the wrong table.
    template <class Interface>
    Interface* Create(REFIID iid)
    {
        IClassFactory* factory = nullptr;
        EXPECT_EQ(m_getClassObject(kRouterClass, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
        if (!factory)
            return nullptr;
        void* object = nullptr;
        EXPECT_EQ(factory->CreateInstance(nullptr, iid, &object), S_OK);
        // The object does not need its factory any more and keeps the library loaded by itself.
        factory->Release();
        return static_cast<Interface*>(object);
    }
    // The path is returned even if writing failed; the failure is recorded and the test goes on.
    std::string Project(const std::string& name, const ProjectSpec& spec)
    {
        EXPECT_TRUE(shelltest::WriteProject(m_temp.Path(), name, spec));
        return m_temp.Path() + "/" + name;
    }

    static inline void* s_library = nullptr;
    testsupport::TempFolder m_temp{"corvan-router-"};
    GetClassObjectFn m_getClassObject = nullptr;
    CanUnloadFn m_canUnload = nullptr;
};

TEST_F(RouterTest, ClassObjectRefusesAggregationAndOtherClasses)
{
    void* object = nullptr;
    EXPECT_EQ(m_getClassObject(kRouterInterface, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
    IClassFactory* factory = nullptr;
    ASSERT_EQ(m_getClassObject(kRouterClass, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    // The factory serves as just some non-null outer object: a class that cannot be aggregated has
    // to refuse it whatever it is.
    EXPECT_EQ(factory->CreateInstance(reinterpret_cast<IUnknown*>(factory), IID_IUnknown, &object),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);
    factory->Release();
}

TEST_F(RouterTest, AnswersIUnknownAndItsSevenInterfacesOnlyAndHoldsTheLibraryWhileAlive)
{
    EXPECT_EQ(m_canUnload(), S_OK);
    IUnknown* router = Create<IUnknown>(IID_IUnknown);
    ASSERT_NE(router, nullptr);
    EXPECT_EQ(m_canUnload(), S_FALSE);
    const IID answered[] = {IID_IUnknown,    kRouterInterface, IID_IShellExtInit,       IID_IContextMenu,
                            IID_IPersistFile, IID_IQueryInfo,  IID_IShellPropSheetExt, IID_IExtractImage};
    for (const IID& iid : answered) {
        void* object = nullptr;
        EXPECT_EQ(router->QueryInterface(iid, &object), S_OK) << std::hex << iid.Data1;
        ASSERT_NE(object, nullptr);
        // Each COM interface begins with the methods of IUnknown, so an answer of whichever type
        // can be released through it.
        static_cast<IUnknown*>(object)->Release();
    }
    for (const IID& iid : {IID_IClassFactory, IID_IDataObject, IID_IMoniker}) {
        // Starts as a non-null value to show that a refused query clears the pointer instead of
        // leaving it alone.
        void* object = reinterpret_cast<void*>(1);
        EXPECT_EQ(router->QueryInterface(iid, &object), E_NOINTERFACE) << std::hex << iid.Data1;
        EXPECT_EQ(object, nullptr);
    }
    // Reaching zero here also proves that each successful query above added exactly one reference.
    EXPECT_EQ(router->Release(), 0u);
    EXPECT_EQ(m_canUnload(), S_OK);
}

TEST_F(RouterTest, ThumbnailAndTipAfterLoad)
{
    ProjectSpec spec;
    spec.entries = {{L"A", L"1"}, {L"B", L"2"}};
    const std::wstring path = Wide(Project("p.corvan", spec));
    IPersistFile* file = Create<IPersistFile>(IID_IPersistFile);
    ASSERT_NE(file, nullptr);
    // The thumbnail and the tip are asked from interfaces of the same object, so what Load reads
    // through one is seen by the others.
    IExtractImage* extract = nullptr;
    IQueryInfo* info = nullptr;
    ASSERT_EQ(file->QueryInterface(IID_IExtractImage, reinterpret_cast<void**>(&extract)), S_OK);
    ASSERT_EQ(file->QueryInterface(IID_IQueryInfo, reinterpret_cast<void**>(&info)), S_OK);
    EXPECT_EQ(file->Load(path.c_str(), STGM_READ), S_OK);

    // Neither side nor the proportions match the 64 by 32 picture, so the sizes checked below can
    // only come from this request.
    const SIZE size{48, 40};
    DWORD flags = IEIFLAG_ASYNC;
    // With the asynchronous flag the answer is E_PENDING, without it S_OK. The flags are set anew
    // before the second call because the parameter goes both ways.
    EXPECT_EQ(extract->GetLocation(nullptr, 0, nullptr, &size, 32, &flags), E_PENDING);
    flags = 0;
    EXPECT_EQ(extract->GetLocation(nullptr, 0, nullptr, &size, 32, &flags), S_OK);
    HBITMAP bitmap = nullptr;
    ASSERT_EQ(extract->Extract(&bitmap), S_OK);
    BITMAP b{};
    ASSERT_NE(GetObjectW(bitmap, sizeof b, &b), 0);
    EXPECT_EQ(b.bmWidth, 48);
    EXPECT_EQ(b.bmHeight, 40);
    DeleteObject(bitmap);

    wchar_t* tip = nullptr;
    ASSERT_EQ(info->GetInfoTip(0, &tip), S_OK);
    ASSERT_NE(tip, nullptr);
    // One line for each entry, name and value parted by a colon and a space, with no line break
    // after the last.
    EXPECT_EQ(std::wstring(tip), L"A: 1\nB: 2");
    // The caller owns the tip and has to give it back to the shell's allocator; delete or free
    // would be the wrong heap.
    IMalloc* allocator = nullptr;
    ASSERT_EQ(SHGetMalloc(&allocator), S_OK);
    allocator->Free(tip);
    allocator->Release();
    DWORD infoFlags = 0;
    EXPECT_EQ(info->GetInfoFlags(&infoFlags), E_NOTIMPL);

    // A file without picture: no bitmap, and the out parameter says so.
    ProjectSpec bare;
    bare.picture = false;
    const std::wstring barePath = Wide(Project("bare.corvan", bare));
    // Loading again on the same router must replace picture and entries; leftovers of the first
    // project would show in the two checks that follow.
    EXPECT_EQ(file->Load(barePath.c_str(), STGM_READ), S_OK);
    bitmap = reinterpret_cast<HBITMAP>(1);
    EXPECT_EQ(extract->Extract(&bitmap), E_INVALIDARG);
    EXPECT_EQ(bitmap, nullptr);
    // Success with an empty string, not a null pointer, so this tip has to be freed like the
    // first.
    ASSERT_EQ(info->GetInfoTip(0, &tip), S_OK);
    EXPECT_EQ(std::wstring(tip), L"") << "no information: an empty tip";
    ASSERT_EQ(SHGetMalloc(&allocator), S_OK);
    allocator->Free(tip);
    allocator->Release();

    EXPECT_EQ(file->Save(nullptr, FALSE), E_NOTIMPL);
    // Three references are held: the one from Create and one from each of the two queries.
    info->Release();
    extract->Release();
    file->Release();
}

TEST_F(RouterTest, SelectionMenuCommandsAndHelpTexts)
{
    const std::string project = Project("p.corvan", ProjectSpec{});
    IShellExtInit* init = Create<IShellExtInit>(IID_IShellExtInit);
    ASSERT_NE(init, nullptr);
    IContextMenu* menu = nullptr;
    ASSERT_EQ(init->QueryInterface(IID_IContextMenu, reinterpret_cast<void**>(&menu)), S_OK);

    // Folders are dropped from the selection. A selection with nothing but folders still succeeds,
    // while one without any path, or no data object at all, is refused.
    IDataObject* folders = hvn::com::CreateDropFilesDataObject({Wide(m_temp.Path())});
    EXPECT_EQ(init->Initialize(nullptr, folders, nullptr), S_OK) << "folders only: an empty list";
    folders->Release();
    IDataObject* none = hvn::com::CreateDropFilesDataObject({});
    EXPECT_EQ(init->Initialize(nullptr, none, nullptr), E_INVALIDARG);
    none->Release();
    EXPECT_EQ(init->Initialize(nullptr, nullptr, nullptr), E_INVALIDARG);
    // The last Initialize decides what the menu works on: here the project remains and the folder
    // beside it is left out.
    IDataObject* files = hvn::com::CreateDropFilesDataObject({Wide(project), Wide(m_temp.Path())});
    EXPECT_EQ(init->Initialize(nullptr, files, nullptr), S_OK);
    files->Release();

    HMENU popup = CreatePopupMenu();
    // An entry that is already there makes the insert position matter: the router is asked to
    // insert at 1, behind it.
    InsertMenuW(popup, 0, MF_BYPOSITION | MF_STRING, 1, L"Open");
    // Asked for the default entry only, the router adds nothing, so the count stays 1.
    EXPECT_EQ(menu->QueryContextMenu(popup, 0, 100, 200, CMF_DEFAULTONLY), 0);
    EXPECT_EQ(GetMenuItemCount(popup), 1);
    // The ids offered run from 100 to 99, an empty range.
    EXPECT_EQ(menu->QueryContextMenu(popup, 1, 100, 99, CMF_NORMAL), 0) << "no ids left";
    // The result is the number of ids used. The single entry takes the first one offered, 100, and
    // stands at offset 0 for the calls below.
    EXPECT_EQ(menu->QueryContextMenu(popup, 1, 100, 200, CMF_NORMAL), 1);
    ASSERT_EQ(GetMenuItemCount(popup), 2);
    wchar_t text[32] = {};
    GetMenuStringW(popup, 1, text, 32, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(text), L"Test");
    EXPECT_EQ(GetMenuItemID(popup, 1), 100u);
    DestroyMenu(popup);

    CMINVOKECOMMANDINFO invoke{};
    invoke.cbSize = sizeof invoke;
    invoke.lpVerb = "open";
    EXPECT_EQ(menu->InvokeCommand(&invoke), E_INVALIDARG) << "a verb string";
    // A verb whose high part is zero is no string but an offset from the first id. There is one
    // entry, so 0, the null pointer further down, runs it and 1 is out of range.
    invoke.lpVerb = reinterpret_cast<const char*>(uintptr_t(1));
    EXPECT_EQ(menu->InvokeCommand(&invoke), E_INVALIDARG) << "past the last entry";
    invoke.lpVerb = nullptr;
    EXPECT_EQ(menu->InvokeCommand(&invoke), S_OK);

    struct Case {
        UINT type;
        UINT size;
        HRESULT result;
        std::string ansi;
        std::wstring wide;
    };
    // The size counts characters with the terminator: 8 leaves room for the seven letters of
    // "Execute" and 5 for "Exec", and a cut text still succeeds. A size of 0 cannot hold even the
    // terminator. The verb is refused in its ANSI form, while the wide form answers with the help
    // text.
    const Case cases[] = {
        {GCS_VERBA, 64, E_INVALIDARG, "", L""},
        {GCS_VALIDATEA, 64, E_INVALIDARG, "", L""},
        {GCS_HELPTEXTA, 64, S_OK, "Execute command Test", L""},
        {GCS_HELPTEXTA, 8, S_OK, "Execute", L""},
        {GCS_VERBW, 64, S_OK, "", L"Execute command Test"},
        {GCS_HELPTEXTW, 5, S_OK, "", L"Exec"},
        {GCS_HELPTEXTA, 0, E_INVALIDARG, "", L""},
    };
    for (const Case& c : cases) {
        // One buffer serves both kinds: 64 wide characters are room enough for 64 narrow ones too.
        wchar_t buffer[64] = {};
        EXPECT_EQ(menu->GetCommandString(0, c.type, nullptr, reinterpret_cast<char*>(buffer), c.size), c.result)
            << c.type << " " << c.size;
        if (c.result != S_OK)
            continue;
        // This bit is set in the wide variants and tells how the buffer has to be read.
        if (c.type & GCS_UNICODE)
            EXPECT_EQ(std::wstring(buffer), c.wide) << c.type;
        else
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer)), c.ansi) << c.type << " " << c.size;
    }
    char small[16] = {};
    EXPECT_EQ(menu->GetCommandString(1, GCS_HELPTEXTA, nullptr, small, 16), E_INVALIDARG) << "past the last entry";

    IShellPropSheetExt* sheet = nullptr;
    ASSERT_EQ(menu->QueryInterface(IID_IShellPropSheetExt, reinterpret_cast<void**>(&sheet)), S_OK);
    // The callback would take any page, so the refusal comes from the router and not from the
    // sheet.
    EXPECT_EQ(sheet->AddPages([](HPROPSHEETPAGE, LPARAM) -> BOOL { return TRUE; }, 0), E_INVALIDARG)
        << "projects have no property page";
    EXPECT_EQ(sheet->ReplacePage(0, nullptr, 0), E_NOTIMPL);
    sheet->Release();
    menu->Release();
    init->Release();
}

} // namespace
