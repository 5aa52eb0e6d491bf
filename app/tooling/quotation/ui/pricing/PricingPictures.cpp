/*
 * Shows resource bitmaps on a dialog page in place of placeholder controls. Load must run once the
 * controls exist; Paint then asks the hidden placeholders for the positions.
 */
#include "tooling/quotation/ui/pricing/PricingPictures.h"

#include <cstdlib>

#include "visual/Bitmap.h"

namespace quotation::pricing {

PricingPictures::PricingPictures() = default;
// Defined where vis::IVBitmap is complete, which deleting the pictures requires.
PricingPictures::~PricingPictures() = default;

void PricingPictures::Load(CWnd& page, UINT firstPlaceholder)
{
    m_first = firstPlaceholder;
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    const PALETTEENTRY background{GetRValue(face), GetGValue(face), GetBValue(face), 0};
    for (size_t i = 0; i < m_pictures.size(); ++i) {
        auto picture = std::make_unique<vis::IVBitmap>();
        // A picture that fails to load leaves its slot empty and its placeholder visible.
        if (!picture->LoadBitmapResource(kResources[i])) {
            m_pictures[i].reset();
            continue;
        }
        // The top-left pixel carries the picture's background colour.
        picture->SetPixelPaletteColour(background, 0, 0);
        m_pictures[i] = std::move(picture);
        if (CWnd* placeholder = page.GetDlgItem(int(m_first + UINT(i))))
            placeholder->ShowWindow(SW_HIDE);
    }
}

int PricingPictures::LoadedCount() const
{
    int n = 0;
    for (const auto& p : m_pictures)
        n += p ? 1 : 0;
    return n;
}

void PricingPictures::Paint(CWnd& page)
{
    // Constructed even with nothing to draw: it validates the window, without which WM_PAINT would
    // keep coming.
    CPaintDC dc(&page);
    for (size_t i = 0; i < m_pictures.size(); ++i) {
        vis::IVBitmap* picture = m_pictures[i].get();
        CWnd* placeholder = page.GetDlgItem(int(m_first + UINT(i)));
        if (!picture || !placeholder)
            continue;
        CRect r;
        placeholder->GetWindowRect(&r);
        page.ScreenToClient(&r);
        if (picture->BeginDraw(&dc)) {
            // The height is negative in a top-down bitmap: -64 means 64 rows.
            const int rows = std::abs(picture->Info().header.biHeight);
            picture->Draw(&dc, r.left, r.top, picture->Width(), rows, picture->Width(), rows);
        }
        picture->EndDraw(&dc);
    }
}

} // namespace quotation::pricing
