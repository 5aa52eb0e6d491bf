/*
 * Checks the parameter text for the external IGES and VDA-FS converters, the launching of those
 * programs, and the preferences that choose the built-in CAD route instead.
 * MakeConverterParameters turns paths and settings into text, RunSurfaceConverter passes that text
 * to the program in a file, and ConvertIgesOrVda adds settings of its own and rules about the
 * target file. No converter really runs: the fixture installs a launcher that records requests,
 * and points registry and install path at a temporary folder. Launcher and stored settings are
 * shared by the program, so they are put back afterwards.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>

#include "DocumentTestSupport.h"
#include "document/DocumentPreferences.h"
#include "document/import/IgesVdaConversion.h"
#include "document/parts/SurfaceConverter.h"
#include "model/scene/tests/SaxTestSupport.h"
#include "platform/tests/FinishedProcess.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/files/Paths.h"
#include "platform/win/system/Process.h"
#include "platform/win/files/Registry.h"
#include "ui/preferences/CPreferencesRP.h"

namespace {

// An absent file reads as an empty string, the same as an empty one.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The text expected for Busy(), byte for byte. The source is field 1 and the STL file field 2, the
// reverse of the call's arguments. Fields 24 to 27 take tolerance1, tolerance4, tolerance3 and
// tolerance2 in that order: 0.125, 0.5, 1.0, 2.25.
const char* const IGES_FIXTURE =
    "<T  11\n<F  14\n<C\n<N\n<D 16#0000\n<P 1\n<E\n"
    "<I 11   xxxxxxxxxxxxxxxx xxxxxxxxxxxxxxxx\n"
    "<I 27   0000000000000000 0000000000100001\n"
    "<I  0   xxxxxxxxxxxxxxxx xxxxxxxxxxxxxxxx\n"
    "<O 2#0000001010001001\n"
    "[ 1]C:\\in\\PART~1.IGS\n"
    "[ 2]C:\\in\\part.stl\n"
    "[ 3]Y\n[ 5]\n[ 6]\n[ 7]*\n[ 8]*\n"
    "[ 9]2\n"
    "[10]1\n[11]\n[12]N\n[13]*\n[14]*\n[15]*\n[16]1.0\n[17]N\n[18]*\n[19]*\n[20]*\n"
    "[22]5\n"
    "[23]Y\n"
    "[24]0.125000\n[25]0.500000\n[26]1.000000\n[27]2.250000\n"
    "[28]N\n[30]\n[31]\n";

const char* const VDA_CLEAR_FIXTURE =
    "<T  11\n<F  14\n<C\n<N\n<D 16#0000\n<P 1\n<E\n"
    "<O 2#0000000000000001\n"
    "[ 1]/in/a.vda\n"
    "[ 2]/in/a.stl\n"
    "[ 3]Y\n[ 5]\n[ 6]\n[ 7]*\n[ 8]*\n"
    "[ 9]0\n"
    "[10]1\n[11]\n[12]N\n[13]*\n[14]*\n[15]*\n[16]1.0\n[17]N\n[18]*\n[19]*\n[20]*\n"
    "[22]3\n"
    "[23]N\n"
    "[24]0.000000\n[25]0.000000\n[26]0.000000\n[27]0.000000\n"
    "[28]N\n[30]\n[31]\n";

// Each tolerance has its own value, so fields written in the wrong order fail the comparison.
ConverterSettings Busy()
{
    ConverterSettings s;
    s.tolerance1 = 0.125f;
    s.tolerance2 = 2.25f;
    s.tolerance3 = 1.0f;
    s.tolerance4 = 0.5f;
    s.switch1 = true;
    s.switch2 = true;
    s.switch3 = false;
    s.switch4 = true;
    s.switch5 = true;
    s.choice1 = 2;
    s.choice2 = 5;
    return s;
}

ConverterSettings Clear()
{
    ConverterSettings s;
    s.tolerance1 = s.tolerance2 = s.tolerance3 = s.tolerance4 = 0;
    return s;
}

TEST(SurfaceConverter, ParameterFilesAreByteExact)
{
    EXPECT_EQ(IGES_FIXTURE, MakeConverterParameters(L"C:\\in\\part.stl", Busy(), L"C:\\in\\PART~1.IGS", SurfaceFileIges));
    EXPECT_EQ(VDA_CLEAR_FIXTURE, MakeConverterParameters(L"/in/a.stl", Clear(), L"/in/a.vda", SurfaceFileVda));
    EXPECT_EQ("", MakeConverterParameters(L"/in/a.stl", Clear(), L"/in/a.vda", 3));
    // A file name cannot smuggle in a field of its own.
    EXPECT_EQ("", MakeConverterParameters(L"/in/a.stl", Clear(), L"/in/a\n[ 2]/etc/x.vda", SurfaceFileVda));
    EXPECT_EQ("", MakeConverterParameters(L"/in/a\r.stl", Clear(), L"/in/a.vda", SurfaceFileVda));
    EXPECT_EQ(L"C:\\in\\part.stl", ConverterStlPath(L"C:\\in\\part.igs"));
    // Just the last extension is replaced; the dot in model.v1 stays.
    EXPECT_EQ(L"/in/model.v1.stl", ConverterStlPath(L"/in/model.v1.vda"));
}

TEST(SurfaceConverter, SettingsGoThroughThePreferences)
{
    AddDocumentPreferences(*CPreferencesRP::GetInstance());
    const ConverterSettings stored = Busy();
    StoreConverterSettings(stored);
    ConverterSettings loaded;
    LoadConverterSettings(loaded);
    EXPECT_TRUE(loaded.loaded);
    // The settings are compared through the text they produce, so the check covers the values that
    // reach a converter.
    EXPECT_EQ(MakeConverterParameters(L"o", stored, L"i", SurfaceFileIges),
              MakeConverterParameters(L"o", loaded, L"i", SurfaceFileIges));
    // The preferences are a shared instance, so the defaults go back for later tests.
    StoreConverterSettings(ConverterSettings());
}

// Records what would start, with the parameter file as it was at that moment.
class RecordingLauncher : public hvn::win::ILauncher {
public:
    bool Launch(const hvn::win::LaunchRequest& request, std::shared_ptr<hvn::win::IProcess>& process,
                DWORD& error) override
    {
        requests.push_back(request);
        // The second argument is @ followed by the path. The file has to be read here, because
        // RunSurfaceConverter removes it before returning.
        if (request.arguments.size() == 2 && request.arguments[1].size() > 1)
            parameters = ReadAll(hvn::win::ToFsPath(std::string_view(request.arguments[1]).substr(1)));
        // Plays the converter's part by leaving an STL file at the chosen place.
        if (!writes.empty())
            std::ofstream(writes) << "solid s\nendsolid s\n";
        if (!starts) {
            error = 2;
            return false;
        }
        process = std::make_shared<testsupport::FinishedProcess>();
        return true;
    }
    bool starts = true;
    // The file the converter writes when it runs, none when empty.
    std::string writes;
    std::vector<hvn::win::LaunchRequest> requests;
    std::string parameters;
};

class SurfaceConverterRun : public ::testing::Test {
protected:
    SurfaceConverterRun()
    {
        previous = hvn::win::SetLauncherForTesting(&launcher);
        // A registry of its own: the other shards of this program run at the same time and
        // take the same key away when they end.
        hvn::win::SetRegistryFolder(folder.Path() + "/registry");
        for (const char* program : {"IGTOSTL.EXE", "VDTOSTL.EXE"}) {
            std::ofstream(folder.File(program)) << "converter";
            ::chmod(folder.File(program).c_str(), 0755);
        }
        HKEY key = nullptr;
        RegCreateKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Harrowgrove\\CorvanV\\Import", 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr);
        const std::string f = folder.Path();
        const std::wstring value(f.begin(), f.end());
        // InstallPath names the temporary folder, which is why the tests expect the programs at
        // folder.File().
        RegSetValueExW(key, L"InstallPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       DWORD((value.size() + 1) * 2));
        RegCloseKey(key);
    }
    ~SurfaceConverterRun() override
    {
        hvn::win::SetLauncherForTesting(previous);
        // Deleted while the private registry folder is still set; after the next line the same
        // call would no longer reach the key made here.
        RegDeleteTreeW(HKEY_CURRENT_USER, L"SOFTWARE\\Harrowgrove\\CorvanV\\Import");
        hvn::win::SetRegistryFolder("");
    }

    RecordingLauncher launcher;
    hvn::win::ILauncher* previous = nullptr;
    // Members are destroyed after the destructor body has run, so the registry kept in this folder
    // is still there for the clean-up.
    testsupport::TempFolder folder;
};

TEST_F(SurfaceConverterRun, ConverterOfTheKindRunsOnAParameterFileThatIsGoneAfterwards)
{
    // The kind, not the extension, picks the program: the .igs path with the VDA-FS kind starts
    // VDTOSTL.EXE. In the third case the launch fails.
    const struct {
        int32_t kind;
        bool starts;
        const char* program;
    } cases[] = {{SurfaceFileIges, true, "IGTOSTL.EXE"}, {SurfaceFileVda, true, "VDTOSTL.EXE"},
                 {SurfaceFileIges, false, "IGTOSTL.EXE"}};
    for (const auto& c : cases) {
        launcher.requests.clear();
        launcher.starts = c.starts;
        EXPECT_EQ(c.starts, RunSurfaceConverter(L"/in/a.stl", Busy(), L"/in/a file.igs", c.kind));
        ASSERT_EQ(1u, launcher.requests.size());
        const hvn::win::LaunchRequest& r = launcher.requests[0];
        EXPECT_EQ(folder.File(c.program), r.program);
        ASSERT_EQ(2u, r.arguments.size()) << "the path with a blank stays one argument";
        ASSERT_EQ('@', r.arguments[1][0]);
        EXPECT_EQ(MakeConverterParameters(L"/in/a.stl", Busy(), L"/in/a file.igs", c.kind), launcher.parameters);
        // The parameter file is removed also when the launch failed.
        EXPECT_FALSE(std::ifstream(hvn::win::ToFsPath(std::string_view(r.arguments[1]).substr(1))).good());
    }
    launcher.requests.clear();
    EXPECT_FALSE(RunSurfaceConverter(L"/in/a.stl", Busy(), L"/in/a.igs", 0));
    EXPECT_TRUE(launcher.requests.empty());
}

// The batch import's own route: the STL file beside the IGES or VDA-FS file, made with fine
// tolerances, never over a file already there.
TEST_F(SurfaceConverterRun, IgesAndVdaFilesBecomeTheStlFileBesideThemWhenThereIsNoneYet)
{
    // The settings ConvertIgesOrVda is expected to use on its own; its caller passes just the
    // path.
    ConverterSettings fine;
    fine.tolerance1 = fine.tolerance2 = fine.tolerance3 = 0.01f;
    fine.tolerance4 = 0.005f;
    fine.switch1 = fine.switch2 = fine.switch3 = fine.switch4 = true;
    std::ofstream(folder.File("taken.stl")) << "mine";
    // The source files are never created; success is judged by the STL file. taken.vda starts
    // nothing because taken.stl exists, and silent.iges starts a program that writes nothing, so
    // it counts as failed although the launch succeeded.
    const struct {
        const char* source;
        bool writes;
        const char* program; // null: nothing starts
        bool converted;
    } cases[] = {
        {"a.igs", true, "IGTOSTL.EXE", true},
        {"b.VDA", true, "VDTOSTL.EXE", true},
        {"taken.vda", true, nullptr, false},
        {"silent.iges", false, "IGTOSTL.EXE", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        launcher.requests.clear();
        const std::string source = folder.File(c.source);
        const std::string stl = source.substr(0, source.rfind('.')) + ".stl";
        launcher.writes = c.writes ? stl : std::string();
        std::wstring result;
        const std::wstring path(source.begin(), source.end());
        EXPECT_EQ(ConvertIgesOrVda(path, result), c.converted);
        ASSERT_EQ(launcher.requests.size(), c.program ? 1u : 0u);
        if (c.program) {
            EXPECT_EQ(launcher.requests[0].program, folder.File(c.program));
            const std::wstring out(stl.begin(), stl.end());
            EXPECT_EQ(launcher.parameters,
                      MakeConverterParameters(out, fine, path, std::string(c.program) == "IGTOSTL.EXE" ? 1 : 2));
        }
        // On failure the result stays empty, even for taken.vda, where an STL file of that name
        // exists.
        EXPECT_EQ(result, c.converted ? std::wstring(stl.begin(), stl.end()) : std::wstring());
    }
    EXPECT_EQ(ReadAll(folder.File("taken.stl")), "mine");
    launcher.requests.clear();
    std::wstring result;
    EXPECT_FALSE(ConvertIgesOrVda(L"\\\\server\\share\\e.igs", result)) << "a network path";
    // A path of 305 characters is refused, again without a launch.
    EXPECT_FALSE(ConvertIgesOrVda(L"/" + std::wstring(300, L'a') + L".igs", result));
    EXPECT_TRUE(launcher.requests.empty());
}

TEST(BuiltInCadRoute, ThePreferencesChooseTheKindsAndTheirFilterEntries)
{
    CWinApp app(L"BuiltInCadRoute");
    doctest_support::EnglishResources english;
    saxtest::MapPreferences preferences;
    EXPECT_FALSE(IsBuiltInCadRoute(L"/a/b.igs")) << "the converter's route unless chosen";
    EXPECT_EQ(BuiltInCadFilterEntries(L"STL|*.stl||"), L"");
    // There is one switch per kind: this one sends IGES files to the built-in route, in either
    // letter case, and leaves .vda with the converter.
    preferences.values[L"Import/Import_IGES|converter"] = int32_t(1);
    EXPECT_TRUE(IsBuiltInCadRoute(L"/a/b.IGES"));
    EXPECT_TRUE(IsBuiltInCadRoute(L"/a/b.igs"));
    EXPECT_FALSE(IsBuiltInCadRoute(L"/a/b.vda"));
    EXPECT_FALSE(IsBuiltInCadRoute(L"/a/b.step"));
    EXPECT_EQ(BuiltInCadFilterEntries(L"STL|*.stl||"), L"IGES (*.igs)|*.igs|");
    // An entry is offered just for a kind that the existing filter lacks, so the list does not
    // show IGES twice.
    EXPECT_EQ(BuiltInCadFilterEntries(L"IGES files|*.igs;*.iges||"), L"") << "the converter's entry has it";
    preferences.values[L"Import/Import_VDA|converter"] = int32_t(1);
    // The entries follow one another in one string, without the closing double bar of the filter
    // passed in.
    EXPECT_EQ(BuiltInCadFilterEntries(L"STL|*.stl||"), L"IGES (*.igs)|*.igs|VDA-FS (*.vda)|*.vda|");
}

} // namespace
