#pragma once
// What the fix subsystem's tests share: the model with its operation manager and undo files
// in a private folder, the texts by id, a recording status bar, cube parts, and a stand-in
// for the wizard that the wizard's own subsystem supplies later.
#include <gtest/gtest.h>

#include <array>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/tests/LogCapture.h"
#include "common/MUserUnit.h"
#include "common/progress/MProgress.h"
#include "common/strings/LoadResourceText.h"
#include "document/DocumentHooks.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/repair/profile/AutomaticFix.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "platform/mfc/CWinApp.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/window/Prompter.h"
#include "ui/fix/FixRunner.h"
#include "ui/fix/FixWizardInterfaces.h"
#include "ui/fix/FixWizardRecord.h"

namespace fixtest {

// Undo files go into a folder of the test program's own.
class UndoFolderEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The folder has to exist before TMP names it, and the member keeps it until TearDown. The
        // last argument of setenv replaces a TMP inherited from the shell.
        m_folder = std::make_unique<testsupport::TempFolder>("corvan-fixui-");
        ::setenv("TMP", m_folder->Path().c_str(), 1);
    }
    void TearDown() override { m_folder.reset(); }

private:
    std::unique_ptr<testsupport::TempFolder> m_folder;
};
// googletest owns the environment after this call, so nothing here deletes it. As an inline
// variable it is registered once per program, however many test files include the header.
[[maybe_unused]] inline auto* const g_undoFolder = ::testing::AddGlobalTestEnvironment(new UndoFolderEnvironment);

// "begin <text>" and "idle" in order.
class RecordingStatus : public DocumentHooks::IStatusMessages {
public:
    void BeginStatusMessage(const std::wstring& text) override { lines.push_back(L"begin " + text); }
    void SetStatusMessage(const std::wstring& text) override { lines.push_back(L"set " + text); }
    void PostIdleStatusMessage() override { lines.push_back(L"idle"); }
    std::vector<std::wstring> lines;
};

// The wizard as the repair code sees it; the counts outlive it.
struct WizardCounts {
    int created = 0;
    int windows = 0;
    int shown = 0;
    // When set, a window creation is still counted but reports failure, and HasWindow stays false.
    bool windowFails = false;
    CorvanCore::Part* chosen = nullptr;
    int markingTask = 0;
    // What the program asked of the wizard's pages.
    std::vector<std::string> pageCalls;
};

// A wizard that answers nothing and ignores every request; tests override what they need.
struct NoOpWizard : IFixWizard {
    CorvanCore::Part* GetSelectedPart() override { return nullptr; }
    int GetState() override { return 0; }
    void SetState(int) override {}
    void SetFlag(int) override {}
    int GetRecommendedPage() override { return 0; }
    void SetRecommendedPage(int) override {}
    CDlgFixWizardPage* GetPage(int) override { return nullptr; }
    void ActivateAllPages() override {}
    void DeactivateAllPages() override {}
    void UnifySelectedPart() override {}
    void UpdateGoButton() override {}
    void GoToRecommendedPage() override {}
    void RefreshCurrentPage() override {}
};

// Holds nothing but the window flag itself. The rest goes through a reference to the counts, which
// must outlive the wizard.
class StandInWizard : public Corvan::Fix::IFixWizardWindow {
public:
    explicit StandInWizard(WizardCounts& counts) : m_counts(counts) {}
    bool HasWindow() const override { return m_window; }
    bool CreateWizardWindow(CWnd&) override
    {
        ++m_counts.windows;
        m_window = !m_counts.windowFails;
        return m_window;
    }
    void ShowWizardWindow() override { ++m_counts.shown; }
    CorvanCore::Part* GetChosenPart() const override { return m_counts.chosen; }
    // Page requests and unit changes share one list, so their order can be checked too: a refresh
    // of page 3 and then a unit change give "refresh 3", "units".
    void RefreshPage(int key) override { m_counts.pageCalls.push_back("refresh " + std::to_string(key)); }
    void ActivatePage(int key) override { m_counts.pageCalls.push_back("activate " + std::to_string(key)); }
    void BroadcastUnitChanged() override { m_counts.pageCalls.push_back("units"); }
    int GetMarkingTask() const override { return m_counts.markingTask; }

private:
    WizardCounts& m_counts;
    bool m_window = false;
};

// A closed cube with its lower corner at the origin.
inline MStlBase* Cube(int32_t edge)
{
    // Nothing here frees the mesh. The caller has to pass it on, as the tests do through AddPart.
    auto* m = new MStlBase();
    const int32_t e = edge;
    // Corners 0 to 3 go round the bottom and 4 to 7 lie above them, so corner i + 4 is corner i
    // raised by the edge.
    const int32_t v[8][3] = {{0, 0, 0}, {e, 0, 0}, {e, e, 0}, {0, e, 0}, {0, 0, e}, {e, 0, e}, {e, e, e}, {0, e, e}};
    // Two triangles a side, wound so that the normals point outwards: 0, 2, 1 on the bottom gives
    // a normal along minus z. Keep that order when changing a row.
    const int f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& t : f)
        m->AddTriangle(v[t[0]], v[t[1]], v[t[2]]);
    return m;
}

