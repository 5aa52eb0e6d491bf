// External command files: reading with a factory, writing and reading back, refused
// elements, and handing a file to another program through the launcher.
#include <sys/stat.h>

#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/tests/TempFolder.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/CodePage.h"
#include "platform/win/modules/Module.h"
#include "platform/win/files/Paths.h"
#include "platform/win/system/Process.h"
#include "platform/win/window/Prompter.h"
#include "shell/external/MExternalCommandFile.h"

namespace {

// Knows every command of the file format, "LoadProjects" only when asked to.
struct AllCommands : IExternalCommandFactory {
    bool projects = true;
    IExternalCommand* Create(const std::wstring& name) override
    {
        if (name == L"OrdrixSetup")
            return new MExternalCommandOrdrixSetup;
        if (name == L"LoadParts")
            return new MExternalCommandLoadParts;
        if (name == L"LoadProjects" && projects)
            return new MExternalCommandLoadProjects;
        if (name == L"ToolingLoadFile")
            return new MExternalCommandToolingLoadFile;
        if (name == L"ToolingMoldSetup")
            return new MExternalCommandToolingMoldSetup;
        return nullptr;
    }
};

struct CommandFile : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(temp.IsValid());
        path = temp.File("commands.xml");
        hvn::win::Prompter::ClearLog();
        // The problems are told in the language library's words.
        AfxSetResourceHandle(LoadLibraryW(L"Corvan_English.dll"));
    }
    void TearDown() override { AfxSetResourceHandle(nullptr); }
    bool ReadText(const std::string& body)
    {
        std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ExternalCommands>" << body
                            << "</ExternalCommands>\n";
        file.Reset();
        return file.Read(hvn::win::Utf8ToWide(path), &factory);
    }
    template <class T>
    T* Command(size_t index)
    {
        auto it = file.GetCommands().begin();
        std::advance(it, index);
        return dynamic_cast<T*>(it->get());
    }
    testsupport::TempFolder temp{"corvan-cmd-"};
    std::string path;
    AllCommands factory;
    MExternalCommandFile file;
};

