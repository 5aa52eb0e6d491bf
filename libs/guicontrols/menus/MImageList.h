#pragma once
// Image lists of the owner-drawn controls. IImageList draws equal-sized images by index:
// MImageList from bitmap resources made transparent by a mask colour, MImageListAlpha from
// 32-bit PNG strips with per-pixel alpha (faded when disabled, lifted when hot).
// MImageListComposer builds an image list on demand from keys (bitmap, cell, base colour,
// mask colour): a key's image is recoloured and added once, shared by all its holders,
// recomposed in place when nobody holds it, purged when too many are free; the control that
// shows the images hears (IControlUpdater) when indices move.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "guicontrols/GuiControlsExport.h"
#include "guicontrols/drawing/MControlDrawing.h"
#include "platform/mfc/AfxControls.h"

class HVN_GUI_API IImageList {
public:
    virtual ~IImageList() = 0;
    virtual bool Create(long width) = 0;
    virtual bool Add(HINSTANCE module, LPCWSTR name) = 0;
    virtual void Draw(CDC& dc, long index, CPoint at, bool disabled, bool hot) const = 0;
    virtual long GetItemCount() const = 0;
    virtual long GetItemWidth() const = 0;
    virtual long GetItemHeight() const = 0;
};

class HVN_GUI_API MImageList : public IImageList {
public:
    explicit MImageList(COLORREF mask);
    ~MImageList() override;
    MImageList(const MImageList&) = delete;
    MImageList& operator=(const MImageList&) = delete;

    bool Create(long width) override;
    // The bitmap of the resource chain cut into images of the item width; the first one
    // sets the height. False (the list unchanged) when nothing could be added.
    bool Add(HINSTANCE module, LPCWSTR name) override;
    // Transparently; the disabled and hot looks do not apply.
    void Draw(CDC& dc, long index, CPoint at, bool disabled, bool hot) const override;
    // 0 before the first successful Add.
    long GetItemCount() const override;
    long GetItemWidth() const override { return m_width; }
    long GetItemHeight() const override { return m_height; }

private:
    long m_width = 0;
    long m_height = 0;
    std::unique_ptr<CImageList> m_list;
    COLORREF m_mask;
};

class HVN_GUI_API MImageListAlpha : public IImageList {
public:
    // The resource type of the strips (kept, not copied).
    explicit MImageListAlpha(const wchar_t* resourceType);
    ~MImageListAlpha() override;
    MImageListAlpha(const MImageListAlpha&) = delete;
    MImageListAlpha& operator=(const MImageListAlpha&) = delete;

    bool Create(long width) override;
    // A PNG strip of whole cells (or as high as the item height); false leaves the list.
    bool Add(HINSTANCE module, LPCWSTR name) override;
    // Exactly `cells` cells from the strip: its first ones, blank past its end, all blank
    // without it (false then), so the lists filled side by side keep one index.
    bool AddCells(HINSTANCE module, LPCWSTR name, long cells);
    // Counted in whole cells across the strips in the order they were added; beyond the
    // last nothing.
    void Draw(CDC& dc, long index, CPoint at, bool disabled, bool hot) const override;
    long GetItemCount() const override { return m_count; }
    long GetItemWidth() const override { return m_width; }
    long GetItemHeight() const override { return m_height; }

private:
    long m_width = 0;
    long m_height = 0;
    long m_count = 0;
    // Each strip with the cells it counts for (null: blank cells).
    std::vector<std::pair<std::unique_ptr<CGuiImage>, long>> m_strips;
    const wchar_t* m_resourceType;
};

class HVN_GUI_API MImageListComposer {
public:
    // A base or mask colour of none.
    static constexpr COLORREF kNoColor = 0xFF000000u;
    static constexpr COLORREF kNoColorToo = 0xFE000000u; // also none as a base colour

    class HVN_GUI_API IControlUpdater {
    public:
        virtual ~IControlUpdater() = default;
        // Just before the image at the index goes while a higher one is still held: every
        // index above it will be one lower, and nothing may refer to it any more.
        virtual void OnDeleteImage(int index) = 0;
    };

    struct Slot {
        COLORREF base = 0;
        COLORREF mask = 0;
        uint16_t bitmap = 0;
        uint16_t cell = 0;
        int16_t uses = 0;
        bool pinned = false;
        bool SameKey(const Slot& other) const
        {
            return base == other.base && mask == other.mask && bitmap == other.bitmap && cell == other.cell;
        }
        bool Free() const { return uses == 0 && !pinned; }
    };

    explicit MImageListComposer(unsigned spareThreshold = 2);
    ~MImageListComposer();
    MImageListComposer(const MImageListComposer&) = delete;
    MImageListComposer& operator=(const MImageListComposer&) = delete;

    // The list in use: the caller's or the composer's own, created with cells of the size
    // when it has no handle yet.
    CImageList* Init(unsigned cellWidth, unsigned height, unsigned flags, CImageList* list = nullptr);
    CImageList* InitFromBitmapSize(UINT bitmap, unsigned count, unsigned flags, CImageList* list = nullptr);
    // The bitmap's `count` cells added at once as free slots of their keys.
    CImageList* InitStaticBitmaps(UINT bitmap, unsigned count, COLORREF base, COLORREF mask, unsigned flags,
                                  CImageList* list = nullptr);
    CImageList& GetImageList() { return *m_list; }
    void SetControlUpdater(IControlUpdater* updater) { m_updater = updater; }

    // The key's image index with a hold taken (pinned: one uncounted hold); -1 when the
    // image cannot be composed (no such bitmap, or a cell beyond it).
    int GetImage(bool pinned, UINT bitmap, UINT cell, COLORREF base, COLORREF mask);
    // Drops a hold, then purges; an index without slot or a key without image is ignored.
    void ReleaseImage(bool pinned, int index);
    void ReleaseImage(bool pinned, UINT bitmap, UINT cell, COLORREF base, COLORREF mask);
    // Moves the caller's hold at the index to the key; -1 for an index without slot (or
    // an image that cannot be composed).
    int ReplaceImage(int index, bool pinned, UINT bitmap, UINT cell, COLORREF base, COLORREF mask);
    // Pinned: the pinned slots; else those held by counted holds only.
    int GetImageCount(bool pinned) const;
    // With more free slots than the threshold, every free slot goes.
    void DeleteUnusedSlots();
    void Clear();
    const std::vector<Slot>& GetSlots() const { return m_slots; }

    // The bitmap with its greys recoloured by the base colour and the mask colour made the
    // window colour (unless the list masks); false when no bitmap was loaded.
    bool LoadMappedBitmap(CBitmap& bitmap, UINT id, COLORREF base, COLORREF mask, CSize* size = nullptr);

protected:
    Slot* _Add(const Slot& key, int& index, bool replace);
    Slot* _Find(const Slot& key, int& index);
    size_t _FindUnusedSlot(bool append);
    static void _ReleaseImage(Slot& slot, bool pinned);

private:
    static Slot Key(UINT bitmap, UINT cell, COLORREF base, COLORREF mask);
    void Hold(Slot& slot, bool pinned);
    CImageList* UseList(CImageList* list, int cellWidth, int height);

    IControlUpdater* m_updater = nullptr;
    unsigned m_threshold;
    CImageList* m_list;
    CImageList m_ownList;
    std::vector<Slot> m_slots;
    unsigned m_flags = 0;
    uint16_t m_cellWidth = 0;
};
