/*
 * Writes slice stacks and kernel contour lists as XML elements with their coordinates in binary
 * blobs, and reads them back through nested tag handlers. A stack handler pushes a slice handler,
 * which pushes a layer handler, which pushes one handler per item. Layers go through one template,
 * with SaxTraits supplying what differs between contours, vectors and points. An item lives either
 * in memory or in a component's temporary file, and both the writing and the reading side branch
 * on that. Order matters when reading: a slice needs its height before its layers, and an array
 * its count before its data.
 */
#include "slicing/layers/M2DSliceSax.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <type_traits>
#include <cwctype>
#include <memory>
#include <string_view>
#include <vector>

#include "slicing/layers/M2DSliceStack.h"
#include "slicing/layers/M2DSliceStackCaching.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/SAXStreamBinary.h"
#include "xmlpersist/SAXUtilities.h"

using namespace std::string_view_literals;

namespace slicesax {

// Parses the whole text as a decimal integer with an optional sign, ignoring white space at both
// ends: " -12 " gives -12, while "1 2", "+" and an empty text are refused. On failure `value`
// keeps what it had, so callers may preset it.
bool ParseInt(const std::wstring& text, int64_t low, int64_t high, int64_t& value)
{
    size_t i = 0, n = text.size();
    while (i < n && std::iswspace(text[i]))
        ++i;
    while (n > i && std::iswspace(text[n - 1]))
        --n;
    bool negative = false;
    if (i < n && (text[i] == L'-' || text[i] == L'+'))
        negative = text[i++] == L'-';
    if (i == n)
        return false;
    int64_t v = 0;
    for (; i < n; ++i) {
        if (text[i] < L'0' || text[i] > L'9')
            return false;
        v = v * 10 + (text[i] - L'0');
        // Checked after each digit, so the next multiplication starts from at most 2^40 and cannot
        // overflow 64 bits. Larger magnitudes are refused whatever range the caller allows.
        if (v > (int64_t(1) << 40))
            return false;
    }
    v = negative ? -v : v;
    if (v < low || v > high)
        return false;
    value = v;
    return true;
}

} // namespace slicesax

