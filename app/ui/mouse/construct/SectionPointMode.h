#pragma once
// The mode that points at a part, pressed or dragged, to hand a 3D position on: to the
// section pages (sub-mode 0), a tool page's height field (1), the tooling module's section
// height (2) or a caller's callback (6). It marks nothing despite its name.
#include <cstdint>

#include "ui/mouse/MouseMode.h"

namespace SectionPointSubMode {
enum : int { SectionPages = 0, HeightPage = 1, ToolingHeight = 2, Callback = 6 };
}

class MMouseMarkSection : public MMOUSE {
public:
    // The receiver of sub-mode 6: the picked height in internal units.
    class ICallback {
    public:
        virtual ~ICallback() = default;
        virtual void OnHeight(int32_t z) = 0;
    };

    explicit MMouseMarkSection(CWnd* owner);

    void OnActivate(bool) override {}
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    // Moves arrive only while the button is held: a drag follows the pointer.
    void OnMove(UINT flags, POINT point) override { OnLButtonDown(flags, point); }
    void OnCancel() override;
    int GetModeIndex() const override { return MouseModeIndex::MarkSection; }

    void SetCallback(ICallback* callback) { m_callback = callback; }
    ICallback* GetCallback() const { return m_callback; }

private:
    ICallback* m_callback = nullptr;
};
