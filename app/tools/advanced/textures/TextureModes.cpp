/*
 * Turns mouse input in the view into notices about textures and edges. A texture click runs a
 * triangle pick, looks for a texture applied to that triangle, and passes it with a button code to
 * the current controller's notifier. The edge mode instead keeps its last picked line and a
 * validity flag between pointer moves, and notifies its own listeners on a click. Both modes
 * become available by registering their makers with the mode factory.
 */
#include "tools/advanced/textures/TextureModes.h"

#include <memory>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/parts/Part.h"
#include "tools/advanced/textures/TextureEditController.h"
#include "ui/mouse/ItemProviders.h"
#include "ui/mouse/MouseModeFactory.h"
#include "ui/mouse/PickQueries.h"
#include "ui/mouse/Picker.h"

namespace Textures {

namespace {

// A right click takes any part under the cursor, a left click only the selected ones.
class AnyPartPick : public MMouseMarkBase {
public:
    using MMouseMarkBase::MMouseMarkBase;
    // Replaces the base class's test of which parts can be picked; only a null part is refused.
    bool IsPartMarkable(CorvanCore::Part* part) override { return part != nullptr; }
    int GetModeIndex() const override { return -1; }
};

} // namespace

MMouseMarkTexture::MMouseMarkTexture(CWnd* owner) : MMouseMarkBase(owner, kCommand) {}

MStlTexture* MMouseMarkTexture::TextureAt(POINT point)
{
    CorvanCore::DataSetView* view = GetOwnerView();
    if (!view || !view->GetDataSet())
        return nullptr;
    MSPicker picker(view->GetDataSet(), new ProviderByType<CorvanCore::Part>(view->GetDataSet()));
    CorvanCore::Part* part = nullptr;
    // Passing this mode itself makes its own part test decide what can be hit, which is why the
    // right click cannot reuse this method.
    MStlTriangle* triangle = PickMarkableTriangle(picker, *this, part, point, false);
    MStlBase* mesh = part ? part->GetStl() : nullptr;
    if (!triangle || !mesh)
        return nullptr;
    for (MStlTexture* texture : mesh->GetTextureFactory().GetTextures())
        if (texture && texture->IsAppliedTo(triangle))
            return texture;
    return nullptr;
}

// A miss arrives here as a null texture and is dropped, so callers need not test the result of
// TextureAt.
void MMouseMarkTexture::Send(MStlTexture* texture, int button)
{
    TextureEditController* controller = TextureEditController::Current();
    if (!texture || !controller)
        return;
    // The notice is a local object, so a listener that needs its contents later must copy them.
    TextureMarked notice(button, texture);
    controller->GetNotifier().Notify(&notice);
}

void MMouseMarkTexture::OnLButtonDown(UINT, POINT point)
{
    std::vector<CorvanCore::Part*> parts;
    if (CollectMarkableParts(parts) == 0)
        return;
    Send(TextureAt(point), 1);
}

void MMouseMarkTexture::OnRButtonDown(UINT, POINT point)
{
    // Any part, selected or not: the page opens what is under the cursor.
    AnyPartPick any(GetOwner(), -1);
    CorvanCore::DataSetView* view = GetOwnerView();
    if (!view || !view->GetDataSet())
        return;
    MSPicker picker(view->GetDataSet(), new ProviderByType<CorvanCore::Part>(view->GetDataSet()));
    CorvanCore::Part* part = nullptr;
    // The pick is filtered by the helper, not by this mode, so unselected parts can be hit too.
    MStlTriangle* triangle = PickMarkableTriangle(picker, any, part, point, false);
    MStlBase* mesh = part ? part->GetStl() : nullptr;
    if (!triangle || !mesh)
        return;
    for (MStlTexture* texture : mesh->GetTextureFactory().GetTextures())
        if (texture && texture->IsAppliedTo(triangle)) {
            // Stops at the first match: where two textures cover the triangle, one notice goes
            // out, for the earlier one in the factory's list.
            Send(texture, 0);
            return;
        }
}

MMouseAlignWireframe::MMouseAlignWireframe(CWnd* owner) : MMouseMarkBase(owner, kCommand)
{
    SetEnabled(true);
    SetTrackOnlyWhileDown(false);
    // A question about a compact part must not pop up under a moving pointer.
    SetConvertCompactParts(false);
}

void MMouseAlignWireframe::OnMove(UINT, POINT point)
{
    MMLine line;
    const int32_t result = PickTriangleEdge(line, point);
    // The previous state is kept because losing an edge needs work that having had none does not.
    const bool was = m_valid;
    m_valid = result != PICK_NOTHING;
    if (m_valid) {
        m_line = line;
        SetLine(line);
        SetModeState(GetModeState() | DRAW_LINE);
    } else {
        SetModeState(GetModeState() & ~DRAW_LINE);
    }
    // Redraws while an edge is shown and once more on the move that loses it, otherwise the old
    // line would stay on screen. Moves from nothing to nothing cost no redraw.
    if (m_valid || was)
        InvalidateOwnerView();
    if (!m_valid && was)
        ResetPicks();
}

// Only the flag and the drawing bit are cleared; m_line keeps its old value, so check HasLine
// before relying on it.
void MMouseAlignWireframe::ForgetLine()
{
    m_valid = false;
    SetModeState(GetModeState() & ~DRAW_LINE);
    InvalidateOwnerView();
}

void MMouseAlignWireframe::OnLButtonDown(UINT flags, POINT point)
{
    // The edge under the click itself, also when the pointer did not move there first.
    OnMove(flags, point);
    if (!m_valid)
        return;
    AlignLinePicked notice(m_line, 0);
    Notify(&notice);
}

void RegisterTextureModes(bool install)
{
    // An empty maker clears the row when install is false.
    RegisterMouseMode(MMouseMarkTexture::kModeIndex,
                      install ? MouseModeMaker([](CWnd* owner) { return std::make_unique<MMouseMarkTexture>(owner); })
                              : MouseModeMaker());
    RegisterMouseMode(MMouseAlignWireframe::kModeIndex,
                      install ? MouseModeMaker([](CWnd* owner) { return std::make_unique<MMouseAlignWireframe>(owner); })
                              : MouseModeMaker());
}

} // namespace Textures
