#pragma once
// Owner-drawn popup menus with images. The window that owns a menu passes its menu messages
// here: WM_INITMENUPOPUP turns the menu's entries into owner-drawn ones (one record per
// command with its text, image and default flag), WM_MEASUREITEM and WM_DRAWITEM size and
// paint them, WM_MENUCHAR resolves their mnemonics. MMenuEnhancer paints the classic 3D
// look of the system colours with images from an image list; CMenuEnhancer2 the flat look
// of the skin with 32-bit images cut from PNG strips.
#include <map>
#include <memory>
#include <vector>

#include "guicontrols/GuiControlsExport.h"
#include "guicontrols/drawing/MControlDrawing.h"
#include "guicontrols/skin/CSkinner.h"
#include "platform/mfc/AfxControls.h"
#include "platform/mfc/CMenu.h"

// The record of one converted entry.
struct _MMenuItem {
    bool isDefault = false;
    int image = -1;
    int command = 0;
    CString text; // as the menu held it, the tab and the accelerator included
};

class HVN_GUI_API MMenuEnhancer {
public:
    static constexpr int kSubmenuId = 65000;  // every submenu entry
    static constexpr int kSeparatorId = 65001;
    static constexpr int kCaptionId = -4;     // centred text; never made by conversion
    static constexpr int kLastConverted = 61440; // above: the system commands, left alone

    // A cell of 20 x 20 unless a size is given; a non-zero bitmap gives the check mark of
    // checked entries without an image.
    explicit MMenuEnhancer(UINT checkMarkBitmap = 0, const CSize* imageSize = nullptr);
    virtual ~MMenuEnhancer();
    MMenuEnhancer(const MMenuEnhancer&) = delete;
    MMenuEnhancer& operator=(const MMenuEnhancer&) = delete;

    virtual bool OnMeasureItem(MEASUREITEMSTRUCT* mis);
    virtual bool OnDrawItem(DRAWITEMSTRUCT* dis);
    // PNG strips belong to CMenuEnhancer2: false here.
    virtual bool SetImageList(LPCWSTR pngName, int width, int height, int count);
    // A new list of the bitmap resource's cells (recoloured, masked by the face colour).
    virtual bool SetImageList(UINT bitmapId, int width, int height, int count);
    // The caller's list itself (attach) or a copy of it; the cell size from its image 0.
    bool SetImageList(CImageList* list, bool attach);

    void SetMenuWidth(unsigned width) { m_menuWidth = width; }
    unsigned GetMenuWidth() const { return m_menuWidth; }
    int GetImageWidth() const { return m_imageWidth; }
    int GetImageHeight() const { return m_imageHeight; }

    // The commands of an RT_TOOLBAR resource get the images of its bitmap in order.
    bool AddToolBarResource(UINT toolBarId);
    void AddImageCommandPair(int command, int image);
    void RemoveImageCommandPair(int command);
    // The record held under `second` moves to `first` and takes `second` as its image.
    void AddImageLink(int first, int second);
    // The record of a command (the shared one for submenus), null when there is none.
    const _MMenuItem* FindMenuItem(int command) const;

    void OnInitMenu(CMenu* menu);
    void OnInitMenuPopup(CMenu* menu, UINT index, BOOL systemMenu);
    // The position | MNC_EXECUTE << 16 of the owner-drawn entry whose mnemonic is the
    // character; 0 when none.
    LRESULT OnMenuChar(UINT character, UINT flags, CMenu* menu);

    // The rectangle's current picture embossed as a disabled image.
    static void DrawDisabledButton(CDC* dc, const CRect& rect);

protected:
    _MMenuItem* _GetMenuItem(int command, bool create);
    virtual void _SetItemText(_MMenuItem* item, const CString& text);
    CString* _GetPopupString(const CString& text, bool unused);
    void _RemoveMenuItem(int command) { RemoveImageCommandPair(command); }
    void _RemapMenu(CMenu* menu);
    void _DrawImage(CDC* dc, int image, const CRect& rect, bool enabled);
    // The record an owner-drawn entry stands for: the shared submenu record with the item
    // data's text, or the command's own record (null when there is none).
    _MMenuItem* RecordOf(UINT itemId, ULONG_PTR itemData);
    // The text's extent in the bold menu font, grown by 2 on every side.
    CSize MeasureText(const CString& text) const;
    static _MMenuItem& PopupItem();

