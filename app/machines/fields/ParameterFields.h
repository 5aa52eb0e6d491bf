#pragma once
// Field tables of the machine definition's parameter records. A record's table lists its
// elements in the order they are written; each entry knows its tag, its default, how it
// reads and writes its member and how it compares it. One table thus serves the record's
// defaults, its reading, its writing (in full, or only what differs from a reference
// record) and its comparison, and a field added to the table takes part in all of them.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>

#include "common/MColor.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace MachineLayer::Fields {

// A default value, fixed or derived from the internal-unit scale at the moment a record is
// reset. Every scaled default starts from the integer part of the scale, S.
struct Default {
    enum Kind : uint8_t {
        Fixed,          // the value itself
        Millimetres,    // S x value, truncated for integer members
        SquareMm,       // S x S x value
        RoundedMm,      // S x value rounded half away from zero
    };
    Kind kind = Fixed;
    double value = 0;
    const wchar_t* text = nullptr;  // the default of a text member
};
constexpr Default Fixed(double value) { return {Default::Fixed, value}; }
constexpr Default Text(const wchar_t* text) { return {Default::Fixed, 0, text}; }
constexpr Default Mm(double mm) { return {Default::Millimetres, mm}; }
constexpr Default SquareMm(double mm2) { return {Default::SquareMm, mm2}; }
constexpr Default RoundedMm(double mm) { return {Default::RoundedMm, mm}; }

// The default as a number; `integral` truncates millimetre defaults toward zero.
double Evaluate(const Default& d, bool integral);

enum class Use : uint8_t {
    ReadWrite,
    ReadOnly,   // an older element name that is still read, never written
    WriteOnly,  // an older element name written beside the current one, never read
    NoElement,  // a member without element: defaults and comparison only
};

struct CodeWord {
    int32_t code;
    const wchar_t* word;
};

template <class R>
struct ReadContext {
    MSAXReader& reader;
    R& live;
    const R* reference;
    int& counter;  // the adapter's own count, for repeated elements
};

template <class R>
struct Field {
    const wchar_t* tag;
    Use use;
    // Defaults A and B of records that have two sets; a nested entry keeps the set of its
    // record in a.value.
    Default a, b;
    std::span<const wchar_t* const> words;  // a 16-bit enumeration's words, by value
    void (*reset)(const Field&, R&, int variant);
    // True when the element was taken.
    bool (*read)(const Field&, ReadContext<R>&);
    // Null where the entry's write decides itself (nested blocks).
    bool (*same)(const R&, const R&);
    // False when the record cannot be written.
    bool (*write)(const Field&, MSAXWriter&, const R& live, const R* reference);
    // A coded enumeration's table and the word of a code outside it.
    std::span<const CodeWord> codes = {};
    const wchar_t* fallback = nullptr;
};

// ---------------------------------------------------------------- values

// The text forms of the persistence library: flags "true"/"false", integers in decimal
// (16-bit ones unsigned), floats with 8 significant digits and doubles with 17, both with a
// decimal point; text as it is. A read that finds no usable value leaves the member.
bool ReadMember(MSAXReader& r, bool& v);
bool ReadMember(MSAXReader& r, int32_t& v);
bool ReadMember(MSAXReader& r, uint16_t& v);
bool ReadMember(MSAXReader& r, float& v);
bool ReadMember(MSAXReader& r, double& v);
bool ReadMember(MSAXReader& r, std::wstring& v);
// Points as three integers and colours as four floats (or one packed number), each number
// followed by a blank.
bool ReadMember(MSAXReader& r, std::array<int32_t, 3>& v);
bool ReadMember(MSAXReader& r, MColor& v);
bool WriteMember(MSAXWriter& w, const wchar_t* tag, bool v);
bool WriteMember(MSAXWriter& w, const wchar_t* tag, int32_t v);
bool WriteMember(MSAXWriter& w, const wchar_t* tag, uint16_t v);
bool WriteMember(MSAXWriter& w, const wchar_t* tag, float v);
bool WriteMember(MSAXWriter& w, const wchar_t* tag, double v);
bool WriteMember(MSAXWriter& w, const wchar_t* tag, const std::wstring& v);
bool WriteMember(MSAXWriter& w, const wchar_t* tag, const std::array<int32_t, 3>& v);
bool WriteMember(MSAXWriter& w, const wchar_t* tag, const MColor& v);

