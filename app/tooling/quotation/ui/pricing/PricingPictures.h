#pragma once
// The three part-size pictures the construction and electrodes pages draw below their size
// columns: loaded once per page window with their background blended into the button face,
// each painted one to one at the top-left of its placeholder.
#include <array>
#include <memory>

#include "platform/mfc/CWnd.h"

namespace vis {
class IVBitmap;
}

namespace quotation::pricing {

class PricingPictures {
public:
    static constexpr std::array<UINT, 3> kResources{766, 767, 768};

    PricingPictures();
    ~PricingPictures();
    PricingPictures(const PricingPictures&) = delete;
    PricingPictures& operator=(const PricingPictures&) = delete;

    // `firstPlaceholder` and the two identifiers after it mark where the pictures go on
    // `page`. A placeholder whose picture loaded is hidden: its own background, painted
    // after the page, would cover the picture.
    void Load(CWnd& page, UINT firstPlaceholder);
    // Paints the loaded ones into the page; a missing resource or placeholder is skipped.
    void Paint(CWnd& page);
    int LoadedCount() const;

private:
    std::array<std::unique_ptr<vis::IVBitmap>, 3> m_pictures;
    UINT m_first = 0;
};

} // namespace quotation::pricing
