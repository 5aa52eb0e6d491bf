/*
 * Feeds the base menu painter with texts, images and measures taken from one command registry.
 * LoadImages records image indexes by command id, and _DrawImage later paints an index from the
 * list that Images picks, so both rest on m_registry and m_largeImages. The registry is a plain
 * pointer that is not deleted here; while it is null, texts stay as given and no image is drawn.
 */
#include "ui/guiframework/MMenuEnhancerCIM.h"

#include <algorithm>

#include "guicontrols/drawing/MControlDrawing.h"
#include "guicontrols/menus/MImageList.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/modules/Resource.h"
#include "ui/guiframework/MCommandInfoManager.h"

MMenuEnhancerCIM::MMenuEnhancerCIM(MCommandInfoManager* registry, bool largeImages)
    : m_registry(registry), m_largeImages(largeImages)
{
}

MMenuEnhancerCIM::~MMenuEnhancerCIM() = default;

IImageList* MMenuEnhancerCIM::Images() const
{
    return m_registry ? m_registry->GetImageList(m_largeImages ? 3 : 2) : nullptr;
}

void MMenuEnhancerCIM::LoadImages(MCommandInfoManager* registry)
{
    // A null registry changes nothing: the registry and image size of an earlier load stay in use.
    if (!registry)
        return;
    m_registry = registry;
    for (const auto& entry : registry->GetCommands()) {
        const MCommandInfo& command = *entry.second;
        if (command.imageIndex == -1 || command.globalId == uint32_t(-1))
            continue;
        _GetMenuItem(int(command.globalId), true)->image = command.imageIndex;
    }
    if (const IImageList* images = Images()) {
        m_imageWidth = int(images->GetItemWidth());
        m_imageHeight = int(images->GetItemHeight());
    }
}

void MMenuEnhancerCIM::_SetItemText(_MMenuItem* item, const CString& text)
{
    if (!item)
        return;
    // Stored first, so an unknown command or one without keys keeps the text as given, including a
    // shortcut already in it.
    item->text = text;
    const MCommandInfo* command = m_registry ? m_registry->FindCommand(uint32_t(item->command)) : nullptr;
    if (!command || command->keys.empty())
        return;
    std::wstring full = text.GetString();
    const size_t tab = full.find(L'\t');
    full =
        (tab == std::wstring::npos ? full : full.substr(0, tab)) + L"\t" + MCommandInfoManager::GetKeyText(*command, 0);
    item->text = full.c_str();
}

void MMenuEnhancerCIM::_AdjustDrawInfo(MDrawInfo& info) const
{
    const IImageList* images = Images();
    info.cellWidth = images ? int(images->GetItemWidth()) : kDefaultImageWidth;
    CSkinner& skin = const_cast<MMenuEnhancerCIM*>(this)->_GetSkinner();
    info.menuBackground = skin.GetColorWindow();
    info.checkedFrame = skin.GetColorHighlight();
    info.drawDefault = false;
    // A square as high as the item, less 2 on each side: an item 22 high at 0, 0 gets a box from 2
    // to 20 both ways.
    CRect box(info.item);
    box.right = box.left + box.Height();
    box.DeflateRect(2, 2);
    info.checkBox = box;
    info.checkMarkAt = POINT{info.item.left + 4, info.item.top + 3};
}

void MMenuEnhancerCIM::_DrawImage(CDC* dc, const MDrawInfo& info)
{
    // A disabled item is never passed on as selected, even when the selection is on it.
    if (IImageList* images = Images())
        images->Draw(*dc, info.image, CPoint(info.item.left + 3, info.item.top + 3), !info.enabled,
                     info.selected && info.enabled);
}
