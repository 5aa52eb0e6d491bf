/*
 * Describes the Kyvern settings as field tables of nested blocks: the outer block holds paths,
 * nesting and build settings, and the build settings hold a list of materials. Plain members use
 * ready-made rows, while the widths and the materials have rows built by hand with their own
 * functions for reset, reading, comparing and writing. On reading, each material is appended to
 * the list and then becomes the tag handler for its own content; on writing, the list row calls
 * each material's Write in turn.
 */
#include "machines/blocks/MSAXMachineKyvernParameters.h"

#include <cwctype>
#include <limits>
#include <string_view>

using namespace MachineLayer::Fields;

namespace {

constexpr Default kTrue = Fixed(1);

// The leading decimal number of a piece (sign, digits), 0 when it starts with anything
// else; beyond 32 bits it stays at the nearer limit.
int32_t DecimalPiece(std::wstring_view piece)
{
    // Digits are taken up to the first other character: "-12a" gives -12, "+7" gives 7 and "x5"
    // gives 0.
    size_t i = 0;
    const bool negative = i < piece.size() && piece[i] == L'-';
    if (i < piece.size() && (piece[i] == L'-' || piece[i] == L'+'))
        ++i;
    // One above the largest int32_t, 2147483648, so that the negative limit can be reached
    // exactly; the last return lowers a positive value to 2147483647.
    constexpr int64_t limit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    int64_t value = 0;
    // Limiting after every digit keeps the product far inside 64 bits however long the piece is.
    // Once at the limit, a further digit exceeds it again and the value stays there.
    for (; i < piece.size() && piece[i] >= L'0' && piece[i] <= L'9'; ++i)
        if ((value = value * 10 + (piece[i] - L'0')) > limit)
            value = limit;
    if (negative)
        return int32_t(-value);
    return value >= limit ? std::numeric_limits<int32_t>::max() : int32_t(value);
}

using Paths = MSAXMachineKyvernPaths;

constexpr Field<Paths> WidthList()
{
    // The four functions stand in the order reset, read, compare, write; the row types below use
    // the same positions.
    return {L"Widths",
            Use::ReadWrite,
            {},
            {},
            {},
            [](const Field<Paths>&, Paths& x, int) { x.Widths.clear(); },
            [](const Field<Paths>&, ReadContext<Paths>& c) {
                std::wstring text;
                c.reader.ReadValue(text);
                std::vector<int32_t>& widths = c.live.Widths;
                // A later "Widths" replaces the earlier numbers instead of adding to them.
                widths.clear();
                for (size_t i = 0; i < text.size();) {
                    if (std::iswspace(text[i])) {
                        ++i;
                        continue;
                    }
                    // Here text[i] is not a space, so the piece has at least one character and the
                    // loop advances. A piece that is no number still takes a place: "100 x5 -3"
                    // gives 100, 0, -3.
                    size_t end = i;
                    while (end < text.size() && !std::iswspace(text[end]))
                        ++end;
                    widths.push_back(DecimalPiece(std::wstring_view(text).substr(i, end - i)));
                    i = end;
                }
                return true;
            },
            &SameMember<&Paths::Widths>,
            [](const Field<Paths>& f, MSAXWriter& w, const Paths& x, const Paths*) {
                // Each number is followed by a space, the last one too: 100 and 250 become "100
                // 250 ". The reader skips spaces, so the same list comes back.
                std::wstring text;
                for (int32_t width : x.Widths)
                    text += std::to_wstring(width) + L' ';
                return w.WriteValue(f.tag, text);
            }};
}

using Build = MSAXMachineKyvernBuildParams;

// "Materials" holds the materials; the block itself takes its "Material" children.
constexpr Field<Build> MaterialList()
{
    return {L"Materials",
            Use::ReadWrite,
            {},
            {},
            {},
            [](const Field<Build>&, Build& x, int) { x.materials.clear(); },
            [](const Field<Build>&, ReadContext<Build>& c) {
                // Only empties the list. The "Material" children reach this same block and are
                // appended by the MaterialItem row.
                c.live.materials.clear();
                return true;
            },
            [](const Build& x, const Build& y) { return x.materials.size() == y.materials.size(); },
            [](const Field<Build>& f, MSAXWriter& w, const Build& x, const Build*) {
                w.WriteStartTag(f.tag);
                bool ok = true;
                // Stops at the first material that fails, but the end tag is still written and the
                // failure returned.
                for (const MKyvernMaterialsParams& material : x.materials)
                    if (!(ok = material.Write(w)))
                        break;
                w.WriteEndTag(f.tag);
                return ok;
            }};
}

constexpr Field<Build> MaterialItem()
{
    // Read only, because the "Materials" row already resets, compares and writes the list; those
    // three functions are therefore null here.
    return {L"Material",
            Use::ReadOnly,
            {},
            {},
            {},
            nullptr,
            [](const Field<Build>&, ReadContext<Build>& c) {
                // The new material has its defaults from its constructor before its first tag is
                // read. The handler points into the list, so the element must stay there while it
                // is being read.
                c.reader.PushTagHandler(&c.live.materials.emplace_back());
                return true;
            },
            nullptr,
            nullptr};
}

} // namespace

