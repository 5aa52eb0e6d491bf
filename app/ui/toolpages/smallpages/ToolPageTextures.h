#pragma once
// The docked textures page: the list of the texturing target part's textures (shown, number,
// name, 3D) and the buttons that mark, create, edit, delete and apply them. The textures,
// their target part and the texture dialog belong to the texturing component's controller;
// the page is its list and follows its notices.
#include <memory>
#include <vector>

#include "guicontrols/lists/MCtrlReport.h"
#include "model/scene/core/Notifications.h"
#include "ui/controlkit/docking/CDockToolBox.h"
#include "ui/toolpages/smallpages/TextureController.h"

namespace Textures {

class CToolPageTextures : public CDockToolPage, public MListener {
public:
    static constexpr const wchar_t* kToolSheetId = L"View.Toolsheet.Annotation.Textures";
    static constexpr UINT kTemplate = 1329;
    static constexpr int kPageHeight = 180;
    static constexpr UINT kList = 1340;
    static constexpr UINT kMark = 5815, kNew = 5816, kEdit = 5817, kDelete = 5818, kApply = 5820;
    static constexpr UINT kPictures = 452;
    enum Column : int { kShownColumn = 0, kNumberColumn = 1, kNameColumn = 2, k3DColumn = 3 };

    CToolPageTextures();
    ~CToolPageTextures() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnUpdateCmdUI() override;
    void OnNotify(INotification* notification) override;

    // Not with the renderer types 1 and 2, nor without the texturing component.
    bool AreTexturesAvailable() const;
    void ApplyEnableRule();
    void FillList();
    MCtrlReport& GetList() { return m_list; }
    TextureController* GetController() { return m_controller.get(); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    std::vector<MStlTexture*> SelectedTextures();
    bool TargetHasMarks();
    void EditSelected();
    void CreateFromImage();
    // The list's change notice; true when it is handled here.
    bool OnListChanged(const NMLISTVIEW& change);
    void FollowSelection();
    void Apply(MStlTexture* texture, const TextureState& state, uint32_t flags);
    void Enable(UINT id, bool on);

    std::unique_ptr<TextureController> m_controller;
    MCtrlReport m_list;
    CImageList m_images;
    bool m_pending = false;
    bool m_listening = false;
    bool m_filling = false;
};

} // namespace Textures