TEST_F(CommandFile, EveryCommandSurvivesARoundTrip)
{
    auto* ordrix = new MExternalCommandOrdrixSetup;
    ordrix->m_partsOrPlatform = false;
    ordrix->m_login = L"user";
    ordrix->m_password = L"p<a>ss \"word\"";
    ordrix->m_elementIds = {7, -3, 2147483647};
    auto* parts = new MExternalCommandLoadParts;
    parts->m_filenames = {L"/data/a.stl", L"C:\\parts\\b part.stl", L"/data/\u00e9.stl"};
    auto* projects = new MExternalCommandLoadProjects;
    projects->m_filenames = {L"one.mxp", L"two.mxp"};
    projects->m_projectClass = L"Tooling";
    auto* loadFile = new MExternalCommandToolingLoadFile;
    loadFile->m_toolingFilename = L"t.mte";
    loadFile->m_projectFilename = L"p.corvan";
    loadFile->m_callerPath = L"/usr/bin/true";
    auto* mold = new MExternalCommandToolingMoldSetup;
    mold->m_projectFilename = L"mold.corvan";
    mold->m_labelPart = L"Label";
    mold->m_topSurfaceSetIndex = 4;
    mold->m_generatePart = true;
    mold->m_generateUpperCavity = false;
    mold->m_filterDistance = 0.25f;
    mold->m_filterAngle = 3.5f;
    mold->m_moldLimits.moldType = 2;
    mold->m_moldLimits.x1 = 10;
    mold->m_moldLimits.z2 = 4000000000u;
    mold->m_moldLimits.numberOfEdges = 6;
    mold->m_moldLimits.tolerance = 250;
    mold->m_callerPath = L"/opt/caller";

    MExternalCommandFile out;
    out.SetCaller(L"Ordrix");
    for (IExternalCommand* c : std::initializer_list<IExternalCommand*>{ordrix, parts, projects, loadFile, mold})
        out.AddCommand(c);
    ASSERT_TRUE(out.Write(hvn::win::Utf8ToWide(path)));

    ASSERT_TRUE(file.Read(hvn::win::Utf8ToWide(path), &factory));
    EXPECT_EQ(file.GetCaller(), L"Ordrix");
    ASSERT_EQ(file.GetCommands().size(), 5u);
    auto* o = Command<MExternalCommandOrdrixSetup>(0);
    ASSERT_TRUE(o);
    EXPECT_FALSE(o->m_partsOrPlatform);
    EXPECT_EQ(o->m_login, L"user");
    EXPECT_EQ(o->m_password, L"p<a>ss \"word\"");
    EXPECT_EQ(o->m_elementIds, (std::vector<int32_t>{7, -3, 2147483647}));
    auto* p = Command<MExternalCommandLoadParts>(1);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->m_filenames, parts->m_filenames);
    auto* pr = Command<MExternalCommandLoadProjects>(2);
    ASSERT_TRUE(pr);
    EXPECT_EQ(pr->m_filenames, projects->m_filenames);
    EXPECT_EQ(pr->m_projectClass, L"Tooling");
    auto* lf = Command<MExternalCommandToolingLoadFile>(3);
    ASSERT_TRUE(lf);
    EXPECT_EQ(lf->m_toolingFilename, L"t.mte");
    EXPECT_EQ(lf->m_projectFilename, L"p.corvan");
    EXPECT_EQ(lf->m_callerPath, L"/usr/bin/true");
    auto* m = Command<MExternalCommandToolingMoldSetup>(4);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->m_projectFilename, L"mold.corvan");
    EXPECT_EQ(m->m_labelPart, L"Label");
    EXPECT_EQ(m->m_topSurfaceSetIndex, 4);
    EXPECT_TRUE(m->m_generatePart);
    EXPECT_TRUE(m->m_generateLowerCavity);
    EXPECT_FALSE(m->m_generateUpperCavity);
    EXPECT_FLOAT_EQ(m->m_filterDistance, 0.25f);
    EXPECT_FLOAT_EQ(m->m_filterAngle, 3.5f);
    EXPECT_EQ(m->m_moldLimits.moldType, 2);
    EXPECT_EQ(m->m_moldLimits.x1, 10u);
    EXPECT_EQ(m->m_moldLimits.z2, 4000000000u);
    EXPECT_EQ(m->m_moldLimits.numberOfEdges, 6u);
    EXPECT_EQ(m->m_moldLimits.tolerance, 250u);
    EXPECT_EQ(m->m_callerPath, L"/opt/caller");

    // Well-formed for an outside reader.
    if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);
    }
    // The written text keeps the element names other programs read, misspelling included,
    // and the file names in their order.
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("<PartsOrPlatfrom>"), std::string::npos);
    const size_t one = text.find("one.mxp"), two = text.find("two.mxp"), cls = text.find("<ProjectClass>");
    EXPECT_TRUE(one < two && two < cls);
}

TEST_F(CommandFile, MissingElementsKeepTheResetValues)
{
    ASSERT_TRUE(ReadText("<Caller>X</Caller><Commands><Command><ToolingMoldSetup><Input><ProjectFilename>a"
                         "</ProjectFilename></Input></ToolingMoldSetup></Command><Command><OrdrixSetup/></Command>"
                         "</Commands>"));
    ASSERT_EQ(file.GetCommands().size(), 2u);
    auto* m = Command<MExternalCommandToolingMoldSetup>(0);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->m_projectFilename, L"a");
    EXPECT_EQ(m->m_topSurfaceSetIndex, -1);
    EXPECT_TRUE(m->m_generateLowerCavity && m->m_generateUpperCavity);
    EXPECT_FALSE(m->m_generatePart || m->m_generateUndercuts || m->m_automaticSplit);
    EXPECT_FLOAT_EQ(m->m_filterDistance, 0.01f);
    EXPECT_FLOAT_EQ(m->m_filterAngle, 1.0f);
    // A tenth of a millimetre at 10000 internal units per millimetre.
    EXPECT_EQ(m->m_moldLimits.tolerance, 1000u);
    auto* o = Command<MExternalCommandOrdrixSetup>(1);
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->m_partsOrPlatform);
    EXPECT_TRUE(o->m_login.empty() && o->m_password.empty() && o->m_elementIds.empty());
}