namespace {

using slicesax::ParseInt;

bool ReadText(MSAXReader& reader, std::wstring& text)
{
    text.clear();
    return reader.ReadValue(text);
}

// The element's text in storage kept for the thread: a stack has several small values per
// slice, each would cost an allocation of its own.
const std::wstring& ScratchText(MSAXReader& reader)
{
    thread_local std::wstring text;
    ReadText(reader, text);
    return text;
}

// Accepts three spellings of each word, or an integer of which any nonzero value counts as true:
// "2" is true, "yes" is refused and leaves `value` alone. The reference into the scratch text
// holds only until the next ScratchText call on this thread.
bool ReadBoolText(MSAXReader& reader, bool& value)
{
    const std::wstring& text = ScratchText(reader);
    int64_t n = 0;
    if (text == L"true" || text == L"True" || text == L"TRUE")
        value = true;
    else if (text == L"false" || text == L"False" || text == L"FALSE")
        value = false;
    else if (ParseInt(text, INT32_MIN, INT32_MAX, n))
        value = n != 0;
    else
        return false;
    return true;
}

bool ReadInt(MSAXReader& reader, int64_t low, int64_t high, int64_t& value)
{
    return ParseInt(ScratchText(reader), low, high, value);
}

// Takes 64 bits so that both signed heights and unsigned 32-bit counts pass through without a
// change of sign.
bool WriteInt(MSAXWriter& w, const wchar_t* tag, int64_t value)
{
    std::wstring text;
    HvnSAX::AppendDecimal(text, value);
    return w.WriteValue(tag, text);
}
bool WriteBool(MSAXWriter& w, const wchar_t* tag, bool value)
{
    static const std::wstring TRUE_TEXT = L"true", FALSE_TEXT = L"false";
    return w.WriteValue(tag, value ? TRUE_TEXT : FALSE_TEXT);
}

// An empty name selects the overload without a name. A slice written through MSaxM2DSliceStack
// passes the stack's blob name, so its arrays ask for the same blob.
ISAXBlobWrite* OpenBlob(MSAXWriter& w, const std::string& name)
{
    return name.empty() ? w.GetBlob() : w.GetBlob(name);
}

// The element "Dim", "DataType", "Count" and "Data" of an array of `ints` 32-bit values
// handed over by `fill(stream)`.
template <class Fill>
bool WriteIntArray(MSAXWriter& w, const std::string& blobName, int dim, uint32_t count, Fill&& fill)
{
    // Throughout the writers the call stands before `&& ok`, so it still runs after an earlier
    // failure and start and end tags stay paired. Written the other way round, the first failure
    // would skip the calls after it.
    bool ok = WriteInt(w, L"Dim", dim);
    static const std::wstring LONG_TEXT = L"long";
    ok = w.WriteValue(L"DataType", LONG_TEXT) && ok;
    // Has to precede "Data": the item handlers skip the data of an array whose count they have not
    // yet seen.
    ok = WriteInt(w, L"Count", count) && ok;
    ISAXBlobWrite* blob = OpenBlob(w, blobName);
    if (!blob || !blob->GetStream())
        return false;
    // The stream is filled first, and the "Data" element is then written for the filled blob.
    ok = fill(*blob->GetStream()) && ok;
    return w.WriteValue(L"Data", blob) && ok;
}

// Reads `count` items of `per` values from the blob of a "Data" element, in pieces, into
// `sink(values, items)`. Refused (false, nothing handed over) when the blob holds fewer
// bytes than the count says: the count never decides an allocation on its own.
template <class Sink>
bool ReadIntArray(MSAXReader& reader, uint32_t count, unsigned per, Sink&& sink)
{
    ISAXBlobRead* blob = nullptr;
    if (!reader.ReadValue(blob) || !blob || !blob->GetStream())
        return false;
    MSAXStreamBinaryIn& in = *blob->GetStream();
    // The product is formed in 64 bits, so a large count cannot wrap to a small one. Ten points of
    // two values need 10 * 2 * 4 = 80 bytes; a blob of 79 is refused, a longer one is accepted.
    const int size = in.GetSize();
    if (size < 0 || uint64_t(count) * per * 4 > uint64_t(size))
        return false;
    constexpr uint32_t PIECE = 4096;
    // Kept for the thread: one per "Data" element would cost an allocation each.
    thread_local std::vector<int32_t> buffer;
    // The buffer only grows, up to one piece. With 5000 points of two values it holds 8192
    // integers, and the loop hands over 4096 points and then 904. A count of zero skips the loop
    // and succeeds without calling the sink.
    buffer.resize(std::max(buffer.size(), size_t(std::min(count, PIECE)) * per));
    for (uint32_t done = 0; done < count;) {
        const uint32_t n = std::min(count - done, PIECE);
        if (in.ReadBuffer(buffer.data(), int(n * per)) != int(n * per))
            return false;
        // The sink has to copy what it wants to keep, as the next piece overwrites the buffer.
        // When a later piece fails, the earlier ones have already been handed over.
        if (!sink(buffer.data(), n))
            return false;
        done += n;
    }
    return true;
}

// ---- per-layer facts ----

template <class Layer>
struct SaxTraits;

// Contours store two values per point and announce a "Dim" of 2. DIM is what the file states and
// is checked on reading, PER is the number of integers per counted item; the block layers show
// that the two can differ.
template <>
struct SaxTraits<M2DSliceContourLayer> {
    using Item = M2DSliceContour;
    static constexpr const wchar_t* ITEM = L"Contour";
    static constexpr const wchar_t* ARRAY = L"Points";
    static constexpr int DIM = 2;
    static constexpr unsigned PER = 2;
    static Item* First(M2DSliceContourLayer& l) { return l.head; }
    static Item* Next(Item* i) { return i->next; }
    static Item* New(M2DSliceContourLayer& l) { return l.AddContour(); }
    static void Clear(M2DSliceContourLayer& l) { l.DeleteAllContours(); }
    static uint32_t Count(const Item& i) { return i.pointCount; }
    // `out` must have room for pointCount * PER values. The walk is bounded by the point count and
    // does not look for a null link.
    static void Fill(const Item& i, int32_t* out)
    {
        const M2DSliceContourPoint* p = i.head;
        for (uint32_t k = 0; k < i.pointCount; ++k, p = M2DSliceContour::Next(p)) {
            out[2 * k] = p->x;
            out[2 * k + 1] = p->y;
        }
    }
    static void Append(Item& i, const int32_t* v, uint32_t n)
    {
        for (uint32_t k = 0; k < n; ++k)
            i.AddPoint(v[2 * k], v[2 * k + 1]);
    }
};

// The part that vector and point blocks share; the specialisations below add the element name and
// the order of the coordinates. Both write a "Dim" of 1 although an item takes four or two
// integers, so "Count" means vectors or points, not integers: three vectors give a count of 3 and
// 12 values.
template <class Layer, class Block, int Per>
struct BlockSaxTraits {
    using Item = Block;
    static constexpr const wchar_t* ARRAY = L"Coordinates";
    static constexpr int DIM = 1;
    static constexpr unsigned PER = Per;
    static Item* First(Layer& l) { return l.head; }
    static Item* Next(Item* i) { return i->next; }
    static Item* New(Layer& l) { return l.AddBlock(); }
    static void Clear(Layer& l) { l.DeleteAllBlocks(); }
    static uint32_t Count(const Item& i) { return uint32_t(i.size()); }
};

template <>
struct SaxTraits<M2DSliceVectorLayer> : BlockSaxTraits<M2DSliceVectorLayer, M2DSliceVectorBlock, 4> {
    static constexpr const wchar_t* ITEM = L"VectorBlock";
    // The order x1, y1, x2, y2 is the stored layout, and Append must mirror it.
    static void Fill(const Item& i, int32_t* out)
    {
        for (size_t k = 0; k < i.size(); ++k) {
            out[4 * k] = i[k].x1;
            out[4 * k + 1] = i[k].y1;
            out[4 * k + 2] = i[k].x2;
            out[4 * k + 3] = i[k].y2;
        }
    }
    static void Append(Item& i, const int32_t* v, uint32_t n)
    {
        for (uint32_t k = 0; k < n; ++k)
            i.push_back({v[4 * k], v[4 * k + 1], v[4 * k + 2], v[4 * k + 3]});
    }
};

template <>
struct SaxTraits<M2DSlicePointLayer> : BlockSaxTraits<M2DSlicePointLayer, M2DSlicePointBlock, 2> {
    static constexpr const wchar_t* ITEM = L"PointBlock";
    static void Fill(const Item& i, int32_t* out)
    {
        for (size_t k = 0; k < i.size(); ++k) {
            out[2 * k] = i[k].x;
            out[2 * k + 1] = i[k].y;
        }
    }
    static void Append(Item& i, const int32_t* v, uint32_t n)
    {
        for (uint32_t k = 0; k < n; ++k)
            i.push_back({v[2 * k], v[2 * k + 1]});
    }
};

// One "Contour", "VectorBlock" or "PointBlock": an item in memory or, when `item` is null,
// directory entry `entry` of a component streamed to its file.
template <class Layer>
class MSaxM2DSliceItem : public ISAXPersistHelper {
    using T = SaxTraits<Layer>;

public:
    // A null `item` selects the directory entry, and `entry` is then used; with an item in memory
    // `entry` is ignored.
    MSaxM2DSliceItem(M2DSliceComponent<Layer>* component, typename T::Item* item, uint32_t entry)
        : m_component(component), m_item(item), m_entry(entry)
    {
    }

