#pragma once
// What the modification tools' tests share: a selected tetrahedron part spanning a box, and
// the application, preferences, operation manager and main window a dialog runs with.
#include <cstdint>
#include <map>
#include <tuple>
#include <utility>

#include <gtest/gtest.h>

#include "common/MUserUnit.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/window/Prompter.h"
#include "ui/preferences/CPreferencesRP.h"

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"

namespace modtest {

// A closed tetrahedron from (x, y, z) with the edge along each axis (internal units), in the
// active data set.
inline CorvanCore::Part* AddPart(CorvanCore::Database& db, int32_t x, int32_t y, int32_t z, int32_t size,
                                 bool selected = true)
{
    auto* mesh = new MStlBase();
    const int32_t a[3] = {x, y, z}, b[3] = {x + size, y, z}, c[3] = {x, y + size, z}, d[3] = {x, y, z + size};
    mesh->AddTriangle(a, c, b);
    mesh->AddTriangle(a, b, d);
    mesh->AddTriangle(a, d, c);
    mesh->AddTriangle(b, c, d);
    auto* part = new CorvanCore::Part(mesh);
    db.MoveItemToDataSet(db.GetActiveDataSet(), part, false);
    part->SetSelected(selected);
    return part;
}

// The dialogs' surroundings for a test's length; the prompter's script and log and the unit
// are put back afterwards.
class DialogTest : public ::testing::Test {
protected:
    DialogTest()
    {
        EXPECT_TRUE(main.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
        app.m_pMainWnd = &main;
    }
    ~DialogTest() override
    {
        hvn::win::Prompter::ClearScript();
        hvn::win::Prompter::ClearLog();
        MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
        app.m_pMainWnd = nullptr;
        main.DestroyWindow();
    }

    CWinApp app{L"ModificationTools"};
    CorvanCore::Application application;
    CorvanCore::Database& db = *application.GetDatabase();
    CPreferencesRP preferences;
    OperationManager operations;
    CWnd main;
};

// A closed, outward-facing cube of edge `size` from (x, 0, 0), in the active data set.
inline CorvanCore::Part* AddCube(CorvanCore::Database& db, int32_t x, int32_t size)
{
    auto* mesh = new MStlBase();
    const int32_t s = size;
    const int32_t v[8][3] = {{x, 0, 0},     {x + s, 0, 0}, {x + s, s, 0}, {x, s, 0},
                             {x, 0, s},     {x + s, 0, s}, {x + s, s, s}, {x, s, s}};
    const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& f : faces)
        mesh->AddTriangle(v[f[0]], v[f[1]], v[f[2]]);
    mesh->Update(0xffff);
    auto* part = new CorvanCore::Part(mesh);
    db.MoveItemToDataSet(db.GetActiveDataSet(), part, false);
    part->SetSelected(true);
    return part;
}

using Corner = std::tuple<int32_t, int32_t, int32_t>;
inline Corner At(const MStlPoint* p) { return {p->x, p->y, p->z}; }

// Signed volume (internal units cubed) of the triangles whose corners all pass `keep`.
template <class Keep>
double SignedVolume(MStlBase& mesh, Keep keep)
{
    double v = 0;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        const MStlPoint *a = t->points[0], *b = t->points[1], *c = t->points[2];
        if (!keep(a) || !keep(b) || !keep(c))
            return;
        v += (double(a->x) * (double(b->y) * c->z - double(b->z) * c->y) -
              double(a->y) * (double(b->x) * c->z - double(b->z) * c->x) +
              double(a->z) * (double(b->x) * c->y - double(b->y) * c->x)) /
             6.0;
    });
    return v;
}

// Every directed edge is met once by its reverse: the surface is closed and consistently
// oriented.
inline bool ClosedAndOriented(MStlBase& mesh)
{
    std::map<std::pair<Corner, Corner>, int> edges;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        for (int k = 0; k < 3; ++k)
            ++edges[{At(t->points[k]), At(t->points[(k + 1) % 3])}];
    });
    for (const auto& [edge, count] : edges) {
        const auto back = edges.find({edge.second, edge.first});
        if (count != 1 || back == edges.end() || back->second != 1)
            return false;
    }
    return !edges.empty();
}

} // namespace modtest
