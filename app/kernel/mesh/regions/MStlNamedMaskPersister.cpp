/*
 * Turns one mask into tagged values plus a binary blob and back. On writing, the constructor takes
 * ID and label from the mask and Write lets the derived kind's WriteData fill the blob. On
 * reading, HandleTag takes one tag at a time and gathers the state that decides whether "Data"
 * goes to ReadData, so a layout mismatch, an ID or a label counts there only if it was read
 * before. Numbers arrive as text and are parsed within strict bounds.
 */
#include "kernel/mesh/regions/MStlNamedMaskPersister.h"
#include <cstdint>
#include <cwctype>
#include "kernel/mesh/regions/IAmANamedStlMask.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/SAXStreamBinary.h"

namespace {

// Decimal digits with an optional sign and blanks around; the magnitude is bounded.
bool ParseDecimal(const std::wstring& text, bool allowSign, int64_t& value)
{
    size_t i = 0, n = text.size();
    while (i < n && std::iswspace(wint_t(text[i])))
        ++i;
    while (n > i && std::iswspace(wint_t(text[n - 1])))
        --n;
    bool negative = false;
    if (i < n && allowSign && (text[i] == L'-' || text[i] == L'+'))
        negative = text[i++] == L'-';
    // Empty text, blanks alone or a sign alone hold no digit and are refused.
    if (i == n)
        return false;
    int64_t v = 0;
    for (; i < n; ++i) {
        if (text[i] < L'0' || text[i] > L'9')
            return false;
        v = v * 10 + (text[i] - L'0');
        // Checked after each digit, so v is at most 4294967295 before the next step and v * 10 + 9
        // fits in 64 bits.
        if (v > 0xFFFFFFFFll)
            return false;
    }
    value = negative ? -v : v;
    return true;
}

bool ParseUInt32(const std::wstring& text, uint32_t& value)
{
    int64_t v = 0;
    if (!ParseDecimal(text, false, v))
        return false;
    value = uint32_t(v);
    return true;
}

} // namespace

bool ParseMaskInt32(const std::wstring& text, int32_t& value)
{
    int64_t v = 0;
    // ParseDecimal bounds only the magnitude, so "3000000000" gets through it and is refused here,
    // while "-2147483648" passes.
    if (!ParseDecimal(text, true, v) || v < INT32_MIN || v > INT32_MAX)
        return false;
    value = int32_t(v);
    return true;
}

MSaxStlNamedMaskBase::MSaxStlNamedMaskBase(MStlBase* mesh, IAmANamedStlMask* mask, int32_t dim,
                                           const wchar_t* kindElement, const wchar_t* dataType,
                                           const wchar_t* dataElement, bool main)
    : m_mesh(mesh), m_mask(mask), m_dim(dim), m_kindElement(kindElement), m_dataType(dataType),
      m_dataElement(dataElement), m_main(main)
{
    if (mask) {
        m_maskId = mask->GetMaskId();
        m_label = mask->GetLabel();
    }
}

bool MSaxStlNamedMaskBase::Write(MSAXWriter& writer) const
{
    writer.WriteValue(L"MaskID", m_maskId);
    writer.WriteValue(L"Label", m_label);
    writer.WriteStartTag(m_dataElement.c_str());
    ISAXBlobWrite* blob = writer.GetBlob();
    // The blob is filled before "Count" is written because WriteData sets m_count.
    if (blob)
        WriteData(*blob->GetStream());
    writer.WriteValue(L"Dim", uint32_t(m_dim));
    writer.WriteValue(L"DataType", m_dataType);
    writer.WriteValue(L"Count", m_count);
    if (blob)
        writer.WriteValue(L"Data", blob);
    writer.WriteEndTag(m_dataElement.c_str());
    if (HasUnitDimensions())
        WriteUnitDimensions(writer);
    return true;
}

void MSaxStlNamedMaskBase::WriteUnitDimensions(MSAXWriter& writer) const
{
    writer.WriteStartTag(L"UnitDimensions");
    writer.WriteValue(L"Millimeters", std::to_wstring(GetMaskUnitDimension()));
    writer.WriteEndTag(L"UnitDimensions");
}

bool MSaxStlNamedMaskBase::HandleUnitTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"UnitDimensions")
        return true;
    if (tag == L"Millimeters") {
        std::wstring text;
        int32_t v = 0;
        if (!reader.ReadValue(text) || !ParseMaskInt32(text, v))
            return false;
        // Held until InitAfterLoading, where a kind's ApplyUnitDimensions can hand it to the mask;
        // the base version does nothing.
        m_unitDimensionRead = v;
        return true;
    }
    return false;
}

bool MSaxStlNamedMaskBase::BlobHoldsCount(MSAXStreamBinaryIn& stream) const
{
    const int size = stream.GetSize();
    // Widened first: Count 2000000000 with Dim 3 needs 24000000000 bytes, more than 32 bits can
    // hold.
    const uint64_t needed = uint64_t(m_count) * uint64_t(m_dim > 0 ? m_dim : 1) * 4u;
    return size >= 0 && uint64_t(size) >= needed;
}

bool MSaxStlNamedMaskBase::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"MaskID" || tag == L"Label") {
        std::wstring& target = tag == L"MaskID" ? m_maskId : m_label;
        target.clear();
        reader.ReadValue(target);
        return true;
    }
    if (tag == m_dataElement)
        return true;
    if (tag == L"Dim") {
        std::wstring text;
        uint32_t dim = 0;
        // Compared in 64 bits, so a "Dim" of 4294967295 cannot match an m_dim of -1.
        if (reader.ReadValue(text) && ParseUInt32(text, dim) && int64_t(dim) == m_dim)
            return true;
        // Kept for the "Data" branch, which refuses the values after a mismatch when the kind
        // rejects the whole mask.
        m_layoutMismatch = true;
        return false;
    }
    if (tag == L"Count") {
        std::wstring text;
        uint32_t count = 0;
        if (!reader.ReadValue(text) || !ParseUInt32(text, count))
            return false;
        m_count = count;
        return true;
    }
    if (tag == L"DataType") {
        std::wstring text;
        reader.ReadValue(text);
        if (text == m_dataType)
            return true;
        m_layoutMismatch = true;
        return false;
    }
    if (tag == L"Data") {
        if (!MayReadData() || (m_layoutMismatch && RejectsMaskOnLayoutMismatch()))
            return false;
        ISAXBlobRead* blob = nullptr;
        if (!reader.ReadValue(blob) || !blob || !blob->GetStream())
            return false;
        return ReadData(*blob->GetStream());
    }
    // Kinds without a unit dimension refuse its two tags like any unknown one.
    return HasUnitDimensions() && HandleUnitTag(tag, reader);
}