    // Only contours are emptied here. Vector and point blocks are cleared in ReadData, just before
    // new values are appended.
    void SetDefaults() override
    {
        if constexpr (std::is_same_v<Layer, M2DSliceContourLayer>)
            if (m_item)
                m_item->DeleteAllPoints();
    }

    // Works as a small state machine: between the start and end of the array element only the four
    // array tags are known, outside it only the flags and the vector type. The array state is kept
    // in members because each tag arrives in a call of its own.
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
    {
        if (tag == ARRAY_NAME) {
            m_inArray = true;
            return true;
        }
        if (m_inArray) {
            int64_t v = 0;
            // A refused description leaves the item without data.
            if (tag == L"DataType"sv) {
                // The refusal is sticky: once the type or the dimension is wrong, a later correct
                // value does not lift it, and "Data" is passed over.
                m_refused |= ScratchText(reader) != L"long";
                return !m_refused;
            }
            if (tag == L"Dim"sv) {
                m_refused |= !ReadInt(reader, 0, INT32_MAX, v) || v != T::DIM;
                return !m_refused;
            }
            if (tag == L"Count"sv) {
                if (!ReadInt(reader, 0, UINT32_MAX, v))
                    return false;
                m_count = uint32_t(v);
                m_haveCount = true;
                return true;
            }
            // Data without a preceding count, or after a refusal, is reported as handled but not
            // read. Only a read that was tried and failed gives false here.
            if (tag == L"Data"sv)
                return !m_haveCount || m_refused || ReadData(reader);
            return false;
        }
        if constexpr (std::is_same_v<Layer, M2DSliceContourLayer>) {
            if (tag == L"Closed"sv || tag == L"Outer"sv) {
                bool b = false;
                if (!ReadBoolText(reader, b))
                    return false;
                // Binds to one of four places, the item's or the stored entry's flag, so a single
                // assignment serves them all. Bound only after the text has parsed, so a bad value
                // changes nothing.
                uint8_t& flag = m_item ? (tag == L"Closed"sv ? m_item->closed : m_item->outer)
                                       : (tag == L"Closed"sv ? Entry().closed : Entry().outer);
                flag = b ? 1 : 0;
                return true;
            }
        }
        if (tag == L"VectorTypeInfo"sv) {
            // The vector type reads its own child elements, straight into the item or the entry.
            // It is an existing member and not a new handler, hence PushTagHandler in place of
            // PushTagHandlerHelper.
            reader.PushTagHandler(m_item ? &m_item->GetVectorType() : &Entry().vectorType);
            return true;
        }
        return false;
    }

    void HandleEndTag(const std::wstring& tag) override
    {
        if (tag == ARRAY_NAME)
            m_inArray = false;
    }

private:
    static constexpr std::wstring_view ARRAY_NAME = T::ARRAY; // measured once, at compile time
    // Looks the entry up by number on each use; the handler keeps no pointer to it.
    M2DSliceStoredEntry& Entry() { return m_component->GetStoredEntry(m_entry); }

