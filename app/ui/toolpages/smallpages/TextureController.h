#pragma once
// What the textures page needs of the texturing component: the controller of the texturing
// target part (its textures, their states, making, editing, deleting and applying them, the
// texture dialog) and the notices it sends. The component installs its factory; without one
// there is no controller and textures are not available.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/scene/core/Notifications.h"

class CWnd;
class MStlTexture;

namespace CorvanCore {
class Part;
}

namespace Textures {

// Which fields of a texture state are read or applied.
enum StateFlags : uint32_t { kStateName = 0x1, kStateHighlighted = 0x200, kStateShown = 0x400, kState3D = 0x800 };

struct TextureState {
    std::wstring name;
    bool highlighted = false;
    bool shown = true;
    bool is3D = false;
};

class TexturingTargetChanged : public INotification {};
class TexturesDisabled : public INotification {};
class MarkingChanged : public INotification {};
class TextureDeleted : public INotification {};
class TextureCreated : public INotification {};
class ParametersChanged : public INotification {};

// What the texture-marking mode (mouse mode 49) reports through the controller's notifier:
// kind 0 a texture was marked, kind 1 its highlight is to be toggled.
class TextureMarked : public INotification {
public:
    TextureMarked(int kind, MStlTexture* texture) : m_kind(kind), m_texture(texture) {}
    int GetKind() const { return m_kind; }
    MStlTexture* GetTexture() const { return m_texture; }

private:
    int m_kind;
    MStlTexture* m_texture;
};

class TextureController {
public:
    static constexpr int kMarkingMode = 49;

    virtual ~TextureController() = default;

    // Null without a target part.
    virtual CorvanCore::Part* GetTargetPart() = 0;
    // In the controller's order.
    virtual std::vector<MStlTexture*> GetTextures() = 0;
    // The fields the flags select; the others keep their defaults.
    virtual TextureState GetState(MStlTexture* texture, uint32_t flags) = 0;
    // Only the fields the flags select are applied.
    virtual void ApplyState(MStlTexture* texture, const TextureState& state, uint32_t flags) = 0;
    // From the image on the marked triangles of the target part, as one undoable step.
    virtual bool CreateTexture(const std::wstring& imageFile) = 0;
    // The part is brought into memory first; false when it cannot be.
    virtual bool EditTexture(MStlTexture* texture) = 0;
    virtual void DeleteTextures(const std::vector<MStlTexture*>& textures) = 0;
    // To the marked triangles of the target part, as one undoable step.
    virtual void ApplyTextures(const std::vector<MStlTexture*>& textures) = 0;
    // Attached to the target part's mesh as a 3D texture.
    virtual bool Is3DTexture(MStlTexture* texture) = 0;
    virtual MNotifier& GetNotifier() = 0;

    // The texture dialog: a modeless child of the page, hidden until shown.
    virtual void CreateTextureDialog(CWnd* parent) = 0;
    virtual void ShowTextureDialog(bool show) = 0;
    virtual void DestroyTextureDialog() = 0;
};

using TextureControllerFactory = std::function<std::unique_ptr<TextureController>()>;
// The texturing component's; an empty one removes it.
void SetTextureControllerFactory(TextureControllerFactory factory);
// Null without a factory.
std::unique_ptr<TextureController> MakeTextureController();

} // namespace Textures