// Start tag, the set's content, end tag; answers the content's result.
template <class S>
bool WriteNested(MSAXWriter& w, const wchar_t* tag, const S& set)
{
    w.WriteStartTag(tag);
    const bool ok = set.Write(w);
    w.WriteEndTag(tag);
    return ok;
}

template <class T>
void SetDefault(T& member, const Default& d)
{
    if constexpr (std::is_same_v<T, std::wstring>)
        member = d.text ? d.text : L"";
    else if constexpr (std::is_same_v<T, bool>)
        member = d.value != 0;
    else if constexpr (std::is_same_v<T, std::array<int32_t, 3>>)
        member.fill(static_cast<int32_t>(Evaluate(d, true)));
    else
        member = static_cast<T>(Evaluate(d, std::is_integral_v<T>));
}

template <class>
struct MemberOf;
template <class R, class T>
struct MemberOf<T R::*> {
    using Record = R;
    using Type = T;
};
template <auto M>
using RecordOf = typename MemberOf<decltype(M)>::Record;
template <auto M>
using TypeOf = typename MemberOf<decltype(M)>::Type;

template <auto M>
bool SameMember(const RecordOf<M>& x, const RecordOf<M>& y)
{
    return x.*M == y.*M;
}

// A value element.
template <auto M>
constexpr Field<RecordOf<M>> Value(const wchar_t* tag, Default a = {}, Default b = {}, bool ownB = false)
{
    using R = RecordOf<M>;
    return {tag,
            Use::ReadWrite,
            a,
            ownB ? b : a,
            {},
            [](const Field<R>& f, R& x, int variant) { SetDefault(x.*M, variant ? f.b : f.a); },
            [](const Field<R>&, ReadContext<R>& c) {
                ReadMember(c.reader, c.live.*M);
                return true;
            },
            &SameMember<M>,
            [](const Field<R>& f, MSAXWriter& w, const R& x, const R*) { return WriteMember(w, f.tag, x.*M); }};
}

// A value element whose default differs between the record's two default sets.
template <auto M>
constexpr Field<RecordOf<M>> Value2(const wchar_t* tag, Default a, Default b)
{
    return Value<M>(tag, a, b, true);
}

// A member without element.
template <auto M>
constexpr Field<RecordOf<M>> Unnamed(Default a)
{
    using R = RecordOf<M>;
    return {nullptr,
            Use::NoElement,
            a,
            a,
            {},
            [](const Field<R>& f, R& x, int) { SetDefault(x.*M, f.a); },
            nullptr,
            &SameMember<M>,
            nullptr};
}

// The member once more under an older name, written only.
template <auto M>
constexpr Field<RecordOf<M>> WrittenAlso(const wchar_t* tag)
{
    Field<RecordOf<M>> f = Value<M>(tag);
    f.use = Use::WriteOnly;
    f.reset = nullptr;
    return f;
}

// An older name whose value goes into all the members given, read only.
template <auto M, auto... More>
constexpr Field<RecordOf<M>> ReadAlso(const wchar_t* tag)
{
    using R = RecordOf<M>;
    return {tag,
            Use::ReadOnly,
            {},
            {},
            {},
            nullptr,
            [](const Field<R>&, ReadContext<R>& c) {
                TypeOf<M> v = c.live.*M;
                if (ReadMember(c.reader, v)) {
                    c.live.*M = v;
                    ((c.live.*More = v), ...);
                }
                return true;
            },
            nullptr,
            nullptr};
}

// A 16-bit enumeration written as one of its words; a word not in the list leaves the
// member as it was, and a value without a word cannot be written.
template <auto M>
constexpr Field<RecordOf<M>> Word(const wchar_t* tag, std::span<const wchar_t* const> words)
{
    using R = RecordOf<M>;
    return {tag,
            Use::ReadWrite,
            Fixed(0),
            Fixed(0),
            words,
            [](const Field<R>& f, R& x, int variant) { SetDefault(x.*M, variant ? f.b : f.a); },
            [](const Field<R>& f, ReadContext<R>& c) {
                std::wstring text;
                c.reader.ReadValue(text);
                for (size_t i = 0; i < f.words.size(); ++i)
                    if (text == f.words[i])
                        c.live.*M = static_cast<TypeOf<M>>(i);
                return true;
            },
            &SameMember<M>,
            [](const Field<R>& f, MSAXWriter& w, const R& x, const R*) {
                const int v = int(x.*M);
                if (v < 0 || size_t(v) >= f.words.size())
                    return false;
                return w.WriteValue(f.tag, std::wstring(f.words[size_t(v)]));
            }};
}