    // In memory the pieces are appended to the item, so a block is cleared first to keep old
    // values from staying in front. On disk each piece goes on to the component, and a failure
    // there ends the reading.
    bool ReadData(MSAXReader& reader)
    {
        if (m_item) {
            if constexpr (!std::is_same_v<Layer, M2DSliceContourLayer>)
                m_item->clear();
            return ReadIntArray(reader, m_count, T::PER, [&](const int32_t* v, uint32_t n) {
                T::Append(*m_item, v, n);
                return true;
            });
        }
        return ReadIntArray(reader, m_count, T::PER,
                            [&](const int32_t* v, uint32_t n) { return m_component->AddStoredItems(v, n); });
    }

    M2DSliceComponent<Layer>* m_component;
    typename T::Item* m_item;
    uint32_t m_entry;
    bool m_inArray = false;
    bool m_refused = false;
    bool m_haveCount = false;
    uint32_t m_count = 0;
};

// Writes what follows an item's array. Vector and point layers have no closed and outer flags, so
// for them both arguments are ignored.
template <class Layer>
bool WriteItemTail(MSAXWriter& w, uint8_t closed, uint8_t outer, const M2DSliceVectorTypeInfo& type)
{
    bool ok = true;
    if constexpr (std::is_same_v<Layer, M2DSliceContourLayer>) {
        ok = WriteBool(w, L"Closed", closed != 0) && ok;
        ok = WriteBool(w, L"Outer", outer != 0) && ok;
    }
    ok = w.WriteStartTag(L"VectorTypeInfo") && ok;
    // Kept apart from `ok` so that the end tag is written even when the type fails.
    const bool typeOk = type.Write(w);
    ok = w.WriteEndTag(L"VectorTypeInfo") && ok;
    return typeOk && ok;
}

} // namespace

// ---------------------------------------------------------------- type info

bool M2DSliceVectorTypeInfo::Write(MSAXWriter& writer) const
{
    // The position in each table is the index into `indices` or the bit number in `flags`.
    // HandleTag has the same tables, and a change of name or order must be made in both.
    static const wchar_t* const INDEX_NAMES[INDEX_COUNT] = {
        L"IndexModel",  L"IndexBorder",  L"IndexAssemblyItem",      L"IndexCore2D",
        L"IndexCore3D", L"IndexScanArea", L"IndexPattern",          L"IndexArea",
        L"IndexProcessParameters", L"IndexPostProcessParameters", L"IndexScanPriority"};
    static const wchar_t* const FLAG_NAMES[6] = {L"IsZeroVolume", L"IsSupport", L"IsDownFacing",
                                                 L"IsUpFacing",   L"IsXBlock",  L"IsYBlock"};
    // The name of the most common type is kept as text: most items carry it.
    static const std::wstring GENERAL_TEXT = GetTypeName(General);
    const wchar_t* name = GetTypeName(type);
    // Compares pointers, not text. A miss costs only a new string, as the name written is the same
    // either way.
    if (!writer.WriteValue(L"VectorType", name == GetTypeName(General) ? GENERAL_TEXT : std::wstring(name)))
        return false;
    bool ok = true;
    // An index of -1 and a cleared flag are left out of the file. Flags of 5, for example, write
    // only bits 0 and 2, "IsZeroVolume" and "IsDownFacing".
    for (int i = 0; i < INDEX_COUNT; ++i)
        if (indices[i] != -1)
            ok = WriteInt(writer, INDEX_NAMES[i], indices[i]) && ok;
    for (int b = 0; b < 6; ++b)
        if (flags & (1u << b))
            ok = WriteBool(writer, FLAG_NAMES[b], true) && ok;
    return ok;
}

// Changes only the field whose element arrives; the others keep what they held before.
bool M2DSliceVectorTypeInfo::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    static const wchar_t* const INDEX_NAMES[INDEX_COUNT] = {
        L"IndexModel",  L"IndexBorder",  L"IndexAssemblyItem",      L"IndexCore2D",
        L"IndexCore3D", L"IndexScanArea", L"IndexPattern",          L"IndexArea",
        L"IndexProcessParameters", L"IndexPostProcessParameters", L"IndexScanPriority"};
    static const wchar_t* const FLAG_NAMES[6] = {L"IsZeroVolume", L"IsSupport", L"IsDownFacing",
                                                 L"IsUpFacing",   L"IsXBlock",  L"IsYBlock"};
    if (tag == L"VectorType"sv) {
        std::wstring text;
        ReadText(reader, text);
        type = GetTypeFromName(text);
        return true;
    }
    for (int i = 0; i < INDEX_COUNT; ++i)
        if (tag == INDEX_NAMES[i]) {
            int64_t v = 0;
            // The range is that of the 16-bit field, so the cast below loses nothing; 40000 is
            // refused and the old index stays.
            if (!ReadInt(reader, INT16_MIN, INT16_MAX, v))
                return false;
            indices[i] = int16_t(v);
            return true;
        }
    for (int b = 0; b < 6; ++b)
        if (tag == FLAG_NAMES[b]) {
            bool set = false;
            if (!ReadBoolText(reader, set))
                return false;
            // Touches one bit only: with flags of 5, a false "IsDownFacing" clears bit 2 and
            // leaves 1.
            flags = set ? uint8_t(flags | (1u << b)) : uint8_t(flags & ~(1u << b));
            return true;
        }
    return false;
}

