#pragma once
// The Fluxmere edition's registrar: the main program's commands, images and menu labels, and
// a default profile of its own: mode "Main" with the edition's welcome page and the three
// mesh-preparation toolbars (correction, simplification, optimisation).
#include "ui/mainframe/registrars/GuiRegistrarMain.h"

class MGuiRegistrarCorvanFluxmere : public MGuiRegistrarCorvanMain {
public:
    static constexpr const wchar_t* kHelpPage = L"Welcome_to_Fluxmere_CorvanMeshwise_4_0.htm";

    explicit MGuiRegistrarCorvanFluxmere(CCmdTarget* target) : MGuiRegistrarCorvanMain(target) {}

    // Each toolbar found by its Id and emptied, or made and added; then its caption and
    // commands in order. The mode keeps whatever else it had.
    void BuildDefaultProfile(MGuiProfile& profile) override;
};
