// Recovery copies take a mesh's points and triangles whole from the copy before while the
// mesh's records are unchanged: whatever way a part is changed after a copy (directly, by an
// operation, by its undo or redo), the next copy holds the change, and the part left alone
// is still taken whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "ProjectTestSupport.h"
#include "document/project/ProjectContexts.h"
#include "document/project/ProjectFile.h"
#include "document/project/ProjectInformation.h"
#include "document/project/RecoveryCopy.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/OperationRescale.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "xmlpersist/zip/MZipArchive.h"

using namespace CorvanCore;

namespace {

// What a part's copy must give back: its name, material colour, solid flag and every
// triangle by its corners (each turned to start at its least corner, so the orientation
// counts but not where the list starts), in sorted order.
struct PartState {
    std::wstring name;
    uint32_t colour = 0;
    bool solid = false;
    std::vector<std::array<int32_t, 9>> triangles;
    friend bool operator==(const PartState&, const PartState&) = default;
};

PartState StateOf(Part* part)
{
    PartState state;
    MStlBase* mesh = part->GetStl();
    state.name = part->GetName();
    state.colour = mesh->GetDisplayAttributes().colour;
    state.solid = mesh->GetProperties().isSupposedSolid;
    mesh->ForEachTriangle([&](MStlTriangle* t) {
        std::array<std::array<int32_t, 3>, 3> c;
        for (int k = 0; k < 3; ++k)
            c[k] = {t->points[k]->x, t->points[k]->y, t->points[k]->z};
        std::rotate(c.begin(), std::min_element(c.begin(), c.end()), c.end());
        std::array<int32_t, 9> flat;
        for (int k = 0; k < 9; ++k)
            flat[k] = c[k / 3][k % 3];
        state.triangles.push_back(flat);
    });
    std::sort(state.triangles.begin(), state.triangles.end());
    return state;
}

MStlTriangle* FirstTriangle(MStlBase* mesh)
{
    return mesh->GetDefaultSurface()->GetTriangles().GetHead();
}

struct Change {
    const char* what;
    std::function<void(Part*)> apply;
    // The changed part's points and triangles are written anew.
    bool meshWrittenAgain;
};

// Each way a part's saved data can change, through the mesh or around it.
const std::vector<Change>& Changes()
{
    static const std::vector<Change> changes = {
        {"a point written in place", [](Part* p) { p->GetStl()->GetPointContainer().GetHead()->z += 7; }, true},
        {"the mesh moved", [](Part* p) { p->GetStl()->Translate(1000, 0, 0); }, true},
        {"a triangle added",
         [](Part* p) { p->GetStl()->AddTriangle(900000, 0, 0, 901000, 0, 0, 900000, 1000, 0); }, true},
        {"a triangle removed", [](Part* p) { p->GetStl()->RemoveTriangle(FirstTriangle(p->GetStl())); }, true},
        {"a triangle turned over", [](Part* p) { FirstTriangle(p->GetStl())->Invert(); }, true},
        {"a triangle's corners exchanged in place",
         [](Part* p) {
             MStlTriangle* t = FirstTriangle(p->GetStl())->Next();
             std::swap(t->points[0], t->points[1]);
         },
         true},
        {"a triangle coloured", [](Part* p) { FirstTriangle(p->GetStl())->SetColor(0xFF2040u); }, true},
        {"the part renamed", [](Part* p) { p->SetName(L"renamed.stl"); }, false},
        {"the material colour",
         [](Part* p) {
             MStlDisplayAttributes a = p->GetStl()->GetDisplayAttributes();
             a.colour = 0xFF3366AAu;
             p->GetStl()->SetDisplayAttributes(a);
         },
         false},
        {"the solid flag", [](Part* p) { p->GetStl()->GetProperties().isSupposedSolid = false; }, false},
    };
    return changes;
}

struct Scene {
    projecttest::Sandbox sandbox;
    Application app;
    Database* db = app.GetDatabase();
    Part* changed = nullptr;
    Part* untouched = projecttest::CubePart(L"cube.stl", 10, 300000);
    std::wstring path = sandbox.WFile("recovery.corvan");

    Scene()
    {
        auto* mesh = new MStlBase();
        fixtures::AddTorus(*mesh, {0, 0, 0}, 100000, 30000, 40, 30);
        changed = new Part(mesh);
        changed->SetName(L"torus.stl");
        db->MoveItemToDataSet(db->GetMainDataSet(), changed, false);
        db->MoveItemToDataSet(db->GetMainDataSet(), untouched, false);
    }

