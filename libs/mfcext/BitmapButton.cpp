/*
 * Draws buttons from bitmaps chosen by look and, for switch buttons, by check state as well. Draw
 * asks its cache, which answers from a table of four entries or, for a look requested for the
 * first time, from the bitmap set. The normal image is fetched during construction, so both caches
 * have a picture that Draw can fall back on.
 */
#include "mfcext/BitmapButton.h"

#include "platform/win/controls/Controls.h"

namespace MFCA {

namespace {
// Marks an entry not yet looked up (null is a valid answer: no image).
Gdiplus::Bitmap* const NotLooked = reinterpret_cast<Gdiplus::Bitmap*>(~uintptr_t(0));

// Indexed by the draw state, so the order in all three tables must match the DrawState values 0 to
// 3.
const char* const PlainKeys[4] = {"_NORMAL", "_PUSHED", "_HOVERED", "_DISABLED"};
const char* const OnKeys[4] = {"_NORMAL_ON", "_PUSHED_ON", "_HOVERED_ON", "_DISABLED_ON"};
const char* const OffKeys[4] = {"_NORMAL_OFF", "_PUSHED_OFF", "_HOVERED_OFF", "_DISABLED_OFF"};

void Fill(Gdiplus::Bitmap** entries, IBitmapSet& set, const char* const* keys)
{
    entries[0] = set.GetBitmapForKey(keys[0]);
    if (!entries[0])
        throw std::logic_error("bitmap set does not contain image(s) for normal state");
    entries[1] = entries[2] = entries[3] = NotLooked;
}
} // namespace

BitmapButtonDrawer::BitmapButtonDrawer(IBitmapCache* cache) : cache_(cache) {}
BitmapButtonDrawer::~BitmapButtonDrawer() = default;

// These three ask the same cache as Draw, so a query may load the image. For a switch button the
// answer covers the current check state only.
bool BitmapButtonDrawer::IsSupportPushed(Button& b) { return cache_->Get(b, Button::DRAW_PUSHED) != nullptr; }
bool BitmapButtonDrawer::IsSupportHovered(Button& b) { return cache_->Get(b, Button::DRAW_HOVERED) != nullptr; }
bool BitmapButtonDrawer::IsSupportDisabled(Button& b) { return cache_->Get(b, Button::DRAW_DISABLED) != nullptr; }

void BitmapButtonDrawer::Draw(Button& button, Button::DrawState look, Gdiplus::Graphics& graphics)
{
    Gdiplus::Bitmap* bitmap = cache_->Get(button, look);
    if (!drawer_) {
        // Alignment styles are read once, at the first paint.
        drawer_ = std::make_unique<ViewImageDrawer>();
        DWORD style = static_cast<DWORD>(::GetWindowLongW(button.m_hWnd, GWL_STYLE));
        unsigned short bind = 0, stretch = 0;
        // BS_CENTER is BS_LEFT and BS_RIGHT together, so the masked field is compared whole rather
        // than bit by bit. With neither bit set the image is stretched; the vertical styles below
        // work alike.
        switch (style & 0x300) {
        case BS_LEFT: bind |= ViewImageDrawer::BIND_LEFT; break;
        case BS_RIGHT: bind |= ViewImageDrawer::BIND_RIGHT; break;
        case BS_CENTER: stretch |= ViewImageDrawer::SHRINK_H; break;
        default: stretch |= ViewImageDrawer::STRETCH_H; break;
        }
        switch (style & 0xC00) {
        case BS_TOP: bind |= ViewImageDrawer::BIND_TOP; break;
        case BS_BOTTOM: bind |= ViewImageDrawer::BIND_BOTTOM; break;
        case BS_VCENTER: stretch |= ViewImageDrawer::SHRINK_V; break;
        default: stretch |= ViewImageDrawer::STRETCH_V; break;
        }
        drawer_->SetBindFlags(bind);
        drawer_->SetStretchFlags(stretch);
    }
    // A switch button's look without an image for this check state draws its normal one.
    if (!bitmap)
        bitmap = cache_->Get(button, Button::DRAW_NORMAL);
    if (bitmap)
        drawer_->DrawImage(*bitmap, button, graphics, nullptr);
}

BitmapButtonDrawer::BitmapCache<1>::BitmapCache(IBitmapSet* set) : BitmapCache(set, PlainKeys) {}

BitmapButtonDrawer::BitmapCache<1>::BitmapCache(IBitmapSet* set, const char* const* keys) : set_(set)
{
    Fill(entries_, *set_, keys);
}

BitmapButtonDrawer::BitmapCache<1>::~BitmapCache() = default;

void BitmapButtonDrawer::BitmapCache<1>::CheckLook(Button::DrawState look)
{
    // The cast turns a negative value into a large one, so one test guards both ends of the
    // tables.
    if (static_cast<unsigned>(look) > 3)
        throw std::logic_error("unexpected draw state");
}

Gdiplus::Bitmap* BitmapButtonDrawer::BitmapCache<1>::Lookup(Gdiplus::Bitmap** entries, const char* const* keys,
                                                            Button::DrawState look, const char* fallback)
{
    // A reference, so the answer is written back and even a null is remembered. For a switch that
    // is on with look 1, _PUSHED_ON is tried first, then _PUSHED.
    Gdiplus::Bitmap*& e = entries[look];
    if (e == NotLooked) {
        e = set_->GetBitmapForKey(keys[look]);
        if (!e && fallback)
            e = set_->GetBitmapForKey(fallback);
    }
    return e;
}

Gdiplus::Bitmap* BitmapButtonDrawer::BitmapCache<1>::Get(Button&, Button::DrawState look)
{
    CheckLook(look);
    return Lookup(entries_, PlainKeys, look, nullptr);
}

BitmapButtonDrawer::BitmapCache<0>::BitmapCache(IBitmapSet* set) : BitmapCache<1>(set, OnKeys)
{
    // The base has already taken the set and filled entries_ with the on images. If this throws,
    // the base is destroyed and frees the set. Both _NORMAL_ON and _NORMAL_OFF are therefore
    // required.
    Fill(off_, *set_, OffKeys);
}

Gdiplus::Bitmap* BitmapButtonDrawer::BitmapCache<0>::Get(Button& button, Button::DrawState look)
{
    CheckLook(look);
    // Unchecked cast: this cache may serve only buttons derived from SwitchButton, as
    // _CreateDrawDelegate arranges.
    bool on = static_cast<SwitchButton&>(button).GetCheck();
    return Lookup(on ? entries_ : off_, on ? OnKeys : OffKeys, look, PlainKeys[look]);
}

// Dynamic creation needs a default constructor, which the default arguments in the class
// declarations provide.
IMPLEMENT_DYNCREATE(BmpPushButton, PushButton)
IMPLEMENT_DYNCREATE(BmpTouchButton, TouchButton)
IMPLEMENT_DYNCREATE(BmpRadioButton, RadioButton)
IMPLEMENT_DYNCREATE(BmpCheckBox, CheckBox)

} // namespace MFCA
