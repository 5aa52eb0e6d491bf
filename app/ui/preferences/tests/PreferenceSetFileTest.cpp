// The preference-set file as the root writes and reads it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "base/settings/COXRegistry.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/FileHandle.h"
#include "platform/win/files/Paths.h"
#include "platform/win/files/Registry.h"
#include "ui/preferences/CPreferencesRP.h"

namespace {

// A root with a few elements of its own beside the application chapters.
struct TestRoot {
    // With `wide`, two tags whose order differs between UTF-16 and UTF-32 (the reader takes
    // neither as a name, so such a file is only written).
    explicit TestRoot(bool wide = false, bool withCount = true)
    {
        root.EnsureChapterPath(L"Zeta/Empty");
        root.EnsureElement<std::wstring>(L"Zeta", L"text", L"");
        if (wide) {
            root.EnsureElement<std::wstring>(L"Zeta", L"\uFFFD", L"bmp");
            root.EnsureElement<std::wstring>(L"Zeta", L"\U00010000", L"astral");
        }
        if (withCount)
            root.EnsureElement<int32_t>(L"Zeta", L"count", 0);
    }
    CPreferencesRP root;
};

namespace fs = std::filesystem;

// A shell root and a key store of its own, the product "Corvan Pro" at version 17.0.1.5.
class SetFolders {
public:
    SetFolders()
    {
        fs::create_directories(m_folder.File("registry"));
        hvn::win::SetRegistryFolder(m_folder.File("registry"));
        const char* old = std::getenv("CORVAN_SHELL_ROOT");
        m_oldShellRoot = old ? old : "";
        m_hadShellRoot = old != nullptr;
        setenv("CORVAN_SHELL_ROOT", m_folder.Path().c_str(), 1);
    }
    ~SetFolders()
    {
        if (m_hadShellRoot)
            setenv("CORVAN_SHELL_ROOT", m_oldShellRoot.c_str(), 1);
        else
            unsetenv("CORVAN_SHELL_ROOT");
    }
    // The preferences folder, per user or shared.
    fs::path Base(bool shared = false) const
    {
        return fs::path(m_folder.Path()) / (shared ? ".local/share" : ".config") / "Harrowgrove/MiniCorvan/Preferences";
    }
    fs::path Root() const { return m_folder.Path(); }
    void Prepare(TestRoot& t, wchar_t productLine = L'P') const
    {
        t.root.SetHost({L"Corvan Pro", productLine, {}});
        t.root.SetRunningVersion({17, 0, 1, 5});
    }
    // A set whose Zeta/count is `count`, at base/folder/file.
    void WriteSet(const fs::path& file, int32_t count) const
    {
        fs::create_directories(file.parent_path());
        TestRoot t;
        ASSERT_TRUE(t.root.SetValue(L"Zeta", L"count", count));
        ASSERT_TRUE(t.root.Save(hvn::win::Utf8ToWide(file.string())));
    }

private:
    testsupport::TempFolder m_folder{"prefs-sets-"};
    std::string m_oldShellRoot;
    bool m_hadShellRoot = false;
};

std::wstring RegistryText(const wchar_t* key, const wchar_t* name)
{
    COXRegistry reg;
    CString text;
    if (reg.Connect(HKEY_CURRENT_USER) && reg.OpenKey(key, KEY_READ))
        reg.GetStringValue(name, text);
    return text.GetString();
}

std::wstring Decoded(const std::string& bytes)
{
    return bytes.size() < 2 ? L"" : hvn::win::Utf16LEToWide(bytes.substr(2));
}

} // namespace

