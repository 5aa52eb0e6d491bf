#pragma once
// The text annotation item: it owns a text drawing object hanging on an anchor point, the
// point the text may be fixed to on the screen and the font it was given, and keeps the
// item's label in step with the text so that reports and pages read it.
#include <memory>
#include <string>

#include "measure/drawing/AnnotationText.h"
#include "measure/items/MeasurementItem.h"

namespace Measure {

class RPAnnotationText : public RPMeasurement {
public:
    RPAnnotationText();
    // The fixed point goes first, then the text object with its font.
    ~RPAnnotationText() override;

    // A new text object on the anchor (none: no anchor) with the shared annotation
    // parameters and the world system; the anchor becomes the first feature.
    MAnnotationText& CreateTextObject(IMeasurementFeature* anchor);
    MAnnotationText* GetText() const;
    // The text object's label template and the item's label.
    void SetText(const std::wstring& text);
    // A copy of the whole description becomes the text object's own font.
    void SetOwnFont(const MFontMillimeters& font);
    // The text stays at the view point (x, y), held by a point of the item's own; none
    // lets it follow its anchor again.
    void SetFixedPoint(const MPoint* viewPoint);
    bool HasFixedPoint() const { return m_fixedPoint != nullptr; }
    IMeasurementFeature* GetFixedPointItem() const { return m_fixedPoint.get(); }
    // An empty point the item owns, for a file to fill; the text's reference to it is
    // resolved with the file's other references.
    IMeasurementFeature& NewFixedPointForReading();
    // A font read from a file becomes the text object's own.
    MFontMillimeters& NewFontForReading();

    // Every field of the text object, a fixed point of its own at the same place and the
    // font (the default one when the source has none of its own).
    RPMeasurement* Clone() const override;
    // Kind 16 and the text.
    void FillMeasureInfo(CorvanCore::MeasureInfo& info) const override;
    const wchar_t* GetTypeName() const override { return L"AnnotationText"; }
    // The anchor, text, alignment, border, extension vector, connection, arrow, angle, font
    // size, text colour, the fixed point's place and the own font.
    void SaveUndoState(CorvanCore::UndoStreamOut& stream, const CorvanCore::UndoStateInfo& infos) override;
    void LoadUndoState(CorvanCore::UndoStreamIn& stream, const CorvanCore::UndoStateInfo& infos) override;

private:
    std::unique_ptr<IMeasurementFeature> m_fixedPoint;
    // Fonts being read until the text object takes them.
    std::unique_ptr<MFontMillimeters> m_readFont;
};

} // namespace Measure
