#pragma once
// The mouse modes the rotation pages work with, on the test's main window: a stand-in for
// the selection mode (11) at the bottom and the rotate-around-line mode (60) above it when
// a line is picked.
#include <memory>

#include "../../mouse/tests/MouseTestSupport.h"
#include "ui/mouse/MouseManager.h"
#include "ui/mouse/placing/RotateAroundLine.h"
#include "ui/tooldialogs/transform/RotationAroundLinePages.h"

namespace tooldialogstest {

class LineModeRig {
public:
    explicit LineModeRig(CWnd& main)
    {
        RegisterMouseMode(11, [this](CWnd* owner) -> std::unique_ptr<MMOUSE> {
            return std::make_unique<mousetest::Tool>(owner, 11, log);
        });
        RegisterMouseMode(60, [](CWnd* owner) -> std::unique_ptr<MMOUSE> {
            return std::make_unique<MMouseRotateAroundLine>(owner);
        });
        mouse = std::make_unique<MMouseManager>();
        mouse->GetOrCreateMode(&main, 11);
        lineMode = dynamic_cast<MMouseRotateAroundLine*>(mouse->GetOrCreateMode(&main, 60));
        mouse->ActivateMode(11);
    }
    ~LineModeRig()
    {
        mouse.reset();
        RegisterMouseMode(11, {});
        RegisterMouseMode(60, {});
    }
    LineModeRig(const LineModeRig&) = delete;
    LineModeRig& operator=(const LineModeRig&) = delete;

    int Top() const { return mouse->GetActiveModeIndex(); }
    // The page's pick button puts mode 60 on top; the mode then holds the line.
    void PickLine(CDlgRotationAroundLine& page, const MMLine& line)
    {
        page.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgRotationAroundLine::kPickLine, BN_CLICKED),
                         reinterpret_cast<LPARAM>(page.GetDlgItem(int(CDlgRotationAroundLine::kPickLine))->m_hWnd));
        lineMode->SetAxis(line);
    }

    mousetest::Log log;
    std::unique_ptr<MMouseManager> mouse;
    MMouseRotateAroundLine* lineMode = nullptr;
};

} // namespace tooldialogstest