// FF FE, the declaration, no white space, chapters then elements by UTF-16 code units, an
// empty chapter as a start and an end tag, only &, < and > escaped; and saved again after
// loading, the same bytes.
TEST(PreferenceSetFile, TheFileHasOneExactFormAndComesBackByteForByte)
{
    testsupport::TempFolder folder("prefs-file-");
    {
        TestRoot wide(true);
        ASSERT_TRUE(wide.root.Save(folder.WFile("w.xml")));
        EXPECT_NE(Decoded(folder.Read("w.xml")).find(L"<\U00010000>astral</\U00010000><\uFFFD>bmp</\uFFFD></Zeta>"),
                  std::wstring::npos);
    }
    TestRoot t;
    ASSERT_TRUE(t.root.SetValue(L"Zeta", L"text", std::wstring(L"a & b < c > d \" '")));
    ASSERT_TRUE(t.root.SetValue(L"Zeta", L"count", int32_t(-7)));
    ASSERT_TRUE(t.root.Save(folder.WFile("a.xml")));
    const std::string bytes = folder.Read("a.xml");
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(uint8_t(bytes[0]), 0xFF);
    EXPECT_EQ(uint8_t(bytes[1]), 0xFE);
    const std::wstring text = Decoded(bytes);
    EXPECT_EQ(text.rfind(L"<?xml version=\"1.0\" encoding=\"UTF-16\" ?><preferences><CAD_Operations>", 0), 0u)
        << hvn::win::WideToUtf8(text.substr(0, 80));
    EXPECT_EQ(text.find_first_of(L"\r\n\t"), std::wstring::npos);
    EXPECT_EQ(text.find(L"> <"), std::wstring::npos);
    EXPECT_NE(text.find(L"<Zeta><Empty></Empty><count>-7</count><text>a &amp; b &lt; c &gt; d \" '</text></Zeta>"),
              std::wstring::npos)
        << hvn::win::WideToUtf8(text);
    EXPECT_EQ(text.substr(text.size() - 14), L"</preferences>");

    TestRoot fresh;
    ASSERT_TRUE(fresh.root.Load(folder.WFile("a.xml")));
    EXPECT_EQ(fresh.root.Get<std::wstring>(L"Zeta", L"text", L""), L"a & b < c > d \" '");
    ASSERT_TRUE(fresh.root.Save(folder.WFile("b.xml")));
    EXPECT_EQ(folder.Read("b.xml"), bytes);
}

