#pragma once
// Fonts in settings files: a logical font with a colour, written as one element of fifteen
// children ("Height" ... "FaceName", "Color") and read back child by child; the font sized
// in millimetres adds a sixteenth, "Size", which is stored beside the logical font and never
// converted into its height. Empty or unreadable children leave their fields as they were.
#include <string>

#include "guicontrols/GuiControlsExport.h"
#include "common/MColor.h"
#include "platform/win/LogFont.h"
#include "xmlpersist/SAXPersist.h"

class HVN_GUI_API MLogFont : public ISAXPersist {
public:
    // Every byte of the logical font 0, the colour (-1, -1, -1, -1).
    MLogFont();
    MLogFont(const MLogFont& other);
    MLogFont& operator=(const MLogFont& other);
    ~MLogFont() override;

    void SetLogFont(LOGFONTW font) { m_font = font; }
    LOGFONTW GetLogFont() const { return m_font; }
    void SetColor(MColor colour) { m_colour = colour; }
    MColor GetColor() const { return m_colour; }

    // The element of that name with the children; true.
    virtual bool WriteFont(const wchar_t* tag, MSAXWriter& writer) const;
    // "LogFont" (the enclosing element) is taken as it is; the children go to their fields.
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    // A heap copy the caller owns.
    virtual MLogFont* Clone() const;

    // The longest face name kept: the record holds 32 UTF-16 units with the terminator.
    static constexpr size_t kFaceNameUnits = 31;
    // The face name cut to what the record holds, never inside a character.
    static void SetFaceName(LOGFONTW& font, const std::wstring& name);

protected:
    virtual void _WriteLogFont(MSAXWriter& writer) const;
    // False for a name that is none of the fifteen.
    virtual bool _HandleTagLogFont(const std::wstring& tag, MSAXReader& reader);

    LOGFONTW m_font;
    MColor m_colour;
};

class HVN_GUI_API MFontMillimeters : public MLogFont {
public:
    MFontMillimeters() = default;
    MFontMillimeters(const MFontMillimeters& other) = default;
    MFontMillimeters& operator=(const MFontMillimeters& other) = default;
    ~MFontMillimeters() override;

    void SetSize(float size) { m_size = size; }
    float GetSize() const { return m_size; }

    bool WriteFont(const wchar_t* tag, MSAXWriter& writer) const override;
    // The fifteen and "Size"; anything else, the enclosing element too, is refused.
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    MLogFont* Clone() const override;

private:
    float m_size = 0.0f;
};
