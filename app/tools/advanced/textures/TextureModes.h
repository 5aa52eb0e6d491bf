#pragma once
// The two view modes the texture tools use: one picks the texture under the cursor for the
// textures page, the other picks an edge whose direction the texture dialog lines the
// texture up with.
#include "kernel/geometry/shapes/MMLine.h"
#include "model/scene/core/Notifications.h"
#include "ui/mouse/marking/MarkBase.h"

class MStlTexture;

namespace Textures {

// Left click: toggle the picked texture's highlight (only while something is marked as
// pickable); right click: open it for editing.
class MMouseMarkTexture : public MMouseMarkBase {
public:
    static constexpr int kModeIndex = 49, kCommand = 1054;
    explicit MMouseMarkTexture(CWnd* owner);
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnRButtonDown(UINT flags, POINT point) override;
    int GetModeIndex() const override { return kModeIndex; }

    // The first texture of the part's mesh, in its factory's order, that covers the picked
    // triangle; null without a hit on a part.
    MStlTexture* TextureAt(POINT point);

private:
    // Button flag 1 left, 0 right; sent to the textures page through the controller.
    void Send(MStlTexture* texture, int button);
};

// What the align mode sends its listeners: a picked edge line, code 0.
class AlignLinePicked : public INotification {
public:
    AlignLinePicked(const MMLine& line, int code) : line(line), code(code) {}
    MMLine line;
    int code;
};

// The edge under the cursor is shown as the pointer moves; a click sends the one shown.
class MMouseAlignWireframe : public MMouseMarkBase, public MNotifier {
public:
    static constexpr int kModeIndex = 50, kCommand = 5822;
    explicit MMouseAlignWireframe(CWnd* owner);
    void OnMove(UINT flags, POINT point) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    int GetModeIndex() const override { return kModeIndex; }
    void ForgetLine();
    bool HasLine() const { return m_valid; }

private:
    MMLine m_line;
    bool m_valid = false;
};

// Fills (or clears) the rows of modes 49 and 50 in the mode factory.
void RegisterTextureModes(bool install);

} // namespace Textures
