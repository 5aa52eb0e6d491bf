#pragma once
// The main program's standard command set: every command of the main window by id and name
// (the shared default groups among them), its toolbar and menu resources in the language
// library, and the default content of mode "Main" for a user who has no profile yet.
#include <cstdint>

#include "ui/mainframe/registrars/GuiRegistrarCorvan.h"

class MGuiProfileMode;

class MGuiRegistrarCorvanMain : public MGuiRegistrarCorvan {
public:
    static constexpr UINT kMenuResources[] = {128, 1070, 1069, 1216, 1601};
    static constexpr int kToolbarCount = 18;
    static const wchar_t* const kToolbars[kToolbarCount];
    // The first tool box of the default profile takes this bar id, the next one more.
    static constexpr uint32_t kFirstToolboxId = 61440;
    static constexpr const wchar_t* kMainHelpPage = L"Welcome_to_MiniCorvan_2.0.htm";

    explicit MGuiRegistrarCorvanMain(CCmdTarget* target);

    void RegisterCommands() override;
    void RegisterToolbars() override;
    void RegisterMenus() override;
    void RegisterExtra1() override {}
    void RegisterExtra2() override {}

    // Mode "Main" made when missing; accelerators only where it has none; the view and part
    // tool boxes and their dock records always; a dock state only where it has none.
    void BuildDefaultProfile(MGuiProfile& profile) override;

    // The shortcut library, loaded once from the program's folder and kept for the run;
    // null when it cannot be loaded.
    static HMODULE ShortcutLibrary();
    // The default keys the table has an entry for, in the default order; those it lacks are
    // left out.
    void AddDefaultAccelerators(MGuiProfileMode& mode, HACCEL table);
};