TEST_F(CommandFile, ReadsWhatItAcceptsAndTellsWhyItRefusesTheRest)
{
    struct Case {
        const char* body;
        size_t commands;
        // Empty: the file is read; else a part of the one message that refuses it.
        const wchar_t* problem;
    };
    const Case cases[] = {
        {"<Caller>X</Caller><Commands/>", 0, L""},
        {"<Caller>X</Caller><Commands><Command><LoadParts><Filenames><Filename>a</Filename><Filename>b</Filename>"
         "<Filename>c</Filename></Filenames></LoadParts></Command></Commands>",
         1, L""},
        {"<Commands><Command><OrdrixSetup/></Command></Commands>", 1, L""},
        {"<Caller>X</Caller><Command><LoadParts/></Command>", 0, L"a <Command> stands outside <Commands>"},
        {"<Commands><Command><Frobnicate/></Command></Commands>", 0, L"<Frobnicate> is no command Corvan knows"},
        {"<Commands><Frobnicate/></Commands>", 0, L"<Frobnicate> does not belong in <Commands>"},
        {"<Commands><Command><LoadParts><Filenames><Filename>a</Filename></Filenames><Bogus/></LoadParts>"
         "</Command></Commands>",
         1, L"<Bogus> does not belong in <LoadParts>"},
        {"<Commands><Command><OrdrixSetup><ElementIds><ElementId>x</ElementId></ElementIds></OrdrixSetup>"
         "</Command></Commands>",
         1, L"the value of <ElementId> in <OrdrixSetup> is not valid"},
        {"<Commands><Command><LoadParts><Filenames><Filename>a</Filename></Filenames></LoadParts><OrdrixSetup/>"
         "</Command></Commands>",
         1, L"a <Command> holds more than one command"},
        // A command without what it needs, the first command kept when a later one fails.
        {"<Commands><Command><LoadParts/></Command></Commands>", 1, L"<LoadParts> lacks <Filename>"},
        {"<Commands><Command><LoadParts><Filenames><Filename></Filename></Filenames></LoadParts></Command>"
         "</Commands>",
         1, L"<LoadParts> lacks <Filename>"},
        {"<Commands><Command><ToolingLoadFile><CallerPath>/bin/sh</CallerPath></ToolingLoadFile></Command>"
         "</Commands>",
         1, L"<ToolingLoadFile> lacks <ToolingFilename>"},
        {"<Commands><Command><OrdrixSetup/></Command><Command><Nope/></Command></Commands>", 1,
         L"<Nope> is no command Corvan knows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        hvn::win::Prompter::ClearLog();
        const bool read = ReadText(c.body);
        EXPECT_EQ(read, *c.problem == 0);
        EXPECT_EQ(file.GetCommands().size(), c.commands);
        const auto log = hvn::win::Prompter::Log();
        if (*c.problem == 0) {
            EXPECT_TRUE(log.empty());
            EXPECT_TRUE(file.GetProblem().empty());
            continue;
        }
        EXPECT_EQ(file.GetProblem(), c.problem);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].text.find(c.problem), std::wstring::npos) << hvn::win::WideToUtf8(log[0].text);
        EXPECT_NE(log[0].text.find(L" (" + hvn::win::Utf8ToWide(path) + L")"), std::wstring::npos);
    }
    factory.projects = false;
    EXPECT_FALSE(ReadText("<Commands><Command><LoadProjects/></Command></Commands>"));
    EXPECT_EQ(file.GetProblem(), L"<LoadProjects> is no command Corvan knows");
}

