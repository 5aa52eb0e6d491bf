#include "ui/mainframe/MainFrameRegistrar.h"

#include "platform/mfc/CDocView.h"
#include "ui/guiframework/MGuiController.h"
#include "ui/guiframework/MGuiRegistrar.h"
#include "ui/mainframe/GuiRegistrarMain.h"

MainFrameRegistration::MainFrameRegistration(CFrameWnd& frame)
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
    // The commands route to the frame, which is going.
    if (MGuiController* controller = MGuiManagement::GetController(); controller && m_registrar)
        controller->RemoveRegistrar(m_registrar.get(), nullptr);
}