using Points = std::vector<std::array<int32_t, 3>>;

// Arrays compare by x, then y, then z, so two meshes with the same points give equal lists
// whatever order they hold them in. Doubled points stay in the list.
inline Points SortedPoints(MStlBase& mesh)
{
    Points out;
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next())
        out.push_back({p->x, p->y, p->z});
    std::sort(out.begin(), out.end());
    return out;
}

// Per triangle in mesh order: whether the marking marks it.
inline std::vector<bool> Marks(IStlMarkTriangles& marking, MStlBase& mesh)
{
    std::vector<bool> out;
    mesh.ForEachTriangle([&](MStlTriangle* t) { out.push_back(marking.IsMarked(t)); });
    return out;
}

// Counts from 0 in mesh order and gives nullptr when the mesh has n triangles or fewer.
inline MStlTriangle* NthTriangle(MStlBase& mesh, size_t n)
{
    MStlTriangle* found = nullptr;
    size_t i = 0;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        if (i++ == n)
            found = t;
    });
    return found;
}

// A repair that adds one triangle far from everything, a new one each time.
inline void AddFarTriangle(AutomaticFixTarget& target)
{
    // The triangle count moves the place on: a cube of 12 gives 5012000 and the next call, with
    // 13, gives 5013000. With legs of 100 the two cannot touch.
    const int32_t n = int32_t(target.mesh->CountTriangles()) * 1000 + 5000000;
    const int32_t a[3] = {n, 0, 0}, b[3] = {n + 100, 0, 0}, c[3] = {n, 100, 0};
    target.mesh->AddTriangle(a, b, c);
}

class FixTest : public ::testing::Test {
protected:
    FixTest()
    {
        texts.Set(2212, L"Repairing part");
        texts.Set(36045, L"There is not enough memory to repair the parts.");
        texts.Set(36474, L"Stitch distance");
        texts.Set(36475, L"Stitch iterations");
        texts.Set(672, L"mm");
        texts.Set(673, L"millimeter");
        texts.Set(674, L"in");
        texts.Set(675, L"inch");
        // Unit, prompter log and abort flag belong to the whole process, so they are reset here
        // and again in the destructor. A test that switches to inches would otherwise change the
        // next one.
        MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
        DocumentHooks::InstallStatusMessages(&status);
        hvn::win::Prompter::ClearLog();
        MProgressManager::ResetAbortFlag();
    }
    ~FixTest() override
    {
        // The wizard must go while its counts still exist, and the creator captures the fixture,
        // so both are dropped before the members are destroyed.
        Corvan::Fix::SetPartRepair({});
        Corvan::Fix::DestroyFixWizard();
        Corvan::Fix::SetFixWizardCreator({});
        SetFixProfileProductCodeProvider(nullptr);
        DocumentHooks::InstallStatusMessages(nullptr);
        MProgressManager::ResetAbortFlag();
        MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
        hvn::win::Prompter::ClearLog();
    }

    CorvanCore::Database& Db() { return *app.GetDatabase(); }
    CorvanCore::Part* AddPart(const std::wstring& name, MStlBase* mesh, bool selected)
    {
        auto* part = new CorvanCore::Part(mesh);
        part->SetName(name);
        Db().MoveItemToDataSet(Db().GetActiveDataSet(), part, false);
        part->SetSelected(selected);
        return part;
    }
    void UseWizardStandIn()
    {
        // The creator runs later, when the fix code asks for a wizard, so created stays 0 until
        // then.
        Corvan::Fix::SetFixWizardCreator([this] {
            ++wizard.created;
            return std::make_unique<StandInWizard>(wizard);
        });
    }
    size_t UndoEntries() const { return manager.GetUndoList().size(); }

    CWinApp winApp{L"FixTest"};
    // The texts are declared before the provider that points at them, so the provider is destroyed
    // first.
    ResourceTextTable texts;
    ScopedResourceTextProvider provider{&texts};
    CorvanCore::Application app;
    OperationManager manager;
    RecordingStatus status;
    WizardCounts wizard;
};

// "<type>:<message without the sequence number>" of the operation lines, the bare message
// of every other line.
inline std::vector<std::string> LogLines(const testlog::Capture& log)
{
    std::vector<std::string> out;
    for (const testlog::Event& e : log.Events()) {
        if (e.type.empty()) {
            out.push_back(e.message);
            continue;
        }
        // Cuts at the first bar, so type "Op" with message "17|Repair" becomes "Op:Repair". A
        // message without a bar is kept whole.
        const size_t bar = e.message.find('|');
        out.push_back(e.type + ":" + (bar == std::string::npos ? e.message : e.message.substr(bar + 1)));
    }
    return out;
}

} // namespace fixtest
