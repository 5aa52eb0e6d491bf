#pragma once
// The desktop edition's registrar: every command of the main program by id and name (the
// shared default groups among them), the images of its toolbar resources and the labels of
// its menu resources in the language library.
#include <cstdint>

#include "ui/mainframe/registrars/GuiRegistrarCorvan.h"

class MGuiRegistrarCorvanBLDesktop : public MGuiRegistrarCorvan {
public:
    // The menu resources whose item texts label the commands, in the order they are read;
    // 1601, the captions no other menu gives, last, as the main edition's list ends.
    static constexpr UINT kMenuResources[] = {128, 1070, 1069, 1216, 383, 1601};
    static constexpr int kToolbarCount = 20;
    // "TOOLBAR::<NAME>"; the large and small image strips replace "TOOLBAR" by
    // "TOOLBAR_LARGE" and "TOOLBAR_SMALL".
    static const wchar_t* const kToolbars[kToolbarCount];

    explicit MGuiRegistrarCorvanBLDesktop(CCmdTarget* target);

    void RegisterCommands() override;
    void RegisterToolbars() override;
    void RegisterMenus() override;
    void RegisterExtra1() override {}
    void RegisterExtra2() override {}
    // Modes "Main" and "Support" (DefaultProfiles.h).
    void BuildDefaultProfile(MGuiProfile& profile) override;

};
