#pragma once
// The texturing target's textures as the textures page changes them: made from an image
// on the marked triangles, edited live with the state before the edit kept so that only a
// commit becomes an undo step, cancelled back to that state, and deleted.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/scene/core/Notifications.h"
#include "tools/advanced/textures/TextureParameters.h"
#include "ui/tooldialogs/parttools/TexturePositionDialogs.h"
#include "ui/toolpages/smallpages/TextureController.h"

class MStlBase;

namespace HvnAM {
class SurfaceTexture;
}

namespace Textures {

class CDlgTexture;

// Whether the texture carries a label of its mesh's assembly (such textures are the label
// tools' own and are not offered here); filled at start-up, false for every texture while
// empty.
using LabelTextureTest = std::function<bool(const MStlTexture*)>;
void SetLabelTextureTest(LabelTextureTest test);
bool IsLabelTexture(const MStlTexture* texture);

// A texture's 3D record is a surface-texture entry of the target mesh's assembly: the
// project model displaces the surface by the picture where one exists. Its three values
// are the heights of the brightest and of the darkest grey and the resolution.
class TextureEditController : public TextureController, public I3DTextureOwner {
public:
    enum EditState : int32_t { kCreating = 0, kEditing = 1, kIdle = 2 };
    static constexpr unsigned kNoMarkedTriangles = 37316;
    static constexpr int32_t kCreateKind = 1048, kDeleteKind = 1049, kCommitKind = 1050;
    static constexpr int32_t kEditHistory = 60, kDeleteHistory = 61, kOffTrianglesHistory = 62;
    static constexpr int32_t kMarkingNotice = 20;
    static constexpr int32_t kAdd3DKind = 3004, kRemove3DKind = 3005, kEdit3DKind = 3006;
    static constexpr int32_t kAdded3DHistory = 88, kEdited3DHistory = 89, kRemoved3DHistory = 90;
    // Labels of the record's history lines: the name, then the three values.
    static constexpr unsigned k3DLabels[4] = {2180, 2181, 2182, 2183};

    TextureEditController();
    ~TextureEditController() override;

    // The one selected part of the active data set, else none; any open edit ends first.
    void EvaluateTarget();
    void SetTargetPart(CorvanCore::Part* part) { m_target = part; }

    MStlTexture* CreateTextureFromFile(const std::wstring& path);
    bool BeginEdit(MStlTexture* texture);
    void ApplyParameters(const TextureParameters& parameters, MStlTexture* texture, uint32_t flags);
    // Apply keeps the edit open on a fresh before-state; OK closes it.
    void CommitEdit(bool keepOpen);
    void CancelEdit();
    TextureParameters GetParameters(MStlTexture* texture, uint32_t flags) const;

    EditState GetEditState() const { return m_state; }
    MStlTexture* GetCurrent() const { return m_current; }
    // The text of the commit's history entry (the dialog's log).
    void SetLogProvider(std::function<std::wstring()> provider) { m_log = std::move(provider); }

    // The page's view.
    CorvanCore::Part* GetTargetPart() override { return m_target; }
    std::vector<MStlTexture*> GetTextures() override;
    TextureState GetState(MStlTexture* texture, uint32_t flags) override;
    void ApplyState(MStlTexture* texture, const TextureState& state, uint32_t flags) override;
    bool CreateTexture(const std::wstring& imageFile) override { return CreateTextureFromFile(imageFile) != nullptr; }
    bool EditTexture(MStlTexture* texture) override { return BeginEdit(texture); }
    void DeleteTextures(const std::vector<MStlTexture*>& textures) override;
    void ApplyTextures(const std::vector<MStlTexture*>& textures) override;
    bool Is3DTexture(MStlTexture* texture) override { return Find3DTexture(texture) != nullptr; }
    MNotifier& GetNotifier() override { return m_notifier; }
    void CreateTextureDialog(CWnd* parent) override;
    void ShowTextureDialog(bool show) override;
    void DestroyTextureDialog() override;
    CDlgTexture* GetDialog() const { return m_dialog.get(); }

    // The last entry of the target's assembly that holds the texture; null without one.
    HvnAM::SurfaceTexture* Find3DTexture(const MStlTexture* texture) const;
    // Each one step of its own; false (nothing done) without a target, for a texture that
    // already has a record (add) or has none (edit, remove).
    bool Add3DTexture(MStlTexture* texture);
    bool Edit3DTexture(MStlTexture* texture, const int32_t (&values)[3]);
    bool Remove3DTexture(MStlTexture* texture);
    // -0.2, 0.2 and 0.05 mm in internal units.
    static void Default3DValues(int32_t (&values)[3]);
    // The properties dialog's view of the current texture's record.
    bool GetTextureValues(float (&values)[3]) const override;
    void SetTextureValues(const float (&values)[3]) override;

    // The one controller while it lives (the texture modes report to it), else null.
    static TextureEditController* Current();

    // What the document and the model report: the target follows the selection, a new
    // texture's undo ends its edit, marking changes end an edit over marked triangles.
    void HandleDocumentCode(int32_t code, intptr_t value);
    void HandleModelNotice(INotification* notification);

private:
    MStlBase* TargetMesh() const;
    // The texture being made goes; an edited one gets its before-state back.
    void EndOpenEdit();
    void Discard(MStlTexture* texture);
    void Send(INotification&& notification) { m_notifier.Notify(&notification); }
    void ClearTarget();
    // The record's history lines: the name, and the three values in the user's unit.
    std::wstring Describe3D(const MStlTexture& texture, const HvnAM::SurfaceTexture* entry) const;
    void Drop3DRecord(MStlTexture* texture);
    // Textures left on no triangle, in every part of the active data set, go.
    void DropUnusedTextures();

    class Listener : public MListener {
    public:
        explicit Listener(TextureEditController& owner) : m_owner(owner) {}
        void OnNotify(INotification* notification) override;

    private:
        TextureEditController& m_owner;
    };

    CorvanCore::Part* m_target = nullptr;
    MStlTexture* m_current = nullptr;
    std::unique_ptr<TextureSnapshot> m_saved;
    EditState m_state = kIdle;
    std::function<std::wstring()> m_log;
    MNotifier m_notifier;
    Listener m_listener{*this};
    std::unique_ptr<CDlgTexture> m_dialog;
};

} // namespace Textures