// A code written as its word, by a table of (code, word) pairs. A word not in the table
// is not taken and leaves the member; a code without a word is written as `fallback`, or
// cannot be written when there is none.
template <auto M>
constexpr Field<RecordOf<M>> Coded(const wchar_t* tag, std::span<const CodeWord> codes, Default a = {},
                                   const wchar_t* fallback = nullptr)
{
    using R = RecordOf<M>;
    Field<R> f{tag,
               Use::ReadWrite,
               a,
               a,
               {},
               [](const Field<R>& f, R& x, int) { SetDefault(x.*M, f.a); },
               [](const Field<R>& f, ReadContext<R>& c) {
                   std::wstring text;
                   c.reader.ReadValue(text);
                   for (const CodeWord& w : f.codes)
                       if (text == w.word) {
                           c.live.*M = static_cast<TypeOf<M>>(w.code);
                           return true;
                       }
                   return false;
               },
               &SameMember<M>,
               [](const Field<R>& f, MSAXWriter& w, const R& x, const R*) {
                   for (const CodeWord& c : f.codes)
                       if (c.code == int32_t(x.*M))
                           return w.WriteValue(f.tag, std::wstring(c.word));
                   return f.fallback && w.WriteValue(f.tag, std::wstring(f.fallback));
               }};
    f.codes = codes;
    f.fallback = fallback;
    return f;
}

// A nested set that is its own handler (an ISAXPersist with Write for its content): pushed
// for its element, so the reader resets it first, and written inside its element, which
// closes even when the content fails. The holder's reset leaves it alone: a nested set
// keeps its values until its own element is read. `compared` false keeps it out of the
// holder's equality.
template <auto M>
constexpr Field<RecordOf<M>> Sub(const wchar_t* tag, bool compared = true)
{
    using R = RecordOf<M>;
    return {tag,
            Use::ReadWrite,
            {},
            {},
            {},
            nullptr,
            [](const Field<R>&, ReadContext<R>& c) {
                c.reader.PushTagHandler(&(c.live.*M));
                return true;
            },
            compared ? &SameMember<M> : nullptr,
            [](const Field<R>& f, MSAXWriter& w, const R& x, const R*) { return WriteNested(w, f.tag, x.*M); }};
}

// A nested set that the holder's reset resets as well.
template <auto M>
constexpr Field<RecordOf<M>> SubReset(const wchar_t* tag, bool compared = true)
{
    using R = RecordOf<M>;
    Field<R> f = Sub<M>(tag, compared);
    f.reset = [](const Field<R>&, R& x, int) { (x.*M).SetDefaults(); };
    return f;
}

// The record's own element, met where the record handles the element that holds it: taken,
// and nothing read from it.
template <class R>
constexpr Field<R> Own(const wchar_t* tag)
{
    Field<R> f{};
    f.tag = tag;
    f.use = Use::ReadOnly;
    f.read = [](const Field<R>&, ReadContext<R>&) { return true; };
    return f;
}

// A point member (three integers): the reset gives x and y the default `xy` and z the
// default `z`.
template <auto M>
constexpr Field<RecordOf<M>> Point(const wchar_t* tag, Default xy = {}, Default z = {})
{
    using R = RecordOf<M>;
    Field<R> f = Value<M>(tag, xy, z, true);
    f.reset = [](const Field<R>& f, R& x, int) {
        SetDefault(x.*M, f.a);
        (x.*M)[2] = static_cast<int32_t>(Evaluate(f.b, true));
    };
    return f;
}

