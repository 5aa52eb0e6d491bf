#pragma once
// The main program's command set on the process's GUI controller for as long as the main
// frame lives: made when the frame is created, its commands and the controller's hold on
// the frame taken off again when it goes.
#include <memory>

class CFrameWnd;
class MGuiRegistrarCorvanMain;

class MainFrameRegistration {
public:
    explicit MainFrameRegistration(CFrameWnd& frame);
    ~MainFrameRegistration();
    MainFrameRegistration(const MainFrameRegistration&) = delete;
    MainFrameRegistration& operator=(const MainFrameRegistration&) = delete;

    // Null when the process has no GUI controller.
    MGuiRegistrarCorvanMain* GetRegistrar() const { return m_registrar.get(); }

private:
    CFrameWnd* m_frame;
    std::unique_ptr<MGuiRegistrarCorvanMain> m_registrar;
};
