/*
 * Gives label and displacement settings defaults scaled to the current units and carries them to
 * and from tagged values. Write puts out one value per field and HandleTag matches the same tag
 * strings, so a tag renamed in one and not the other is no longer read back. A field whose tag
 * never arrives keeps what it held, which in a new object is its default.
 */
#include "kernel/mesh/textures/MStlTextureParameters.h"
#include <cmath>
#include "common/MInternalUnits.h"
#include "kernel/mesh/elements/MSAXTypedValues.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace {

// The whole internal units per millimetre, times a fraction, truncated again.
int32_t UnitsTimes(double fraction)
{
    // With 1005.9 units per millimetre and a fraction of 0.1, the scale becomes 1005, the product
    // 100.5 and the result 100.
    const double units = std::trunc(StdBase::MInternalUnits::Get());
    return int32_t(std::trunc(units * fraction));
}

} // namespace

// The scale is read once, at construction; lengths already stored do not follow a later change of
// units.
MStlTextureParametersLabel::MStlTextureParametersLabel() : maxEdge(UnitsTimes(0.1)), height(UnitsTimes(1.0)) {}

// Fields are copied by hand, so a new one needs a line here as well as in Write and HandleTag.
void MStlTextureParametersLabel::CopyFrom(const MStlTextureParametersLabel& o)
{
    enabled = o.enabled;
    templateText = o.templateText;
    font = o.font;
    bold = o.bold;
    italic = o.italic;
    underline = o.underline;
    strikeout = o.strikeout;
    maxEdge = o.maxEdge;
    height = o.height;
}

bool MStlTextureParametersLabel::Write(MSAXWriter& w) const
{
    bool ok = w.WriteValue(L"Enabled", enabled);
    // The write stands left of && so that it runs even after an earlier one failed; the result
    // still stays false from the first failure on.
    ok = w.WriteValue(L"Template", templateText) && ok;
    ok = w.WriteValue(L"Font", font) && ok;
    ok = w.WriteValue(L"Bold", bold) && ok;
    ok = w.WriteValue(L"Italic", italic) && ok;
    ok = w.WriteValue(L"Underline", underline) && ok;
    ok = w.WriteValue(L"Strikeout", strikeout) && ok;
    ok = SaxWriteValue(w, L"MaxEdge", maxEdge) && ok;
    return SaxWriteValue(w, L"Height", height) && ok;
}

bool MStlTextureParametersLabel::HandleTag(const std::wstring& tag, MSAXReader& r)
{
    if (tag == L"Enabled")
        return r.ReadValue(enabled);
    if (tag == L"Template")
        return r.ReadValue(templateText);
    if (tag == L"Font")
        return r.ReadValue(font);
    if (tag == L"Bold")
        return r.ReadValue(bold);
    if (tag == L"Italic")
        return r.ReadValue(italic);
    if (tag == L"Underline")
        return r.ReadValue(underline);
    if (tag == L"Strikeout")
        return r.ReadValue(strikeout);
    if (tag == L"MaxEdge")
        return SaxReadValue(r, maxEdge);
    if (tag == L"Height")
        return SaxReadValue(r, height);
    // An unknown tag and a failed read both give false, so the caller cannot tell them apart from
    // the result.
    return false;
}

// At 1000 units per millimetre this gives white 100, error 50 and edge length 1000; black keeps
// its 0.
MStlTextureParametersDisplacement::MStlTextureParametersDisplacement()
    : dispWhite(UnitsTimes(0.1)), maxError(UnitsTimes(0.05)), minEdgeLength(UnitsTimes(1.0))
{
}

void MStlTextureParametersDisplacement::CopyFrom(const MStlTextureParametersDisplacement& o)
{
    enabled = o.enabled;
    dispWhite = o.dispWhite;
    dispBlack = o.dispBlack;
    maxError = o.maxError;
    minEdgeLength = o.minEdgeLength;
}

bool MStlTextureParametersDisplacement::Write(MSAXWriter& w) const
{
    bool ok = w.WriteValue(L"Enabled", enabled);
    ok = SaxWriteValue(w, L"DispWhite", dispWhite) && ok;
    ok = SaxWriteValue(w, L"DispBlack", dispBlack) && ok;
    ok = SaxWriteValue(w, L"MaxError", maxError) && ok;
    return SaxWriteValue(w, L"MinEdgeLength", minEdgeLength) && ok;
}

bool MStlTextureParametersDisplacement::HandleTag(const std::wstring& tag, MSAXReader& r)
{
    if (tag == L"Enabled")
        return r.ReadValue(enabled);
    if (tag == L"DispWhite")
        return SaxReadValue(r, dispWhite);
    if (tag == L"DispBlack")
        return SaxReadValue(r, dispBlack);
    if (tag == L"MaxError")
        return SaxReadValue(r, maxError);
    if (tag == L"MinEdgeLength")
        return SaxReadValue(r, minEdgeLength);
    return false;
}