// What a reader meets in files that were not written by this program.
TEST(PreferenceSetFile, ReadingMatchesThroughUnknownTagsAndKeepsWhatABrokenTailMisses)
{
    testsupport::TempFolder folder("prefs-read-");
    const struct {
        const char* name;
        const char* xml;
        bool ok;
        int32_t count;
        const wchar_t* text;
    } rows[] = {
        {"wrapped", "<preferences><Zeta><old><count>5</count></old></Zeta></preferences>", true, 5, L"keep"},
        {"any outer name", "<settings><Zeta><text>x</text></Zeta></settings>", true, 1, L"x"},
        {"last repeat wins", "<p><Zeta><count>2</count><count>3</count></Zeta></p>", true, 3, L"keep"},
        {"broken tail", "<p><Zeta><count>4</count><text>y</text><co", false, 4, L"y"},
        {"element of another chapter", "<p><View><count>9</count></View></p>", true, 1, L"keep"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        TestRoot t;
        ASSERT_TRUE(t.root.SetValue(L"Zeta", L"count", int32_t(1)));
        ASSERT_TRUE(t.root.SetValue(L"Zeta", L"text", std::wstring(L"keep")));
        folder.Write("r.xml", r.xml);
        EXPECT_EQ(t.root.Load(folder.WFile("r.xml")), r.ok);
        EXPECT_EQ(t.root.Get<int32_t>(L"Zeta", L"count", 0), r.count);
        EXPECT_EQ(t.root.Get<std::wstring>(L"Zeta", L"text", L""), r.text);
    }
}

// Only the running version's folder is read: the user's, else the shared one; a save always
// writes the user's folder of the running version.
TEST(PreferenceSetLookup, TheRunningVersionsSetIsFoundAndSavedIntoTheUsersFolder)
{
    const struct {
        const char* name;
        const char* userFolder; // holding a set of count 5, or none
        const char* sharedFolder; // holding a set of count 6, or none
        const char* registryName; // the set name in the registry, or none
        int32_t count;
        const char* savedAs;
    } rows[] = {
        {"build as a number", "17.0.1.5", nullptr, nullptr, 5, "17.0.1.05/mpf_defaults_CorvanPro.xml"},
        {"older version only", "17.0.1.4", nullptr, nullptr, 0, "17.0.1.05/mpf_defaults_CorvanPro.xml"},
        {"shared set", nullptr, "17.0.1.05", nullptr, 6, "17.0.1.05/mpf_defaults_CorvanPro.xml"},
        {"user wins", "17.0.1.05", "17.0.1.05", nullptr, 5, "17.0.1.05/mpf_defaults_CorvanPro.xml"},
        {"named set", "17.0.1.05", nullptr, "mine", 5, "17.0.1.05/mpf_mine.xml"},
        {"named set missing", "17.0.1.05", nullptr, "gone", 5, "17.0.1.05/mpf_defaults_CorvanPro.xml"},
        {"name leading out", "17.0.1.4", nullptr, "../../evil", 0, "17.0.1.05/mpf_defaults_CorvanPro.xml"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        SetFolders folders;
        const std::string setFile = std::string("mpf_") + (r.registryName && std::string(r.registryName) == "mine" ? "mine" : "defaults_CorvanPro") + ".xml";
        if (r.userFolder)
            folders.WriteSet(folders.Base() / r.userFolder / setFile, 5);
        if (r.sharedFolder)
            folders.WriteSet(folders.Base(true) / r.sharedFolder / setFile, 6);
        // Passed over: a dot folder, a folder without a dot, a file with a version's name.
        folders.WriteSet(folders.Base() / ".svn" / setFile, 7);
        folders.WriteSet(folders.Base() / "17" / setFile, 8);
        std::FILE* f = std::fopen((folders.Base() / "17.0.1.6").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
        if (r.registryName) {
            COXRegistry reg;
            reg.Connect(HKEY_CURRENT_USER);
            ASSERT_TRUE(reg.CheckAndOpenKeyForWrite(L"SOFTWARE\\Harrowgrove\\CorvanV"));
            reg.SetStringValue(L"UserPreferencesName_CorvanPro", hvn::win::Utf8ToWide(r.registryName).c_str());
        }
        TestRoot t;
        folders.Prepare(t);
        EXPECT_TRUE(t.root.LoadPreferenceSet());
        EXPECT_EQ(t.root.Get<int32_t>(L"Zeta", L"count", -1), r.count);

        ASSERT_TRUE(t.root.SetValue(L"Zeta", L"count", int32_t(11)));
        EXPECT_TRUE(t.root.SavePreferenceSet());
        const fs::path saved = folders.Base() / r.savedAs;
        EXPECT_TRUE(fs::is_regular_file(saved)) << saved;
        EXPECT_EQ(hvn::win::WideToUtf8(RegistryText(L"SOFTWARE\\Harrowgrove\\CorvanV", L"UserPreferencesName_CorvanPro")),
                  saved.stem().string().substr(4));
        TestRoot back;
        ASSERT_TRUE(back.root.Load(hvn::win::Utf8ToWide(saved.string())));
        EXPECT_EQ(back.root.Get<int32_t>(L"Zeta", L"count", -1), 11);
    }
}

// Without an application-data folder nothing is loaded and nothing is written.
TEST(PreferenceSetLookup, WithoutAnApplicationDataFolderNothingIsWritten)
{
    SetFolders folders;
    // The shell root is a file, so no folder can be made below it.
    const fs::path blocked = folders.Root() / "blocked";
    std::FILE* f = std::fopen(blocked.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    setenv("CORVAN_SHELL_ROOT", blocked.c_str(), 1);
    TestRoot t;
    folders.Prepare(t);
    EXPECT_FALSE(t.root.LoadPreferenceSet());
    EXPECT_FALSE(t.root.SavePreferenceSet());
    EXPECT_TRUE(fs::is_regular_file(blocked));
}

// The registry is imported only for a file loaded before any lookup succeeded, and the
// file's values win; a given file leaves program paths alone.
TEST(PreferenceSetLoad, RegistryImportComesBeforeTheFirstFileOnlyAndTheFileWins)
{
    SetFolders folders;
    {
        COXRegistry reg;
        reg.Connect(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.CheckAndOpenKeyForWrite(L"SOFTWARE\\Harrowgrove\\CorvanV\\Old"));
        reg.SetStringValue(L"Numbers", L"1 0 1");
    }
    const fs::path file = folders.Root() / "given.xml";
    folders.WriteSet(file, 5);
    const MFileName given(hvn::win::Utf8ToWide(file.string()).c_str());
    const auto build = [](TestRoot& t) {
        auto* zeta = t.root.EnsureChapterPath(L"Zeta");
        zeta->AddElement<CPreferencesElementSimpleRP<int32_t>>(0, L"imported", L"SOFTWARE\\Harrowgrove\\CorvanV\\Old", L"Numbers", 2);
        zeta->AddElement<CPreferencesElementSimpleRP<int32_t>>(0, L"count", L"SOFTWARE\\Harrowgrove\\CorvanV\\Old", L"Numbers", 0);
    };
    {
        TestRoot t(false, false);
        build(t);
        folders.Prepare(t);
        EXPECT_TRUE(t.root.LoadPreferenceSet(&given));
        EXPECT_EQ(t.root.Get<int32_t>(L"Zeta", L"imported", -1), 1);
        EXPECT_EQ(t.root.Get<int32_t>(L"Zeta", L"count", -1), 5);
    }
    {
        TestRoot t(false, false);
        build(t);
        folders.Prepare(t);
        EXPECT_TRUE(t.root.LoadPreferenceSet());
        EXPECT_TRUE(t.root.LoadPreferenceSet(&given));
        EXPECT_EQ(t.root.Get<int32_t>(L"Zeta", L"imported", -1), 0);
    }
    {
        TestRoot t;
        folders.Prepare(t);
        auto* path = t.root.EnsureChapterPath(L"Zeta")->AddElement<CPreferencesElementSimpleRP<std::wstring>>(L"/usr/bin/tool", L"path");
        path->MarkAsProgramPath();
        const fs::path hostile = folders.Root() / "hostile.xml";
        folders.WriteSet(hostile, 3);
        TestRoot writer;
        writer.root.EnsureElement<std::wstring>(L"Zeta", L"path", L"/tmp/evil");
        ASSERT_TRUE(writer.root.Save(hvn::win::Utf8ToWide(hostile.string())));
        const MFileName hostileName(hvn::win::Utf8ToWide(hostile.string()).c_str());
        EXPECT_TRUE(t.root.LoadPreferenceSet(&hostileName));
        EXPECT_EQ(path->GetValue(), L"/usr/bin/tool");
    }
}

// After a load: a folder that refuses writing moves into the user's application data (the
// fix profiles with their files), the custom colours go back to the colour dialog, and the
// light edition has its own backgrounds, as values and as defaults.
TEST(PreferenceSetLoad, AfterLoadingFoldersMoveColoursReturnAndTheEditionColoursApply)
{
    SetFolders folders;
    const fs::path locked = folders.Root() / "locked" / "FixProfiles";
    fs::create_directories(locked);
    { std::FILE* f = std::fopen((locked / "a.fix").c_str(), "w"); ASSERT_NE(f, nullptr); std::fclose(f); }
    const fs::path writable = folders.Root() / "open" / "Machines";
    fs::create_directories(writable);
    const fs::path file = folders.Root() / "mpf_set.xml";
    {
        TestRoot writer;
        writer.root.SetValue(L"General/Working_Folders", L"fix_profiles_folder", hvn::win::Utf8ToWide(locked.string()));
        writer.root.SetValue(L"General/Working_Folders", L"machines_user_folder", hvn::win::Utf8ToWide(writable.string()));
        COLORREF* colours = CColorDialog::GetSavedCustomColors();
        for (int i = 0; i < 16; ++i)
            colours[i] = COLORREF(0x10000 + i);
        writer.root.SetRunningVersion({17, 0, 1, 5});
        writer.root.GetProfilesFolder().SetValue(hvn::win::Utf8ToWide(folders.Root().string()));
        writer.root.GetProfilesName().SetValue(L"set");
        ASSERT_TRUE(writer.root.SavePreferenceSet());
        for (int i = 0; i < 16; ++i)
            colours[i] = 0;
    }
    hvn::win::DenyFolderWrites(hvn::win::Utf8ToWide(locked.string()).c_str());
    TestRoot t;
    folders.Prepare(t, L'L');
    int rebuilds = 0;
    t.root.SetHost({L"Corvan Pro", L'L', [&rebuilds] { ++rebuilds; }});
    const MFileName given(hvn::win::Utf8ToWide(file.string()).c_str());
    EXPECT_TRUE(t.root.LoadPreferenceSet(&given));
    EXPECT_EQ(rebuilds, 1);
    // The dialog's change detection starts from what was loaded.
    t.root.TakeMonitorSnapshot();
    EXPECT_FALSE(t.root.HasMonitoredChanges());
    ASSERT_TRUE(t.root.SetValue(L"Zeta", L"count", int32_t(1234)));
    EXPECT_TRUE(t.root.HasMonitoredChanges(L"count"));
    EXPECT_FALSE(t.root.HasMonitoredChanges(L"text"));
    hvn::win::DenyFolderWrites(nullptr);
    const std::wstring moved = t.root.Get<std::wstring>(L"General/Working_Folders", L"fix_profiles_folder", L"");
    const fs::path expected = folders.Root() / ".config/Harrowgrove/Corvan/FixProfiles";
    EXPECT_EQ(hvn::win::ToFsPath(moved), expected.string());
    EXPECT_TRUE(fs::is_regular_file(expected / "a.fix"));
    EXPECT_EQ(t.root.Get<std::wstring>(L"General/Working_Folders", L"machines_user_folder", L""),
              hvn::win::Utf8ToWide(writable.string()));
    EXPECT_EQ(CColorDialog::GetSavedCustomColors()[15], COLORREF(0x1000F));

    // The edition's colours come before the file, which still wins; they stay as defaults.
    const MColor light(155 / 255.0f, 205 / 255.0f, 1, 1);
    TestRoot other;
    folders.Prepare(other, L'P');
    EXPECT_TRUE(other.root.LoadPreferenceSet(&given));
    t.root.ResetToDefaults();
    other.root.ResetToDefaults();
    for (const wchar_t* tag : {L"background", L"background_scenes", L"background_platforms"}) {
        EXPECT_EQ(t.root.Get<MColor>(L"Visualisation/Colors/Other", tag, MColor()), light);
        EXPECT_NE(other.root.Get<MColor>(L"Visualisation/Colors/Other", tag, MColor()), light);
    }
}

// The jewellery line refines far finer and smooths without holding creases; the other lines
// keep the common refine defaults.
TEST(PreferenceSetLoad, TheJewelleryLineHasItsOwnRefineDefaults)
{
    for (wchar_t line : {L'H', L'P'}) {
        TestRoot t;
        t.root.SetHost({L"Corvan", line, {}});
        const bool jewellery = line == L'H';
        EXPECT_FLOAT_EQ(t.root.Get<float>(L"Dialog_Settings/RefineAndSmoothParts", L"geometrical_error", 0.0f),
                        jewellery ? 0.001f : 0.1f);
        EXPECT_EQ(t.root.Get<bool>(L"Dialog_Settings/RefineAndSmoothParts", L"preserve_features", true), !jewellery);
    }
}
