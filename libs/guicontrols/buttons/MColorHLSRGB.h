#pragma once
// One colour as red, green, blue and as hue, lightness, saturation, all fractions of 0 to 1
// (hue a fraction of a full turn); every setter of one half recomputes the other.
#include "guicontrols/GuiControlsExport.h"
#include "common/MColor.h"
#include "platform/win/Types.h"

class HVN_GUI_API MColorHLSRGB {
public:
    // Red, green and blue -1 (unset); hue, lightness and saturation 0.
    MColorHLSRGB() = default;
    // Each channel rounded to a byte first; alpha is ignored.
    explicit MColorHLSRGB(const MColor& colour);

    void SetRGB(long red, long green, long blue);
    void SetRGB(float red, float green, float blue);
    void SetCOLORREF(COLORREF colour);
    // Hue, lightness, saturation: 0 to 255 each; hue in degrees with fractions; fractions.
    void SetHLS(long hue, long lightness, long saturation);
    void SetHLS(long hueDegrees, float lightness, float saturation);
    void SetHLS(float hue, float lightness, float saturation);

    // Bytes are rounded (x 255 + 0.5, truncated).
    void GetRGB(long& red, long& green, long& blue) const;
    void GetRGB(float& red, float& green, float& blue) const;
    void GetHLS(long& hue, long& lightness, long& saturation) const;
    void GetHLS(float& hue, float& lightness, float& saturation) const;
    long GetRedByte() const;
    long GetGreenByte() const;
    long GetBlueByte() const;
    // Truncated, not rounded: a channel of 0.999 packs as 254.
    operator unsigned long() const;
    // Alpha 1.
    MColor GetMColor() const;

private:
    void _RGBtoHLS();
    void _HLStoRGB();
    static float _RGBValue(float m1, float m2, float hue);

    float m_red = -1.0f;
    float m_green = -1.0f;
    float m_blue = -1.0f;
    float m_hue = 0.0f;
    float m_saturation = 0.0f;
    float m_lightness = 0.0f;
};
