// The mould tooling's set-up as a person makes it on the screen, for the screen tests that
// work on a set-up mould: a named box of its own, the menu bar's commands by their clicks,
// Modules > Mould set-up and its OK up to the parting-planes page, and the way out again.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "AppScreenHarness.h"
#include "common/MInternalUnits.h"
#include "kernel/field2d/surfaces/MtlPartingSurface.h"
#include "kernel/mesh/core/MStlBase.h"
#include "document/CorvanDoc.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/window/Window.h"
#include "tooling/design/editor2d/HoleEditing.h"
#include "tooling/design/editor2d/ToolingEdit2D.h"
#include "tooling/design/pages/PartingPlanesPage.h"
#include "tooling/design/setup/MouldSetupDialog.h"
#include "tooling/model/ToolingGlobal.h"
#include "tooling/model/ToolingInformation.h"
#include "ui/mainframe/MainFrameHooks.h"

namespace tooling_screen {

using app_screen::AppScreenHarness;
using app_screen::Centre;
using app_screen::Step;

inline const wchar_t* const kPartName = L"leaning box";

// A closed box of side s whose corner (s, 0, s) leans `lean` units out along x, moved
// `shift` units along x.
inline MStlBase* LeaningBox(int32_t s, int32_t lean, int32_t shift = 0)
{
    auto* mesh = new MStlBase();
    const auto add = [&](std::array<int32_t, 3> a, std::array<int32_t, 3> b, std::array<int32_t, 3> c) {
        for (auto* p : {&a, &b, &c}) {
            if ((*p)[0] == s && (*p)[1] == 0 && (*p)[2] == s)
                (*p)[0] += lean;
            (*p)[0] += shift;
        }
        mesh->AddTriangle(a.data(), b.data(), c.data());
    };
    add({0, 0, 0}, {0, s, 0}, {s, s, 0});
    add({0, 0, 0}, {s, s, 0}, {s, 0, 0});
    add({0, 0, s}, {s, 0, s}, {s, s, s});
    add({0, 0, s}, {s, s, s}, {0, s, s});
    add({0, 0, 0}, {s, 0, 0}, {s, 0, s});
    add({0, 0, 0}, {s, 0, s}, {0, 0, s});
    add({0, s, 0}, {0, s, s}, {s, s, s});
    add({0, s, 0}, {s, s, s}, {s, s, 0});
    add({0, 0, 0}, {0, 0, s}, {0, s, s});
    add({0, 0, 0}, {0, s, s}, {0, s, 0});
    add({s, 0, 0}, {s, s, 0}, {s, s, s});
    add({s, 0, 0}, {s, s, s}, {s, 0, s});
    mesh->Update(0xffff);
    return mesh;
}

// Clicks the menu bar's menu that holds the named command; that menu and the command's
// position in it are kept for the next step. False when no menu holds it.
inline bool OpenMenuOf(AppScreenHarness& run, HWND frame, const wchar_t* command, HMENU& menu, int& entry)
{
    HMENU bar = ::GetMenu(frame);
    for (int i = 0; bar && i < ::GetMenuItemCount(bar); ++i)
        if ((entry = AppScreenHarness::MenuPosition(run.Frame(), ::GetSubMenu(bar, i), command)) >= 0) {
            menu = ::GetSubMenu(bar, i);
            RECT item{};
            ::GetMenuItemRect(frame, bar, UINT(i), &item);
            AppScreenHarness::Click(Centre(item));
            return true;
        }
    return false;
}

// A box of 10 mm at x = shift, named and alone selected in the active data set.
inline CorvanCore::Part* AddSelectedBox(int32_t shift)
{
    CorvanCore::Database* db = CorvanCore::Application::Instance()->GetDatabase();
    for (CorvanCore::Part* other : CorvanCore::DataSetQuery<CorvanCore::Part>(db->GetActiveDataSet()))
        other->SetSelected(false);
    auto* part = new CorvanCore::Part(LeaningBox(int32_t(10 * StdBase::MInternalUnits::Get()), 0, shift));
    part->SetName(kPartName);
    db->MoveItemToDataSet(db->GetActiveDataSet(), part, false);
    part->SetSelected(true);
    return part;
}

inline void ClickMenuEntry(HWND frame, HMENU menu, int entry)
{
    RECT item{};
    ::GetMenuItemRect(frame, menu, UINT(entry), &item);
    AppScreenHarness::Click(Centre(item));
}

// A visible top-level window holding all the controls, none of the others.
inline HWND WindowWith(std::initializer_list<int> has, std::initializer_list<int> lacks = {})
{
    struct Search {
        std::vector<int> has, lacks;
        HWND found = nullptr;
    } search{has, lacks};
    EnumWindows(
        [](HWND w, LPARAM l) -> BOOL {
            auto* s = reinterpret_cast<Search*>(l);
            if (!::IsWindowVisible(w))
                return TRUE;
            for (int id : s->has)
                if (!::GetDlgItem(w, id))
                    return TRUE;
            for (int id : s->lacks)
                if (::GetDlgItem(w, id))
                    return TRUE;
            s->found = w;
            return FALSE;
        },
        LPARAM(&search));
    return search.found;
}

inline HWND MouldSetupDialog()
{
    using ToolingDesign::CDlgMouldSetup;
    return WindowWith({CDlgMouldSetup::IDC_TABS, CDlgMouldSetup::IDC_UNDERCUTS});
}

inline void LeaveEditor(ToolingEditor2D::CToolingEdit2D* editor, MToolingGlobal& tooling, CorvanCore::Part* part)
{
    if (editor) {
        editor->View()->ClearEditorState();
        editor->ShowWindow(SW_HIDE);
    }
    while (!tooling.features.empty())
        ToolingEditor2D::DeleteEditorFeature(tooling, tooling.features[0].get());
    tooling.SetMode(MToolingGlobal::NO_WORK);
    MainFrameHooks::FrameHost().SwitchModule(2, 0);
    if (part)
        CorvanCore::Application::Instance()->GetDatabase()->RemoveItem(part, false);
}


// Modules > Mould set-up and OK on a new box: the parting-planes page on its field, which
// takes a first surface with two border contours.
inline std::vector<Step> SetUpWithOneSurface(AppScreenHarness& run, HWND frame, MToolingGlobal* tooling,
                                      CorvanCore::Part*& part, HMENU& modules, int& entry)
{
    const int32_t mm = int32_t(StdBase::MInternalUnits::Get());
    return {
        {"the program ready", [] { return CorvanCore::Application::Instance() != nullptr; },
         [&run, &part, &modules, &entry, frame, tooling, mm] {
             part = AddSelectedBox(700 * mm);
             tooling->SetMode(MToolingGlobal::NO_WORK);
             OpenMenuOf(run, frame, L"Tooling.MouldSetup", modules, entry);
         }},
        {"the menu open", [&modules] { return modules && AppScreenHarness::MenuPopup() != nullptr; },
         [&modules, &entry, frame] { ClickMenuEntry(frame, modules, entry); }},
        {"the set-up dialog", [] { return MouldSetupDialog() != nullptr && AppScreenHarness::Mapped(MouldSetupDialog()); },
         [] {
             AppScreenHarness::Click(
                 Centre(AppScreenHarness::ScreenRect(::GetDlgItem(MouldSetupDialog(), IDOK))));
         }},
        {"the page on the part's field, shown",
         [&part, tooling] {
             auto* planes = ToolingDesign::CToolPageMouldPartingPlanes::Instance();
             return !MouldSetupDialog() && tooling->GetMode() == 1 && planes && planes->m_hWnd &&
                    ::IsWindowVisible(planes->m_hWnd) && planes->State().Field() == GetToolingInformation(part);
         },
         [&part] {
             M2dField* field = GetToolingInformation(part);
             MtlPartingSurface& surface = field->RootPartingSurfaces().Append();
             surface.Border().AddContour();
             surface.Border().AddContour();
             ToolingDesign::CToolPageMouldPartingPlanes::Instance()->AttachField(field);
         }},
    };
}

inline void EndTooling(MToolingGlobal* tooling, CorvanCore::Part* part)
{
    MainFrameHooks::FrameHost().SwitchModule(2, 0);
    tooling->SetMode(MToolingGlobal::NO_WORK);
    tooling->SetMainPart(nullptr);
    if (part)
        CorvanCore::Application::Instance()->GetDatabase()->RemoveItem(part, false);
}

// The state the set-up's steps work on, ended with the test.
struct OneSurfaceSetUp {
    OneSurfaceSetUp(AppScreenHarness& run, HWND frame)
    {
        if (auto* document = dynamic_cast<CCorvanDoc*>(run.Frame()->GetActiveDocument()))
            tooling = document->GetToolingGlobal();
        if (tooling)
            steps = SetUpWithOneSurface(run, frame, tooling, part, modules, entry);
    }
    ~OneSurfaceSetUp()
    {
        if (tooling)
            EndTooling(tooling, part);
    }
    MToolingGlobal* tooling = nullptr;
    CorvanCore::Part* part = nullptr;
    HMENU modules = nullptr;
    int entry = -1;
    std::vector<Step> steps;
};

} // namespace tooling_screen
