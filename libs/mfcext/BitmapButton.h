/*
 * Joins a button class to a set of images. The BitmapButton template derives from the button,
 * creates its window and installs a drawer, which gets the picture for each paint from a cache.
 * Ownership is a chain: the button deletes its drawer, the drawer owns the cache and the cache
 * owns the set, so replacing or dropping the drawer frees everything behind it.
 */
#pragma once
// Buttons that draw one bitmap per look from a bitmap set; switch buttons have a bitmap
// per look and check state, falling back to the look's shared one.
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "mfcext/BitmapSet.h"
#include "mfcext/Button.h"
#include "mfcext/Drawers.h"

namespace MFCA {

class HVN_MFCA_API BitmapButtonDrawer : public Button::IDrawDelegate {
public:
    class HVN_MFCA_API IBitmapCache {
    public:
        virtual ~IBitmapCache() = default;
        // Null when the set has no image for the look; throws for a look above 3.
        virtual Gdiplus::Bitmap* Get(Button& button, Button::DrawState look) = 0;
    };

    // Looks up each look once; owns the set. Throws when the normal image is missing.
    template <int Plain>
    class BitmapCache;

    explicit BitmapButtonDrawer(IBitmapCache* cache);
    ~BitmapButtonDrawer() override;

    bool IsSupportPushed(Button& button) override;
    bool IsSupportHovered(Button& button) override;
    bool IsSupportDisabled(Button& button) override;
    void Draw(Button& button, Button::DrawState look, Gdiplus::Graphics& graphics) override;

private:
    std::unique_ptr<IBitmapCache> cache_;
    // Empty until the first Draw, because the window's alignment styles are needed to set it up.
    std::unique_ptr<ViewImageDrawer> drawer_;
};

// For buttons without a check state. The switch version below derives from this one and reuses its
// set, table and lookup.
template <>
class HVN_MFCA_API BitmapButtonDrawer::BitmapCache<1> : public BitmapButtonDrawer::IBitmapCache {
public:
    explicit BitmapCache(IBitmapSet* set);
    ~BitmapCache() override;
    Gdiplus::Bitmap* Get(Button& button, Button::DrawState look) override;

protected:
    struct Part;
    BitmapCache(IBitmapSet* set, const char* const* keys);
    static void CheckLook(Button::DrawState look);
    Gdiplus::Bitmap* Lookup(Gdiplus::Bitmap** entries, const char* const* keys, Button::DrawState look, const char* fallback);

    std::unique_ptr<IBitmapSet> set_;
    // Borrowed from set_, which must outlive them. An entry is a bitmap, null for no image, or the
    // marker for not yet looked up.
    Gdiplus::Bitmap* entries_[4];
};

template <>
class HVN_MFCA_API BitmapButtonDrawer::BitmapCache<0> : public BitmapButtonDrawer::BitmapCache<1> {
public:
    explicit BitmapCache(IBitmapSet* set);
    Gdiplus::Bitmap* Get(Button& button, Button::DrawState look) override;

private:
    // The images for the unchecked state; in this class the inherited entries_ holds those for the
    // checked state.
    Gdiplus::Bitmap* off_[4];
};

// T has to be one of the Button classes, since the template relies on its CreateEx and on its draw
// delegate.
template <class T>
class BitmapButton : public T {
public:
    BitmapButton() = default;
    // As a template this is compiled only where it is used, so a T without a one-argument
    // constructor works too.
    template <class A>
    explicit BitmapButton(A arg) : T(arg) {}
    // The window goes first, so a hovered or pressed button accepts losing its drawer.
    ~BitmapButton() override
    {
        if (::IsWindow(this->m_hWnd))
            this->DestroyWindow();
        SetBitmaps(nullptr);
    }

    // Converts the edges of rect into a position and a size: left 10 and right 110 give x 10 and
    // width 100. WS_CHILD is added to any style given, so Windows will not create the button
    // without a parent.
    bool Create(const RECT& rect, CWnd* parent, UINT id, DWORD exStyle = 0, DWORD style = WS_VISIBLE)
    {
        return T::CreateEx(exStyle, Button::GetClassNameW(), L"", style | WS_CHILD, rect.left, rect.top,
                           rect.right - rect.left, rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id))) != FALSE;
    }

    void SetBitmaps(IBitmapSet* set)
    {
        std::unique_ptr<IBitmapSet> owned(set);
        std::unique_ptr<BitmapButtonDrawer> next;
        // The new drawer is complete before the button is touched, so a set without its normal
        // image throws here and leaves the old pictures in use.
        if (owned)
            next.reset(_CreateDrawDelegate(owned.release()));
        Button::IDrawDelegate* previous = this->GetDrawDelegate();
        this->SetDrawDelegate(next.get());
        next.release();
        // Deleted last, once the button no longer points to it. Whatever delegate was installed is
        // deleted, so one set directly on the button must have been created with new.
        delete previous;
    }
    void SetBitmapsFromFiles(const char* prefix, const wchar_t* folder, const char* suffix)
    {
        IBitmapSet* set = CreateBitmapSet(prefix, folder, suffix);
        if (!set)
            throw std::runtime_error("failed to create bitmaps from files");
        SetBitmaps(set);
    }
    void SetBitmapsFromResources(const char* prefix, const char* type, HINSTANCE module, WORD language)
    {
        IBitmapSet* set = CreateBitmapSet(prefix, type, module, language);
        if (!set)
            throw std::runtime_error("failed to create bitmaps from resources");
        SetBitmaps(set);
    }

protected:
    // The cache owns the set from here on, also when this throws.
    BitmapButtonDrawer* _CreateDrawDelegate(IBitmapSet* set)
    {
        // Picks the cache at compile time; the one chosen for 0 casts its button to SwitchButton,
        // so the choice must follow the base class.
        constexpr int plain = std::is_base_of_v<SwitchButton, T> ? 0 : 1;
        return new BitmapButtonDrawer(new BitmapButtonDrawer::BitmapCache<plain>(set));
    }
};

class HVN_MFCA_API BmpPushButton : public BitmapButton<PushButton> {
    DECLARE_DYNCREATE(BmpPushButton)
};
class HVN_MFCA_API BmpTouchButton : public BitmapButton<TouchButton> {
    DECLARE_DYNCREATE(BmpTouchButton)
public:
    explicit BmpTouchButton(DWORD intervalMs = 0) : BitmapButton<TouchButton>(intervalMs) {}
};
class HVN_MFCA_API BmpRadioButton : public BitmapButton<RadioButton> {
    DECLARE_DYNCREATE(BmpRadioButton)
public:
    explicit BmpRadioButton(bool checked = false) : BitmapButton<RadioButton>(checked) {}
};
class HVN_MFCA_API BmpCheckBox : public BitmapButton<CheckBox> {
    DECLARE_DYNCREATE(BmpCheckBox)
public:
    explicit BmpCheckBox(bool checked = false) : BitmapButton<CheckBox>(checked) {}
};

} // namespace MFCA