// ---------------------------------------------------------------- layers

template <class Layer>
void MSaxM2DSliceLayer<Layer>::SetDefaults()
{
    // A component that is not loaded is left untouched, since its items are not in the layer in
    // memory.
    if (m_component && m_component->IsLoaded())
        SaxTraits<Layer>::Clear(m_component->GetLayer());
}

// Writes one element per item: the array first, then the flags and the vector type. Loaded
// components are walked as a list, parked ones through their directory, and both produce the same
// elements. The first failed item ends the writing, after its own end tag.
template <class Layer>
bool MSaxM2DSliceLayer<Layer>::Write(MSAXWriter& w) const
{
    using T = SaxTraits<Layer>;
    if (!m_component)
        return false;
    if (m_component->IsLoaded()) {
        std::vector<int32_t> values; // as large as the largest item: not kept
        for (auto* i = T::First(m_component->GetLayer()); i; i = T::Next(i)) {
            const uint32_t n = T::Count(*i);
            bool ok = w.WriteStartTag(T::ITEM);
            ok = w.WriteStartTag(T::ARRAY) && ok;
            ok = WriteIntArray(w, m_blobName, T::DIM, n,
                               [&](MSAXStreamBinaryOut& out) {
                                   values.resize(size_t(n) * T::PER);
                                   T::Fill(*i, values.data());
                                   // An empty item writes no values and still counts as a success;
                                   // its elements appear with a count of 0.
                                   return n == 0 || out.WriteBuffer(values.data(), int(values.size())) == int(values.size());
                               }) &&
                 ok;
            ok = w.WriteEndTag(T::ARRAY) && ok;
            // Placeholders for layers without these flags, which WriteItemTail does not write.
            uint8_t closed = 1, outer = 1;
            if constexpr (std::is_same_v<Layer, M2DSliceContourLayer>) {
                closed = i->closed;
                outer = i->outer;
            }
            ok = WriteItemTail<Layer>(w, closed, outer, i->GetVectorType()) && ok;
            w.WriteEndTag(T::ITEM);
            if (!ok)
                return false;
        }
        return true;
    }
    // Parked: every entry straight from the temporary file, in pieces, through a buffer of
    // at most one piece kept for the thread (every parked component passes through it).
    const std::vector<M2DSliceStoredEntry>& directory = m_component->GetDirectory();
    constexpr uint32_t PIECE = 16384;
    thread_local std::vector<int32_t> values;
    for (uint32_t e = 0; e < directory.size(); ++e) {
        const M2DSliceStoredEntry entry = directory[e];
        bool ok = w.WriteStartTag(T::ITEM);
        ok = w.WriteStartTag(T::ARRAY) && ok;
        ok = WriteIntArray(w, m_blobName, T::DIM, entry.count,
                           [&](MSAXStreamBinaryOut& out) {
                               // The pieces follow each other in one blob under a single count, so
                               // their size does not show in the file. An entry of 40000 items
                               // goes out as 16384, 16384 and 7232.
                               for (uint32_t done = 0; done < entry.count;) {
                                   const uint32_t n = std::min(entry.count - done, PIECE);
                                   values.resize(size_t(n) * T::PER);
                                   if (!m_component->ReadStoredItems(e, done, n, values.data()) ||
                                       out.WriteBuffer(values.data(), int(values.size())) != int(values.size()))
                                       return false;
                                   done += n;
                               }
                               return true;
                           }) &&
             ok;
        ok = w.WriteEndTag(T::ARRAY) && ok;
        ok = WriteItemTail<Layer>(w, entry.closed, entry.outer, entry.vectorType) && ok;
        w.WriteEndTag(T::ITEM);
        if (!ok)
            return false;
    }
    return true;
}

