#include "ui/mainframe/MainFrameRegistrar.h"

#include "platform/mfc/CDocView.h"
#include "ui/guiframework/MGuiController.h"
#include "ui/guiframework/MGuiRegistrar.h"
#include "ui/mainframe/GuiRegistrarMain.h"

MainFrameRegistration::MainFrameRegistration(CFrameWnd& frame) : m_frame(&frame)
{
    MGuiController* controller = MGuiManagement::GetController();
    if (!controller)
        return;
    controller->Init(&frame, nullptr, nullptr);
    m_registrar = std::make_unique<MGuiRegistrarCorvanMain>(&frame);
    controller->AddRegistrar(m_registrar.get());
    // Only this registrar: the others the controller holds are registered already.
    m_registrar->RegisterAll();
}

MainFrameRegistration::~MainFrameRegistration()
{
    // The commands route to the frame, which is going, and the controller would read it
    // at the next key press or build.
    MGuiController* controller = MGuiManagement::GetController();
    if (!controller)
        return;
    if (m_registrar)
        controller->RemoveRegistrar(m_registrar.get(), nullptr);
    controller->ResetMainWindow(m_frame);
}
