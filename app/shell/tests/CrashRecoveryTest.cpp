// The work of a run that was killed comes back at the next start: a child process works,
// its recovery point is written, it dies by SIGKILL, and the program is started again with
// the same folders. The question is put once; Recover brings the parts back with the same
// meshes and placements, Discard leaves an empty scene and removes only that run's files,
// and a headless start without an answer leaves everything where it was.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/CorvanDoc.h"
#include "document/project/ProjectFile.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/OperationRescale.h"
#include "model/operations/parts/OperationTranslateParts.h"
#include "model/operations/parts/PartCollection.h"
#include "model/operations/undo/UndoRecoveryManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Registry.h"
#include "platform/win/window/Prompter.h"
#include "shell/CorvanApp.h"
#include "ui/fix/FixCommands.h"

namespace {

namespace fs = std::filesystem;
using hvn::win::Prompter;

const char* kDefinition = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ProductDefinition><ProductLine>Corvan"
                          "</ProductLine><Product>Corvan</Product><Title>Corvan %v</Title><Language>English</Language>"
                          "<BuildVersion><Major>2</Major><Minor>1</Minor><Fixed>0</Fixed><Build>7</Build></BuildVersion>"
                          "<DistrVersion><Major>2</Major><Minor>1</Minor><Fixed>0</Fixed></DistrVersion>"
                          "</ProductDefinition>\n";

// Closed tetrahedra as binary STL, each 10 mm along the axes from its corner.
void WriteTetrahedra(const std::string& path, const std::vector<std::array<float, 3>>& corners)
{
    std::ofstream f(path, std::ios::binary);
    const std::string header(80, '\0');
    f.write(header.data(), 80);
    const uint32_t count = uint32_t(4 * corners.size());
    f.write(reinterpret_cast<const char*>(&count), 4); // little-endian hosts only run this
    const float p[4][3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 10}};
    const int faces[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    for (const auto& c : corners)
        for (const auto& face : faces) {
            const float normal[3] = {0, 0, 0};
            f.write(reinterpret_cast<const char*>(normal), 12);
            for (int v : face) {
                const float q[3] = {p[v][0] + c[0], p[v][1] + c[1], p[v][2] + c[2]};
                f.write(reinterpret_cast<const char*>(q), 12);
            }
            f.write("\0\0", 2);
        }
}

std::vector<CorvanCore::Part*> ActiveParts()
{
    std::vector<CorvanCore::Part*> parts;
    if (CorvanCore::Application* model = CorvanCore::Application::Instance())
        CorvanCore::CollectPartsOfDataSet(parts, model->GetDatabase()->GetActiveDataSet());
    return parts;
}

// The scene as text: per part (by name) its placement, its point array in the mesh's order
// and its triangles as indices into that array, surface by surface.
std::string Scene()
{
    std::map<std::wstring, std::string> byName;
    for (CorvanCore::Part* part : ActiveParts()) {
        std::ostringstream out;
        out.precision(17);
        const MMTransformMatrix& t = part->GetTransformation();
        out << "transform";
        for (double v : t.matrix)
            out << ' ' << v;
        MStlBase* mesh = part->GetStl();
        std::map<const MStlPoint*, size_t> index;
        out << "\npoints";
        if (mesh)
            for (MStlPoint* p = mesh->GetPointContainer().GetHead(); p; p = p->Next()) {
                index.emplace(p, index.size());
                out << ' ' << p->x << ',' << p->y << ',' << p->z;
            }
        out << "\ntriangles";
        if (mesh)
            mesh->ForEachTriangle([&](MStlTriangle* tri) {
                for (MStlPoint* corner : tri->points)
                    out << ' ' << (index.count(corner) ? long(index[corner]) : -1L);
                out << ';';
            });
        byName[part->GetName()] += out.str() + "\n";
    }
    std::string text;
    for (const auto& [name, state] : byName)
        text += "part " + hvn::win::WideToUtf8(name) + "\n" + state;
    return text;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

size_t RecoveryQuestions()
{
    size_t n = 0;
    for (const hvn::win::Prompt& p : Prompter::Log())
        if (p.kind == L"Dialog" && p.caption == L"Auto-Recovery")
            ++n;
    return n;
}

struct CrashRecovery : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(temp.IsValid());
        for (const char* d : {"/program", "/config", "/registry", "/home", "/tmp"})
            fs::create_directories(temp.Path() + d);
        Save("CORVAN_CONFIG_DIR", temp.Path() + "/config");
        Save("CORVAN_SHELL_ROOT", temp.Path() + "/home");
        Save("TMP", temp.Path() + "/tmp");
        hvn::win::SetRegistryFolder(temp.Path() + "/registry");
        std::ofstream(temp.Path() + "/program/Corvan.mpd") << kDefinition;
        WriteTetrahedra(temp.File("a.stl"), {{0, 0, 0}});
        WriteTetrahedra(temp.File("b.stl"), {{30, 0, 0}});
        // Two tetrahedra that overlap: one part, two shells that a boolean unites.
        WriteTetrahedra(temp.File("shells.stl"), {{0, 0, 0}, {4, 4, 4}});
        // A part of many triangles beside the small one.
        std::vector<std::array<float, 3>> grid;
        for (int i = 0; i < 400; ++i)
            grid.push_back({float(60 + 12 * (i % 20)), float(12 * (i / 20)), 0});
        WriteTetrahedra(temp.File("many.stl"), grid);
        Prompter::ClearScript();
        Prompter::ClearLog();
    }
    void TearDown() override
    {
        Stop();
        Prompter::ClearScript();
        hvn::win::SetRegistryFolder("");
        while (!saved.empty())
            saved.pop_back(); // the last set is given back first
    }
    void Save(const char* name, const std::string& value)
    {
        saved.push_back(std::make_unique<testsupport::ScopedEnvironment>(name, value));
    }
    std::string Folder() const { return temp.Path() + "/config/recovery/"; }
    std::wstring Wide(const std::string& name) const { return hvn::win::Utf8ToWide(temp.File(name)); }