// Creates the item, or the directory entry, when its start tag arrives, and leaves its contents to
// a pushed handler. The loaded state is asked for each item, so the choice between memory and disk
// must have been made before the first one.
template <class Layer>
bool MSaxM2DSliceLayer<Layer>::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    using T = SaxTraits<Layer>;
    static constexpr std::wstring_view ITEM_NAME = T::ITEM;
    if (!m_component || tag != ITEM_NAME)
        return false;
    if (m_component->IsLoaded()) {
        typename T::Item* item = T::New(m_component->GetLayer());
        if (!item)
            return false;
        reader.PushTagHandlerHelper(new MSaxM2DSliceItem<Layer>(m_component, item, 0));
        return true;
    }
    const uint32_t entry = m_component->AddStoredEntry();
    // A new item takes the layer's default vector type, on disk as in memory.
    m_component->GetStoredEntry(entry).vectorType = m_component->GetLayer().GetDefaultVectorType();
    reader.PushTagHandlerHelper(new MSaxM2DSliceItem<Layer>(m_component, nullptr, entry));
    return true;
}

// The member templates are defined in this file, so the layers to be used elsewhere are
// instantiated here. A further layer type needs its SaxTraits and a line of its own.
template class MSaxM2DSliceLayer<M2DSliceContourLayer>;
template class MSaxM2DSliceLayer<M2DSliceVectorLayer>;
template class MSaxM2DSliceLayer<M2DSlicePointLayer>;

// ---------------------------------------------------------------- slice

bool MSaxM2DSlice::Write(MSAXWriter& w) const
{
    if (!m_slice)
        return false;
    M2DSlice& s = *m_slice;
    // Goes first because the reader finds the slice by its height and ignores layers that come
    // before it.
    bool ok = WriteInt(w, L"Height", s.GetHeight());
    // The border is written even when it has no contours; the other three layers are left out when
    // empty.
    ok = w.WriteStartTag(L"Border") && ok;
    ok = MSaxM2DSliceContourLayer(&s.GetContours(), m_blobName).Write(w) && ok;
    ok = w.WriteEndTag(L"Border") && ok;
    if (!s.GetVectors().IsEmpty()) {
        ok = w.WriteStartTag(L"Vectors") && ok;
        ok = MSaxM2DSliceVectorLayer(&s.GetVectors(), m_blobName).Write(w) && ok;
        ok = w.WriteEndTag(L"Vectors") && ok;
    }
    if (!s.GetPoints().IsEmpty()) {
        ok = w.WriteStartTag(L"Points") && ok;
        ok = MSaxM2DSlicePointLayer(&s.GetPoints(), m_blobName).Write(w) && ok;
        ok = w.WriteEndTag(L"Points") && ok;
    }
    if (!s.GetAdditionalContours().IsEmpty()) {
        ok = w.WriteStartTag(L"Areas") && ok;
        ok = MSaxM2DSliceContourLayer(&s.GetAdditionalContours(), m_blobName).Write(w) && ok;
        ok = w.WriteEndTag(L"Areas") && ok;
    }
    return ok;
}

// Gathers no data itself: the height picks the slice, and each layer element pushes a handler for
// the matching component of that slice.
bool MSaxM2DSlice::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"Height"sv) {
        int64_t h = 0;
        if (!m_stack || !ReadInt(reader, INT32_MIN, INT32_MAX, h))
            return false;
        // From here on the layer elements go to the slice the stack returns for this height. If it
        // returns none, the height is reported as failed and the layers after it are skipped.
        m_slice = m_stack->GetOrCreateSlice(M2DSliceZRange(int32_t(h), 0, 2, 1));
        return m_slice != nullptr;
    }
    if (!m_slice)
        return true; // before "Height" nothing has a slice to go to
    if (tag == L"Border"sv) {
        // Tries to stream the layer to disk first, and falls back to loading it for editing. This
        // has to happen before the handler is pushed, because the handler asks the component
        // whether it is loaded. The other three layers follow the same pattern.
        if (!m_slice->BeginContoursOnDisk())
            m_slice->EditContours(); // loaded and marked changed; the access ends at once
        reader.PushTagHandlerHelper(new MSaxM2DSliceContourLayer(&m_slice->GetContours()));
    } else if (tag == L"Vectors"sv) {
        if (!m_slice->BeginVectorsOnDisk())
            m_slice->EditVectors();
        reader.PushTagHandlerHelper(new MSaxM2DSliceVectorLayer(&m_slice->GetVectors()));
    } else if (tag == L"Points"sv) {
        if (!m_slice->BeginPointsOnDisk())
            m_slice->EditPoints();
        reader.PushTagHandlerHelper(new MSaxM2DSlicePointLayer(&m_slice->GetPoints()));
    } else if (tag == L"Areas"sv) {
        if (!m_slice->BeginAdditionalContoursOnDisk())
            m_slice->EditAdditionalContours();
        reader.PushTagHandlerHelper(new MSaxM2DSliceContourLayer(&m_slice->GetAdditionalContours()));
    }
    // Reached for any element after the height, unknown ones included, at the time its start tag
    // is handled.
    if (m_stack)
        m_stack->InvalidateBounds();
    return true;
}

// ---------------------------------------------------------------- stack

MSaxM2DSliceStack::MSaxM2DSliceStack(M2DSliceStack* stack) : MSAXPersistHelper<M2DSliceStack>(stack), m_stack(stack)
{
}