std::span<const Field<MKyvernMaterialsParams>> MKyvernMaterialsParams::Table()
{
    using R = MKyvernMaterialsParams;
    static constexpr Field<R> fields[] = {
        Own<R>(L"Material"),
        Value<&R::Resin>(L"Resin"),
        Value<&R::Available>(L"Available", kTrue),
        Value<&R::HighQualityAllowed>(L"HighQualityAllowed", kTrue),
        Value<&R::HighSpeedAllowed>(L"HighSpeedAllowed", kTrue),
        Value<&R::DefaultSurfaceQuality>(L"DefaultSurfaceQuality"),
        Value<&R::DefaultBuildStyle>(L"DefaultBuildStyle"),
        Point<&R::PlatformSize>(L"PlatformSize"),
    };
    return fields;
}

bool MKyvernMaterialsParams::Write(MSAXWriter& writer) const
{
    writer.WriteStartTag(L"Material");
    // The base class writes the fields between the two tags; the end tag follows even when that
    // fails.
    const bool ok = MSaxParameterBlock<MKyvernMaterialsParams>::Write(writer);
    writer.WriteEndTag(L"Material");
    return ok;
}

std::span<const Field<MSAXMachineKyvernPaths>> MSAXMachineKyvernPaths::Table()
{
    using R = MSAXMachineKyvernPaths;
    static constexpr Field<R> fields[] = {
        Value<&R::NumberOfPaths>(L"NumberOfPaths"),
        WidthList(),
    };
    return fields;
}

std::span<const Field<MSAXMachineKyvernNesting>> MSAXMachineKyvernNesting::Table()
{
    using R = MSAXMachineKyvernNesting;
    static constexpr Field<R> fields[] = {
        Value<&R::DistanceBetweenParts>(L"DistanceBetweenParts"),
        Value<&R::IsFlippingAllowed>(L"IsFlippingAllowed"),
        Value<&R::IsRotationAllowed>(L"IsRotationAllowed"),
    };
    return fields;
}

std::span<const Field<Build>> MSAXMachineKyvernBuildParams::Table()
{
    using R = Build;
    // "Materials" and "Material" must both be in this table, as one starts the list and the other
    // adds to it.
    static constexpr Field<R> fields[] = {
        Value<&R::CurrentMaterial>(L"CurrentMaterial", Fixed(-1)),
        MaterialList(),
        MaterialItem(),
        Value<&R::BuildStyle>(L"BuildStyle"),
        Value<&R::SurfaceQuality>(L"SurfaceQuality"),
        Value<&R::SupportStyle>(L"SupportStyle"),
    };
    return fields;
}

int32_t MSAXMachineKyvernBuildParams::AvailableMaterialIndex(const Materials& materials, int32_t i)
{
    // The sign is tested before the conversion to size_t, and an empty list gives -1 for any
    // index.
    if (i < 0 || size_t(i) >= materials.size())
        return -1;
    // Starts at -1 so that the first available material gets 0. With available, unavailable,
    // available, the indices 0, 1 and 2 give 0, 0 and 1.
    int32_t position = -1;
    for (size_t k = 0; k <= size_t(i); ++k)
        position += materials[k].Available ? 1 : 0;
    return position;
}

std::span<const Field<MSAXMachineKyvernParameters>> MSAXMachineKyvernParameters::Table()
{
    using R = MSAXMachineKyvernParameters;
    static constexpr Field<R> fields[] = {
        Value<&R::ParentMachine>(L"ParentMachine"),
        SubReset<&R::paths>(L"Paths"),
        SubReset<&R::nesting>(L"Nesting"),
        SubReset<&R::buildParams>(L"BuildParams"),
    };
    return fields;
}
