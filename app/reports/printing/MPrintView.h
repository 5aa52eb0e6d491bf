#pragma once
// The page of the 3D view's print command: with exactly one part selected, a line per print
// label ("name:value" for that part) and, printing to scale, a scale line at the top in the
// label font; below it the view rendered off screen
// at the print quality, at a true scale when asked and in black on white when the settings
// ask for a white background.
#include <string>

#include "guicontrols/printing/MPrint.h"
#include "platform/win/LogFont.h"

class CCorvanView;

class MPrintView : public MPrint {
public:
    static constexpr UINT kScaleCaption = 38953;

    MPrintView(CCorvanView& view, const LOGFONTW& labelFont) : m_view(view), m_labelFont(labelFont) {}
    MPrintView(const MPrintView&) = delete;
    MPrintView& operator=(const MPrintView&) = delete;

    void DrawPage(MPrintInfo& info) override;

    bool isScale = false;
    // Model length per paper length: 2 draws the model at half size.
    float scale = 1.0f;
    std::wstring scaleText = L"1 : 1";

    // The model extent (internal units, 10000 a millimetre) `pixels` printer pixels cover at
    // `dpi` and the scale.
    static long ModelExtent(int pixels, int dpi, float scale);

private:
    CCorvanView& m_view;
    const LOGFONTW& m_labelFont;
};