// Puts the reference number into the name in hexadecimal, so stacks with different numbers get
// different names: 26 gives "SliceStack_ox1a". The longest result, with eight digits, takes 22
// characters with its terminator and fits the buffer.
std::string MSaxM2DSliceStack::BlobName(unsigned int referenceNumber)
{
    char text[32];
    std::snprintf(text, sizeof text, "SliceStack_ox%x", referenceNumber);
    return text;
}

bool MSaxM2DSliceStack::Write(MSAXWriter& w) const
{
    if (!m_stack)
        return false;
    // Registering writes the "id" element.
    bool ok = w.RegisterReference(m_stack);
    // The id can be asked for only after the registration above, and the blob name passed to the
    // slices is built from it.
    unsigned int id = 0;
    w.GetReferenceID(m_stack, id);
    const std::string blobName = BlobName(id);
    ok = w.WriteValue(L"Label", std::wstring(L"Name")) && ok;
    const uint32_t n = m_stack->GetSliceCount();
    // For information only: HandleTag takes no action on this number and creates slices as their
    // elements arrive.
    ok = WriteInt(w, L"NumSlices", n) && ok;
    for (uint32_t i = 0; i < n; ++i) {
        M2DSlice* s = m_stack->GetSlice(i);
        if (!s)
            continue;
        w.WriteStartTag(L"Slice");
        const bool sliceOk = MSaxM2DSlice(m_stack, s, blobName).Write(w);
        w.WriteEndTag(L"Slice");
        // One failed slice ends the writing, after its end tag and before the properties.
        if (!sliceOk)
            return false;
    }
    ok = w.WriteStartTag(L"Properties") && ok;
    ok = PersistentPropertiesSax(&m_stack->GetProperties(), true).Write(w) && ok;
    ok = w.WriteEndTag(L"Properties") && ok;
    return ok;
}

// Tags other than the two below are accepted and ignored. The slice handler starts without a slice
// and gets one from the stack when it reads the height.
bool MSaxM2DSliceStack::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (!m_stack)
        return false;
    if (tag == L"Slice"sv)
        reader.PushTagHandlerHelper(new MSaxM2DSlice(m_stack, nullptr));
    else if (tag == L"Properties"sv)
        reader.PushTagHandlerHelper(new PersistentPropertiesSax(&m_stack->GetProperties(), true));
    return true;
}

// ---------------------------------------------------------------- kernel contour lists

namespace {

// Reads one kernel contour and owns it until Take hands it over. A contour that is never taken is
// released by the destructor, together with its points.
class MSaxContour : public ISAXPersistHelper {
public:
    explicit MSaxContour(CONTOUR* contour) : m_contour(contour) {}
    ~MSaxContour() override
    {
        if (m_contour) {
            // The points are released with free and the contour with delete, matching the malloc
            // in HandleTag and the new in MSaxContourLayer.
            std::free(m_contour->points);
            delete m_contour;
        }
    }
    void SetDefaults() override
    {
        m_contour->outer = m_contour->clockwise = m_contour->closed = 7;
        m_contour->kind = 0;
        std::free(m_contour->points);
        m_contour->points = nullptr;
        m_contour->count = 0;
    }
    // Follows the same protocol as the slice items: array tags count only inside "Points", and the
    // count must come before the data.
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
    {
        if (!m_contour)
            return false;
        if (tag == L"Points"sv) {
            m_inPoints = true;
            return true;
        }
        int64_t v = 0;
        if (m_inPoints) {
            if (tag == L"DataType"sv) {
                std::wstring text;
                ReadText(reader, text);
                m_refused |= text != L"long";
                return !m_refused;
            }
            if (tag == L"Dim"sv) {
                m_refused |= !ReadInt(reader, 0, INT32_MAX, v) || v != 2;
                return !m_refused;
            }
            if (tag == L"Count"sv) {
                // Limited to the signed range because the contour keeps its count as int32_t.
                if (!ReadInt(reader, 0, INT32_MAX, v))
                    return false;
                m_count = uint32_t(v);
                m_haveCount = true;
                return true;
            }
            if (tag == L"Data"sv) {
                if (!m_haveCount || m_refused)
                    return true;
                // Collected here first, so a read that breaks off halfway leaves the contour's old
                // points in place. The vector grows with the values that arrive and is not
                // reserved from the count.
                std::vector<CONTOUR_POINT> points;
                const bool ok = ReadIntArray(reader, m_count, 2, [&](const int32_t* p, uint32_t n) {
                    for (uint32_t k = 0; k < n; ++k)
                        points.push_back({p[2 * k], p[2 * k + 1]});
                    return true;
                });
                if (!ok)
                    return false;
                // The extra byte keeps the request above zero for a contour without points, so a
                // null result means that the allocation failed.
                auto* array = static_cast<CONTOUR_POINT*>(std::malloc(points.size() * sizeof(CONTOUR_POINT) + 1));
                if (!array)
                    return false;
                std::copy(points.begin(), points.end(), array);
                std::free(m_contour->points);
                m_contour->points = array;
                m_contour->count = int32_t(points.size());
                return true;
            }
            return false;
        }
        // All four elements are plain numbers from 0 to 255, so one parse serves them. Words such
        // as "true", which the slice items accept, are refused here.
        uint8_t* byte = tag == L"Type"sv          ? &m_contour->kind
                        : tag == L"Closed"sv      ? &m_contour->closed
                        : tag == L"Outer"sv       ? &m_contour->outer
                        : tag == L"RightHanded"sv ? &m_contour->clockwise
                                                : nullptr;
        if (!byte || !ReadInt(reader, 0, 255, v))
            return false;
        *byte = uint8_t(v);
        return true;
    }
    void HandleEndTag(const std::wstring& tag) override
    {
        if (tag == L"Points"sv)
            m_inPoints = false;
    }
    // Passes ownership to the caller. The pointer left behind is null, so the destructor releases
    // nothing and later tags are refused.
    CONTOUR* Take()
    {
        CONTOUR* c = m_contour;
        m_contour = nullptr;
        return c;
    }

private:
    CONTOUR* m_contour;
    bool m_inPoints = false;
    bool m_refused = false;
    bool m_haveCount = false;
    uint32_t m_count = 0;
};

} // namespace