    // A start of the program in this process, answering the recovery question with the
    // input script given (empty: nothing answers it).
    bool Start(const std::string& script, std::vector<std::wstring> arguments = {})
    {
        Stop();
        Prompter::ClearScript();
        Prompter::ClearLog();
        app = std::make_unique<CCorvanApp>();
        app->SetProgramFolder(hvn::win::Utf8ToWide(temp.Path() + "/program"));
        app->SetArguments(std::move(arguments));
        std::vector<AfxInputStep> steps;
        int bad = 0;
        if (!hvn::mfc::ParseInputScript(hvn::win::Utf8ToWide(script), steps, bad))
            return false;
        app->SetInputScript(std::move(steps));
        return app->InitInstance();
    }
    void Stop()
    {
        if (app) {
            app->ExitInstance();
            app.reset();
        }
        MSG quit;
        while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }

    // A run in a child process: it starts with the arguments, works, writes what its scene
    // is into `scene.txt`, and is killed while nothing has cleaned up. False when it did not
    // get that far.
    bool CrashAfter(std::vector<std::wstring> arguments, const std::function<bool()>& work)
    {
        const std::string sceneFile = temp.File("scene.txt");
        fs::remove(sceneFile);
        const pid_t pid = ::fork();
        if (pid == 0) {
            Prompter::ClearScript();
            auto child = std::make_unique<CCorvanApp>();
            child->SetProgramFolder(hvn::win::Utf8ToWide(temp.Path() + "/program"));
            child->SetArguments(std::move(arguments));
            if (!child->InitInstance() || !work())
                ::_exit(1);
            std::ofstream(sceneFile) << Scene();
            ::kill(::getpid(), SIGKILL);
            ::_exit(2);
        }
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid || !WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
            return false;
        killedScene = ReadAll(sceneFile);
        return !killedScene.empty();
    }
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        std::error_code ec;
        for (auto it = fs::directory_iterator(Folder(), ec); !ec && it != fs::end(it); ++it)
            if (it->path().extension() != ".lock")
                names.push_back(it->path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    testsupport::TempFolder temp{"corvan-crash-"};
    std::vector<std::unique_ptr<testsupport::ScopedEnvironment>> saved;
    std::unique_ptr<CCorvanApp> app;
    std::string killedScene;
};

bool Rescale(double factor)
{
    std::vector<CorvanCore::Part*> parts = ActiveParts();
    if (parts.empty())
        return false;
    auto op = std::make_unique<OperationRescale>();
    // The operation scales the parts of its undo scope.
    for (CorvanCore::Part* part : parts)
        op->AddToUndoScope(part);
    op->GetParameters().factorX = op->GetParameters().factorY = op->GetParameters().factorZ = factor;
    std::unique_ptr<CorvanCore::IOperation> owned(std::move(op));
    return ExecuteOperation(owned);
}

// The typed move of the part with the fewest points, the others left as they are.
bool MoveSmallest()
{
    std::vector<CorvanCore::Part*> parts = ActiveParts();
    CorvanCore::Part* smallest = nullptr;
    for (CorvanCore::Part* part : parts)
        if (part->GetStl() && (!smallest || part->GetStl()->CountPoints() < smallest->GetStl()->CountPoints()))
            smallest = part;
    if (!smallest || parts.size() < 2)
        return false;
    const int32_t offset[3] = {0, 7000, 0};
    std::unique_ptr<CorvanCore::IOperation> move = std::make_unique<CorvanCore::OperationTranslateParts>(
        std::vector<CorvanCore::Part*>{smallest}, offset, std::vector<CorvanCore::IDataItem*>{}, 40);
    return ExecuteOperation(move);
}

TEST_F(CrashRecovery, TheWorkOfAKilledRunComesBackOnceAndDiscardRemovesOnlyItsFiles)
{
    const struct Row {
        const char* name;
        std::vector<std::string> files;
        std::function<bool(CrashRecovery&)> work;
        size_t parts;
    } rows[] = {
        {"an imported part", {"a.stl"}, [](CrashRecovery&) { return true; }, 1},
        {"a project of two parts",
         {"a.stl", "b.stl"},
         [](CrashRecovery& t) {
             CorvanSAXProjectFile file;
             const std::wstring project = t.Wide("two.corvan");
             CCorvanDoc* document = CCorvanDoc::GetCurrent();
             return SaveProjectFile(file, project) && document && document->OnOpenDocument(project.c_str());
         },
         2},
        {"a part after a boolean",
         {"shells.stl"},
         [](CrashRecovery&) {
             const std::vector<CorvanCore::Part*> parts = ActiveParts();
             return parts.size() == 1 && Corvan::Fix::UnifyParts(parts, 0) == 2; // succeeded
         },
         1},
        {"a part after a scale", {"a.stl"}, [](CrashRecovery&) { return Rescale(2.5); }, 1},
        // The point after the move takes the large part's entries from the point before it.
        {"a small part moved beside a large one", {"a.stl", "many.stl"}, [](CrashRecovery&) { return MoveSmallest(); },
         2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::wstring> arguments;
        for (const std::string& f : row.files)
            arguments.push_back(Wide(f));
        const std::function<bool()> work = [&] { return row.work(*this); };
        ASSERT_TRUE(CrashAfter(arguments, work));
        const std::vector<std::string> left = Files();
        ASSERT_FALSE(left.empty());

        // Headless with nothing to answer the question: it is not put, nothing is lost.
        ASSERT_TRUE(Start("command 57665\n"));
        EXPECT_EQ(RecoveryQuestions(), 0u);
        EXPECT_TRUE(ActiveParts().empty());
        Stop();
        EXPECT_EQ(Files(), left);

        {
            // Discard: an empty scene, the killed run's files gone, those of an instance
            // that runs meanwhile (its lock held) kept.
            CorvanCore::UndoRecoveryManagerFile running(CorvanCore::CreateRecoveryClient());
            const std::string own = hvn::win::ToFsPath(std::wstring_view(running.GetRecoveryFileName().GET()));
            std::ofstream(own) << "work of a running instance";
            ASSERT_TRUE(Start("answer 2\ncommand 57665\n"));
            EXPECT_EQ(RecoveryQuestions(), 1u);
            EXPECT_TRUE(ActiveParts().empty());
            Stop();
            EXPECT_EQ(Files(), std::vector<std::string>{fs::path(own).filename().string()});
        }
        EXPECT_TRUE(Files().empty());

        // Recover: the same parts, meshes and placements.
        ASSERT_TRUE(CrashAfter(arguments, work));
        ASSERT_TRUE(Start("answer 1\ncommand 57665\n"));
        EXPECT_EQ(RecoveryQuestions(), 1u);
        EXPECT_EQ(ActiveParts().size(), row.parts);
        EXPECT_EQ(Scene(), killedScene);
        Stop();
        // Recovered and ended normally: a second start asks nothing.
        ASSERT_TRUE(Start(""));
        EXPECT_EQ(RecoveryQuestions(), 0u);
        EXPECT_TRUE(ActiveParts().empty());
        Stop();
        EXPECT_TRUE(Files().empty());
    }
}

TEST_F(CrashRecovery, AKillWhileAPointIsReplacedLeavesTheOldOrTheNewPoint)
{
    // The two scenes the killed run alternates between.
    std::string small, large;
    ASSERT_TRUE(Start("", {Wide("a.stl")}));
    small = Scene();
    ASSERT_TRUE(Rescale(3.0));
    large = Scene();
    Stop();
    ASSERT_NE(small, large);
    for (int attempt = 0; attempt < 8; ++attempt) {
        SCOPED_TRACE(attempt);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            Prompter::ClearScript();
            CCorvanApp child;
            child.SetProgramFolder(hvn::win::Utf8ToWide(temp.Path() + "/program"));
            child.SetArguments({Wide("a.stl")});
            if (!child.InitInstance())
                ::_exit(1);
            (void)!::write(ready[1], "r", 1);
            // Every scale and every undo writes a point over the previous one, until the kill.
            for (;;)
                if (!Rescale(3.0) || !GetGlobalOperationManager()->Undo())
                    ::_exit(2);
        }
        ::close(ready[1]);
        char c = 0;
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);
        // Later and later into the loop, so that the kill meets the writes at many places.
        ::usleep(useconds_t(2000 + attempt * 7919 % 40000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended by itself";

        ASSERT_TRUE(Start("answer 1\ncommand 57665\n"));
        EXPECT_EQ(RecoveryQuestions(), 1u);
        const std::string scene = Scene();
        EXPECT_TRUE(scene == small || scene == large) << scene;
        Stop();
        for (const std::string& name : Files())
            EXPECT_EQ(name.find("Damaged"), std::string::npos) << name;
        EXPECT_TRUE(Files().empty());
    }
}

TEST_F(CrashRecovery, ADamagedPointIsReportedAndKeptAside)
{
    ASSERT_TRUE(CrashAfter({Wide("a.stl")}, [] { return true; }));
    std::string recovery;
    for (const std::string& name : Files())
        if (name.rfind("CorvanRecoveryFile_", 0) == 0)
            recovery = Folder() + name;
    ASSERT_FALSE(recovery.empty());
    // Torn in the middle, as a disk that lost the end of it would give it.
    const std::string bytes = ReadAll(recovery);
    std::ofstream(recovery, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);

    ASSERT_TRUE(Start("answer 1\ncommand 57665\n"));
    EXPECT_TRUE(ActiveParts().empty());
    bool reported = false;
    for (const hvn::win::Prompt& p : Prompter::Log())
        reported = reported || p.text.find(L"could not be read") != std::wstring::npos;
    EXPECT_TRUE(reported);
    Stop();
    bool kept = false;
    for (const std::string& name : Files())
        if (name.rfind("DamagedRecoveryFile_", 0) == 0)
            kept = ReadAll(Folder() + name) == bytes.substr(0, bytes.size() / 2);
    EXPECT_TRUE(kept);
    // Not offered again.
    ASSERT_TRUE(Start(""));
    EXPECT_EQ(RecoveryQuestions(), 0u);
}

} // namespace