    // The copy read back into a database of its own: the states of its parts, in order.
    std::vector<PartState> ReadBack()
    {
        Database target;
        CorvanReadContext read(&target);
        CorvanSAXProjectFile loader;
        EXPECT_TRUE(Load(read, loader, path));
        std::vector<PartState> states;
        for (Part* part : projecttest::PartsOf(target.GetMainDataSet())) {
            states.push_back(StateOf(part));
            Corvan::RemovePartIndex(part->GetStl());
        }
        return states;
    }
};

TEST(RecoveryCopy, AChangeOfAnyKindAfterACopyIsInTheNextCopy)
{
    for (const Change& change : Changes()) {
        SCOPED_TRACE(change.what);
        Scene scene;
        const std::shared_ptr<MZipEntryCache> cache = RecoveryEntryCache();
        ASSERT_TRUE(SaveRecoveryCopy(scene.db, scene.path));
        ASSERT_TRUE(SaveRecoveryCopy(scene.db, scene.path));
        // Both parts' points and triangles taken whole: the trap is set.
        EXPECT_EQ(cache->TakenEntries(), 4u);

        change.apply(scene.changed);
        const std::vector<PartState> live = {StateOf(scene.changed), StateOf(scene.untouched)};
        ASSERT_TRUE(SaveRecoveryCopy(scene.db, scene.path));
        EXPECT_EQ(cache->TakenEntries(), change.meshWrittenAgain ? 2u : 4u);
        EXPECT_TRUE(scene.ReadBack() == live);
        // And the copy after that, with nothing changed, takes it again as it now is.
        ASSERT_TRUE(SaveRecoveryCopy(scene.db, scene.path));
        EXPECT_TRUE(scene.ReadBack() == live);
        for (Part* part : projecttest::PartsOf(scene.db->GetMainDataSet()))
            Corvan::RemovePartIndex(part->GetStl());
    }
}

// The operation manager's undo files and recovery point go below the test's own folder.
class StateFolder {
public:
    explicit StateFolder(const std::string& path)
    {
        const char* was = std::getenv("CORVAN_CONFIG_DIR");
        m_had = was != nullptr;
        m_was = was ? was : "";
        ::setenv("CORVAN_CONFIG_DIR", path.c_str(), 1);
    }
    ~StateFolder()
    {
        if (m_had)
            ::setenv("CORVAN_CONFIG_DIR", m_was.c_str(), 1);
        else
            ::unsetenv("CORVAN_CONFIG_DIR");
    }

private:
    bool m_had = false;
    std::string m_was;
};

TEST(RecoveryCopy, AnOperationItsUndoAndItsRedoAreEachInTheNextCopy)
{
    Scene scene;
    StateFolder state(scene.sandbox.File("state"));
    OperationManager manager;
    ASSERT_TRUE(SaveRecoveryCopy(scene.db, scene.path));
    ASSERT_TRUE(SaveRecoveryCopy(scene.db, scene.path));
    const PartState cube = StateOf(scene.untouched);
    PartState previous = StateOf(scene.changed);
    // The scale's undo state holds the selected parts.
    scene.changed->SetSelected(true);
    const std::function<bool()> steps[] = {
        [&] {
            auto scale = std::make_unique<OperationRescale>();
            scale->AddToUndoScope(scene.changed);
            scale->GetParameters().factorX = scale->GetParameters().factorY = scale->GetParameters().factorZ = 1.5;
            std::unique_ptr<IOperation> owned(std::move(scale));
            return ExecuteOperation(owned);
        },
        [&] { return manager.Undo(); },
        [&] { return manager.Redo(); },
    };
    for (size_t k = 0; k < std::size(steps); ++k) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(steps[k]());
        const PartState now = StateOf(scene.changed);
        ASSERT_FALSE(now == previous); // the copy before holds what is no longer so
        // Twice: the copy after the step, and the one taking that copy's entries again.
        for (int copy = 0; copy < 2; ++copy) {
            ASSERT_TRUE(SaveRecoveryCopy(scene.db, scene.path));
            EXPECT_TRUE(scene.ReadBack() == (std::vector<PartState>{now, cube}));
        }
        previous = now;
    }
    for (Part* part : projecttest::PartsOf(scene.db->GetMainDataSet()))
        Corvan::RemovePartIndex(part->GetStl());
}

} // namespace