void MSaxContourLayer::SetDefaults()
{
    if (m_layer) {
        ClearContourLayer(m_layer);
        // Resets only the bounds part of the layer, so that points added later do not extend the
        // old box.
        static_cast<CONTOUR_BOUNDS&>(*m_layer) = CONTOUR_BOUNDS();
    }
    m_current = nullptr;
}

// Writes the contours in list order and stops after the first that fails; the closing "Contours"
// tag is written in either case.
bool MSaxContourLayer::Write(MSAXWriter& w) const
{
    if (!m_layer)
        return false;
    bool ok = w.WriteStartTag(L"Contours");
    std::vector<int32_t> values;
    for (const CONTOUR* c = m_layer->head; c && ok; c = c->next) {
        bool one = w.WriteStartTag(L"Contour");
        one = WriteInt(w, L"Type", c->kind) && one;
        // Any nonzero flag is written as 1, so a flag read as 7 comes out as 1. The kind above
        // keeps its number.
        one = WriteInt(w, L"Closed", c->closed ? 1 : 0) && one;
        one = WriteInt(w, L"Outer", c->outer ? 1 : 0) && one;
        one = WriteInt(w, L"RightHanded", c->clockwise ? 1 : 0) && one;
        one = w.WriteStartTag(L"Points") && one;
        // A negative count is treated as no points, which also keeps the conversion to unsigned
        // from producing a huge number.
        const uint32_t n = c->count > 0 ? uint32_t(c->count) : 0;
        one = WriteIntArray(w, m_blobName, 2, n,
                            [&](MSAXStreamBinaryOut& out) {
                                values.resize(size_t(n) * 2);
                                for (uint32_t k = 0; k < n; ++k) {
                                    values[2 * k] = c->points[k].x;
                                    values[2 * k + 1] = c->points[k].y;
                                }
                                return n == 0 ||
                                       out.WriteBuffer(values.data(), int(values.size())) == int(values.size());
                            }) &&
              one;
        one = w.WriteEndTag(L"Points") && one;
        one = w.WriteEndTag(L"Contour") && one;
        ok = one;
    }
    w.WriteEndTag(L"Contours");
    return ok;
}

// A "Contour" is taken only inside "Contours". The new contour belongs to its handler for now and
// is not yet in the layer.
bool MSaxContourLayer::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (!m_layer)
        return false;
    if (tag == L"Contours"sv) {
        m_inContours = true;
        return true;
    }
    if (tag != L"Contour"sv || !m_inContours)
        return false;
    auto* c = new CONTOUR;
    auto* handler = new MSaxContour(c);
    reader.PushTagHandlerHelper(handler);
    // Remembered so that HandleEndTag can fetch the finished contour; this pointer does not own
    // the handler.
    m_current = handler;
    return true;
}

// A contour enters the layer only at its end tag, when its points have been read. The pushed
// handler must still exist at that moment, because the contour is taken from it.
void MSaxContourLayer::HandleEndTag(const std::wstring& tag)
{
    if (tag == L"Contours"sv)
        m_inContours = false;
    if (tag != L"Contour"sv || !m_current)
        return;
    CONTOUR* c = static_cast<MSaxContour*>(m_current)->Take();
    // Dropped at once, so a further end tag cannot reach the old handler.
    m_current = nullptr;
    if (!c)
        return;
    c->layer = m_layer;
    PrependContour(m_layer, c); // grows the bounds by its points
}
