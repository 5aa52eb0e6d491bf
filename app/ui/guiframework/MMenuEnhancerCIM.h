#pragma once
// The menu painter of the managed GUI: the flat menu look of the controls library, drawn on
// the menu background of the window colour, with each command's image from the command
// registry and its first key as the shortcut beside the label.
#include "guicontrols/menus/MMenuEnhancer.h"
#include "guicontrols/skin/CSkinner.h"

class IImageList;
class MCommandInfoManager;

class MMenuEnhancerCIM : public CMenuEnhancer2 {
public:
    // The margin of the image column beside its images.
    static constexpr int kMarginExtra = 6;
    static constexpr int kDefaultImageWidth = 16;

    explicit MMenuEnhancerCIM(MCommandInfoManager* registry, bool largeImages = false);
    ~MMenuEnhancerCIM() override;

    // Every command with an image gets an entry with that image; the image size is the
    // list's in use.
    void LoadImages(MCommandInfoManager* registry);
protected:
    // The text with the command's first key after a tab, replacing any shortcut it held.
    void _SetItemText(_MMenuItem* item, const CString& text) override;
    // The registry's image width (16 without images), the window colour behind the items,
    // the check box in the item's height at its left; an item in the default state is not
    // drawn.
    void _AdjustDrawInfo(MDrawInfo& info) const override;
    void _DrawImage(CDC* dc, const MDrawInfo& info) override;

private:
    IImageList* Images() const;

    MCommandInfoManager* m_registry;
    bool m_largeImages;
};