    CFont m_menuFont;
    CFont m_boldFont;
    int m_imageWidth = 20;
    int m_imageHeight = 20;
    unsigned m_menuWidth = 0;
    CImageList* m_imageList = nullptr;
    CImageList m_checkMarks;
    std::map<int, std::unique_ptr<_MMenuItem>> m_items;
    bool m_listAttached = false;
    // Pooled texts of submenu entries; their addresses are the entries' item data.
    std::vector<std::unique_ptr<CString>> m_popupTexts;
};

// Per-entry overrides of the measured size.
struct ExtendedItemProperties {
    bool wordWrap = false; // the entry is `width` wide and its text wraps
    unsigned width = 0;    // with word wrap the width, else a minimum width
    float heightFactor = 1.0f;
};

// What the drawing steps of CMenuEnhancer2 share.
struct MDrawInfo {
    CFont* normalFont = nullptr;
    CFont* boldFont = nullptr;
    CString text;
    int image = -1;
    int cellWidth = 0;
    RECT item{};
    bool enabled = true;
    bool selected = false;
    bool checked = false;
    bool isDefault = false;
    bool wordWrap = false;
    // Whether an item in the default state is drawn (in the bold font) at all.
    bool drawDefault = true;
    // The colour roles of the skin the steps draw with.
    COLORREF menuBackground = 0;
    COLORREF marginBackground = 0;
    COLORREF checkedFrame = 0;
    COLORREF selectionBorder = 0;
    COLORREF checkFill = 0;
    // The check box of an item without image, and where the system's mark goes in it.
    RECT checkBox{};
    POINT checkMarkAt{};
};

class HVN_GUI_API CMenuEnhancer2 : public MMenuEnhancer, public ISkinnable {
public:
    CMenuEnhancer2();
    ~CMenuEnhancer2() override;

    bool OnMeasureItem(MEASUREITEMSTRUCT* mis) override;
    bool OnDrawItem(DRAWITEMSTRUCT* dis) override;
    // The strip of the module's current resource handle, cut into `count` cells of the size;
    // its images continue the numbering of those held. False when the strip is missing or
    // does not have exactly `count` cells (the cell size is taken all the same).
    bool SetImageList(LPCWSTR pngName, int width, int height, int count) override;
    bool SetImageList(UINT resourceId, int width, int height, int count) override;
    using MMenuEnhancer::SetImageList;

    ExtendedItemProperties GetExtendedItemProperties(unsigned command) const;
    void SetExtendedItemProperties(unsigned command, const ExtendedItemProperties& properties);
    size_t GetImageCount() const { return m_images.size(); }

    // The resource type of PNG strips.
    static wchar_t m_resource_type[8];

protected:
    // The hook through which a derived painter changes fonts, states, image or text.
    virtual void _AdjustDrawInfo(MDrawInfo& info) const;
    void SkinReloaded() override {}

    bool _ReadPng(CGuiImage** image, UINT& count, HMODULE module, LPCWSTR name);
    CGuiImage* _GetImage(int index) const;
    void _DrawBackground(CDC* dc, const MDrawInfo& info);
    void _DrawItemSeperator(CDC* dc, const MDrawInfo& info);
    void _DrawItemNormal(CDC* dc, const MDrawInfo& info);
    virtual void _DrawImage(CDC* dc, const MDrawInfo& info);
    void _DrawCheckMark(CDC* dc, const MDrawInfo& info);
    void _DrawText(CDC* dc, const MDrawInfo& info);

    std::map<unsigned, std::unique_ptr<CGuiImage>> m_images;
    int m_cellHeight = 0;
    int m_cellWidth = 0;
    std::map<unsigned, ExtendedItemProperties> m_extended;
};