TEST_F(CommandFile, TheRootAndWellFormednessAreCheckedWithLineAndColumn)
{
    struct Case {
        std::string text;
        const wchar_t* problem;
    };
    const Case cases[] = {
        {"<?xml version=\"1.0\"?>\n<Foo><Commands/></Foo>\n", L"its root element is <Foo>, not <ExternalCommands>"},
        // The library's own root is what a program writes that names no root of its own.
        {"<?xml version=\"1.0\"?>\n<hvn:ProjectFile xmlns:hvn=\"urn:harrowgrove\"><Commands/></hvn:ProjectFile>\n",
         L""},
        {"<ExternalCommands><Caller>", L"it is not well-formed XML at line 1, column 27"},
        {"<?xml version=\"1.0\"?>\n<ExternalCommands>\n  <Commands><Command></Commandz></Commands>\n"
         "</ExternalCommands>\n",
         L"it is not well-formed XML at line 3, column 24: mismatched tag"},
        {"", L"it is not well-formed XML at line 1, column 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::ofstream(path, std::ios::trunc) << c.text;
        hvn::win::Prompter::ClearLog();
        file.Reset();
        EXPECT_EQ(file.Read(hvn::win::Utf8ToWide(path), &factory), *c.problem == 0);
        EXPECT_EQ(file.GetProblem().substr(0, std::wcslen(c.problem)), c.problem)
            << hvn::win::WideToUtf8(file.GetProblem());
        EXPECT_EQ(hvn::win::Prompter::Log().size(), *c.problem == 0 ? 0u : 1u);
    }
    // A folder or a pipe is refused at once, never waited on.
    const std::string pipe = temp.File("pipe.xml");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& other : {pipe, temp.Path()}) {
        EXPECT_FALSE(file.Read(hvn::win::Utf8ToWide(other), &factory));
        EXPECT_EQ(file.GetProblem(), L"it is not a file (a folder, a pipe or a device)");
    }
    EXPECT_FALSE(file.Read(hvn::win::Utf8ToWide(temp.File("missing.xml")), &factory));
    EXPECT_EQ(file.GetProblem(), L"it does not exist");
}

// Records what would start.
struct RecordingLauncher : hvn::win::ILauncher {
    struct Done : hvn::win::IProcess {
        DWORD Id() const override { return 42; }
        bool Ended(DWORD& code) override
        {
            code = 0;
            return true;
        }
        bool Wait(DWORD) override { return true; }
        bool Terminate(UINT) override { return true; }
    };
    bool Launch(const hvn::win::LaunchRequest& request, std::shared_ptr<hvn::win::IProcess>& process, DWORD&) override
    {
        requests.push_back(request);
        process = std::make_shared<Done>();
        return true;
    }
    std::vector<hvn::win::LaunchRequest> requests;
};

TEST_F(CommandFile, HandOverPassesAnArgumentVectorAndAPrivateFile)
{
    // The handed-over file goes below the case's own folder, which goes also when the case fails.
    const testsupport::ScopedEnvironment temporary("TMP", temp.Path());
    RecordingLauncher launcher;
    hvn::win::SetLauncherForTesting(&launcher);
    MExternalCommandFile out;
    out.SetCaller(L"Corvan \"x\"; rm -rf ~");
    auto* projects = new MExternalCommandLoadProjects;
    projects->m_filenames = {L"t.mxp"};
    projects->m_projectClass = L"Tooling";
    out.AddCommand(projects);

    // Only an absolute path of an existing executable.
    EXPECT_FALSE(HandOverCommandFile(L"true", L"-command", out, false));
    EXPECT_FALSE(HandOverCommandFile(L"/no/such/program", L"-command", out, false));
    EXPECT_FALSE(HandOverCommandFile(hvn::win::Utf8ToWide(path), L"-command", out, false));
    EXPECT_TRUE(launcher.requests.empty());

    ASSERT_TRUE(HandOverCommandFile(L"/bin/sh", L"-command", out, true));
    hvn::win::SetLauncherForTesting(nullptr);
    ASSERT_EQ(launcher.requests.size(), 1u);
    const auto& args = launcher.requests[0].arguments;
    ASSERT_EQ(args.size(), 5u);
    EXPECT_EQ(launcher.requests[0].program, "/bin/sh");
    EXPECT_EQ(args[1], "-command");
    EXPECT_EQ(args[3], "-caller");
    EXPECT_EQ(args[4], "Corvan \"x\"; rm -rf ~");
    struct stat st {};
    ASSERT_EQ(::stat(args[2].c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    MExternalCommandFile back;
    EXPECT_TRUE(back.Read(hvn::win::Utf8ToWide(args[2]), &factory));
    EXPECT_EQ(back.GetCaller(), out.GetCaller());
    ::unlink(args[2].c_str());
}

} // namespace