// Nested sets repeated directly inside the record, without a container element: reset
// empties the list, each item element appends a new set and pushes it, and every set is
// written in an item element of its own. The list keeps its elements in place while it
// grows (std::deque).
template <auto M>
constexpr Field<RecordOf<M>> Items(const wchar_t* itemTag)
{
    using R = RecordOf<M>;
    return {itemTag,
            Use::ReadWrite,
            {},
            {},
            {},
            [](const Field<R>&, R& x, int) { (x.*M).clear(); },
            [](const Field<R>&, ReadContext<R>& c) {
                c.reader.PushTagHandler(&(c.live.*M).emplace_back());
                return true;
            },
            &SameMember<M>,
            [](const Field<R>& f, MSAXWriter& w, const R& x, const R*) {
                for (const auto& item : x.*M)
                    if (!WriteNested(w, f.tag, item))
                        return false;
                return true;
            }};
}

// A list of nested sets in a container element, one item element per set: the list field
// and the item field, each naming the other element in a.text. Reset empties the list; an
// item element counts only directly inside the container, where it appends a new set and
// pushes it. The list must keep its elements in place while it grows (std::list, deque).
template <auto M>
constexpr Field<RecordOf<M>> ListOf(const wchar_t* listTag, const wchar_t* itemTag)
{
    using R = RecordOf<M>;
    return {listTag,
            Use::ReadWrite,
            Text(itemTag),
            {},
            {},
            [](const Field<R>&, R& x, int) { (x.*M).clear(); },
            [](const Field<R>&, ReadContext<R>&) { return true; },
            &SameMember<M>,
            [](const Field<R>& f, MSAXWriter& w, const R& x, const R*) {
                w.WriteStartTag(f.tag);
                bool ok = true;
                for (const auto& item : x.*M)
                    if (!(ok = WriteNested(w, f.a.text, item)))
                        break;
                w.WriteEndTag(f.tag);
                return ok;
            }};
}

template <auto M>
constexpr Field<RecordOf<M>> ItemOf(const wchar_t* itemTag, const wchar_t* listTag)
{
    using R = RecordOf<M>;
    return {itemTag,
            Use::ReadOnly,
            Text(listTag),
            {},
            {},
            nullptr,
            [](const Field<R>& f, ReadContext<R>& c) {
                if (c.reader.GetParentTag(1) != f.a.text)
                    return false;
                c.reader.PushTagHandler(&(c.live.*M).emplace_back());
                return true;
            },
            nullptr,
            nullptr};
}

// ---------------------------------------------------------------- tables

template <class R>
void ResetRecord(std::span<const Field<R>> fields, R& record, int variant = 0)
{
    for (const Field<R>& f : fields)
        if (f.reset)
            f.reset(f, record, variant);
}

template <class R>
bool SameRecord(std::span<const Field<R>> fields, const R& x, const R& y)
{
    for (const Field<R>& f : fields)
        if (f.same && !f.same(x, y))
            return false;
    return true;
}

// The entry that reads `tag`, or null.
template <class R>
const Field<R>* FindRead(std::span<const Field<R>> fields, const std::wstring& tag)
{
    for (const Field<R>& f : fields)
        if ((f.use == Use::ReadWrite || f.use == Use::ReadOnly) && tag == f.tag)
            return &f;
    return nullptr;
}

template <class R>
bool ReadRecord(std::span<const Field<R>> fields, const std::wstring& tag, ReadContext<R>& context)
{
    const Field<R>* f = FindRead(fields, tag);
    return f && f->read(*f, context);
}

// Writes the elements in table order: all of them without reference, else those that
// differ from it. Stops at the first entry that cannot be written and answers false.
template <class R>
bool WriteRecord(std::span<const Field<R>> fields, MSAXWriter& w, const R& record, const R* reference = nullptr)
{
    for (const Field<R>& f : fields) {
        if (f.use == Use::ReadOnly || f.use == Use::NoElement)
            continue;
        if (reference && f.same && f.same(record, *reference))
            continue;
        if (!f.write(f, w, record, reference))
            return false;
    }
    return true;
}

// A record that handles its own children and resets to its defaults when pushed.
template <class R>
bool ReadOwnRecord(std::span<const Field<R>> fields, const std::wstring& tag, MSAXReader& reader, R& record)
{
    int unused = 0;
    ReadContext<R> context{reader, record, nullptr, unused};
    return ReadRecord(fields, tag, context);
}

} // namespace MachineLayer::Fields
