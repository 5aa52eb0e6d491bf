/*
 * Sets up enough of the application for alignment code to run inside a test. AddPart puts a small
 * solid into the active data set, and Where reads where one of its points lies once a constraint
 * or a dialog has moved it. The fixture replaces callbacks of the global alignment host for its
 * own lifetime and puts the saved host back at the end. Derived fixtures use its main window as
 * the parent of their dialogs.
 */
#pragma once
// What the alignment tests share: the application with its operation manager and a main
// window, parts in the active data set, and the alignment's host recording its messages
// instead of sending them.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "alignment/model/AlignmentData.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/window/Prompter.h"
#include "ui/preferences/CPreferencesRP.h"

namespace aligntest {

// A closed tetrahedron at (x, y, z) with edges `size` along the axes.
inline CorvanCore::Part* AddPart(CorvanCore::Database& db, int32_t x, int32_t y, int32_t z, int32_t size)
{
    auto* mesh = new MStlBase();
    const int32_t a[3] = {x, y, z}, b[3] = {x + size, y, z}, c[3] = {x, y + size, z}, d[3] = {x, y, z + size};
    // The corners are ordered so that each face normal points outward for a positive size: (c - a)
    // x (b - a) points along -z for this bottom face.
    mesh->AddTriangle(a, c, b);
    mesh->AddTriangle(a, b, d);
    mesh->AddTriangle(a, d, c);
    mesh->AddTriangle(b, c, d);
    auto* part = new CorvanCore::Part(mesh);
    db.MoveItemToDataSet(db.GetActiveDataSet(), part, false);
    part->SetSelected(true);
    return part;
}

inline MMPoint3d<double> Where(const CorvanCore::Part& part, const MMPoint3d<double>& local = {0, 0, 0})
{
    MMPoint3d<double> out;
    // With false the translation is applied as well; true, used for axes in the coordinate-system
    // tests, turns a direction without shifting it.
    part.GetTransformation().Transform(out, local, false);
    return out;
}

class AlignmentTest : public ::testing::Test {
protected:
    AlignmentTest()
    {
        EXPECT_TRUE(main.CreateEx(0, L"STATIC", L"", WS_POPUP, CRect(0, 0, 400, 300), nullptr, 0));
        app.m_pMainWnd = &main;
        // Copied before the callbacks are replaced, since the reference taken next is to the
        // global host itself.
        saved = Alignment::GetAlignmentHost();
        Alignment::AlignmentHost& host = Alignment::GetAlignmentHost();
        // The callbacks capture this fixture, so they must not stay in the global host beyond it;
        // the destructor restores the saved one.
        host.notify = [this](CorvanCore::MAlignData*, bool post) { (post ? posts : sends)++; };
        host.messageBox = [this](uint32_t id, uint32_t) {
            messages.push_back(id);
            return IDOK;
        };
        host.documentChanged = [] {};
        host.updateViews = [] {};
        host.invalidateQuotation = [] {};
    }
    ~AlignmentTest() override
    {
        Alignment::GetAlignmentHost() = saved;
        hvn::win::Prompter::ClearScript();
        hvn::win::Prompter::ClearLog();
        app.m_pMainWnd = nullptr;
        main.DestroyWindow();
    }

    CWinApp app{L"AlignmentTests"};
    CorvanCore::Application application;
    // Must stay below application, because its initialiser dereferences it and members are built
    // in the order declared.
    CorvanCore::Database& db = *application.GetDatabase();
    CPreferencesRP preferences;
    OperationManager operations;
    CWnd main;
    Alignment::AlignmentHost saved;
    int sends = 0, posts = 0;
    std::vector<uint32_t> messages;
};

} // namespace aligntest
