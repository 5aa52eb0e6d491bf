#pragma once
// What the creation tools' tests share: closed cubes with their volume and open edges measured,
// and for the dialog tests the application, preferences, operation
// manager and main window a dialog runs with, for a test's length; the prompter's script
// and log and the length unit are put back afterwards.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"

#include "common/MUserUnit.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/window/Prompter.h"
#include "ui/preferences/CPreferencesRP.h"

namespace creationtest {

// A closed cube of the side (internal units) from the origin with outward normals.
inline MStlBase* Cube(int32_t side)
{
    auto* mesh = new MStlBase();
    const auto v = [side](int i, int j, int k) { return std::array<int32_t, 3>{i * side, j * side, k * side}; };
    const int faces[12][3][3] = {
        {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}}, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}},
        {{0, 0, 1}, {1, 1, 1}, {0, 1, 1}}, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}}, {{0, 0, 0}, {1, 0, 1}, {0, 0, 1}},
        {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}}, {{0, 1, 0}, {1, 1, 1}, {1, 1, 0}}, {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}},
        {{0, 0, 0}, {0, 1, 1}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}}, {{1, 0, 0}, {1, 1, 1}, {1, 0, 1}},
    };
    for (const auto& f : faces) {
        const auto a = v(f[0][0], f[0][1], f[0][2]), b = v(f[1][0], f[1][1], f[1][2]), c = v(f[2][0], f[2][1], f[2][2]);
        mesh->AddTriangle(a.data(), b.data(), c.data());
    }
    return mesh;
}

// The signed volume the triangles enclose (positive for outward normals).
inline double Volume(MStlBase& mesh)
{
    double v = 0;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        const double a[3] = {double(t->points[0]->x), double(t->points[0]->y), double(t->points[0]->z)};
        const double b[3] = {double(t->points[1]->x), double(t->points[1]->y), double(t->points[1]->z)};
        const double c[3] = {double(t->points[2]->x), double(t->points[2]->y), double(t->points[2]->z)};
        v += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
              a[2] * (b[0] * c[1] - b[1] * c[0])) /
             6.0;
    });
    return v;
}

// Directed edges (by their ends' coordinates) not matched by exactly one reverse edge: 0 for
// a closed, consistently oriented body.
inline int OpenEdges(MStlBase& mesh)
{
    using Key = std::tuple<int32_t, int32_t, int32_t>;
    std::map<std::pair<Key, Key>, int> edges;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        for (int k = 0; k < 3; ++k) {
            const MStlPoint* p = t->points[k];
            const MStlPoint* q = t->points[(k + 1) % 3];
            ++edges[{Key{p->x, p->y, p->z}, Key{q->x, q->y, q->z}}];
        }
    });
    int open = 0;
    for (const auto& [edge, count] : edges) {
        const auto back = edges.find({edge.second, edge.first});
        open += count != 1 || back == edges.end() || back->second != 1;
    }
    return open;
}


// The parts of the data set, in its order.
inline std::vector<CorvanCore::Part*> PartsOf(const CorvanCore::DataSet* set)
{
    std::vector<CorvanCore::Part*> parts;
    for (CorvanCore::IDataItem* item : set->GetItems())
        if (auto* part = dynamic_cast<CorvanCore::Part*>(item))
            parts.push_back(part);
    return parts;
}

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

    CWinApp app{L"CreationTools"};
    CorvanCore::Application application;
    CorvanCore::Database& db = *application.GetDatabase();
    CPreferencesRP preferences;
    OperationManager operations;
    CWnd main;
};

} // namespace creationtest
