#pragma once
// The menu painter of the managed GUI: the skinned menu look with each command's image from
// the command registry and its first key as the shortcut beside the label.
#include "guicontrols/menus/MMenuEnhancer.h"
#include "guicontrols/skin/CSkinner.h"

class IImageList;
class MCommandInfoManager;

class MMenuEnhancerCIM : public MMenuEnhancer, public ISkinnable {
public:
    // The margin of the image column beside its images.
    static constexpr int kMarginExtra = 6;
    static constexpr int kDefaultImageWidth = 16;

    explicit MMenuEnhancerCIM(MCommandInfoManager* registry, bool largeImages = false);
    ~MMenuEnhancerCIM() override;

    // Every command with an image gets an entry with that image; the image size is the
    // list's in use.
    void LoadImages(MCommandInfoManager* registry);
    // False for anything but a menu item; true (and nothing drawn) for an item without entry.
    bool OnDrawItem(DRAWITEMSTRUCT* dis) override;

protected:
    // The text with the command's first key after a tab, replacing any shortcut it held.
    void _SetItemText(_MMenuItem* item, const CString& text) override;
    void SkinReloaded() override {}

private:
    IImageList* Images() const;
    void DrawBackground(CDC& dc, const CRect& rect, int imageWidth, bool highlighted, bool enabled);

    MCommandInfoManager* m_registry;
    bool m_largeImages;
};
