#pragma once
// What the modification tools' tests share: a selected tetrahedron part spanning a box, and
// the application, preferences, operation manager and main window a dialog runs with.
#include <cstdint>

#include <gtest/gtest.h>

#include "common/MUserUnit.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/window/Prompter.h"
#include "ui/preferences/CPreferencesRP.h"

#include "kernel/mesh/core/MStlBase.h"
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

} // namespace modtest
