/*
 * Maps the slice format to its stored word and back, with kWords serving both directions. The
 * "Format" element carries two members, the code and the version, so one hand-written field
 * resets, reads, compares and writes them together. TeijinSeikiVersion therefore has no entry of
 * its own in the table.
 */
#include "machines/process/MFormatParameters.h"

#include <string>

#include "slicing/formats/SliceFormatCodes.h"

using namespace MachineLayer::Fields;

namespace {

struct FormatWord {
    int16_t code;
    int16_t version;  // -1: the word leaves the version alone
    const wchar_t* word;
};

// Code and version together must pick one row. The code with two rows tells them apart by version;
// the other rows use -1.
constexpr FormatWord kWords[] = {
    {SliceFormat::Cli, -1, L"cli"},
    {SliceFormat::Sli3d, -1, L"sli_3d"},
    {SliceFormat::Slc3d, -1, L"slc_3d"},
    {SliceFormat::Ssl, -1, L"ssl"},
    {SliceFormat::FandS, -1, L"fs"},
    {SliceFormat::BitmapExport, -1, L"bitmap_export"},
    {SliceFormat::ScdbDp, -1, L"scdb_dp"},
    {SliceFormat::SliVod, -1, L"sli_vod"},
    {SliceFormat::Dxf2d, -1, L"dxf_2d"},
    {SliceFormat::TeijinSeiki, 1, L"teijin_seiki_1_7"},
    {SliceFormat::TeijinSeiki, 0, L"teijin_seiki_1_8"},
    {SliceFormat::ZuduvNc, -1, L"zuduv_nc"},
    {SliceFormat::Zidu, -1, L"zidu"},
    {SliceFormat::Tuskor, -1, L"tuskor"},
    {SliceFormat::SliByRptools, -1, L"sli_by_rptools"},
    {SliceFormat::Pennox, -1, L"pennox"},
};

using R = MFormatParameters;

// The word of the code; for Teijin Seiki version 1 is 1.7, anything else 1.8.
const wchar_t* WordOf(const R& x)
{
    // A version of 5, for example, fails the row with 1 and matches the row with 0, because both
    // sides of the comparison are then false.
    for (const FormatWord& w : kWords)
        if (w.code == x.Format && (w.version < 0 || (w.version == 1) == (x.TeijinSeikiVersion == 1)))
            return w.word;
    return nullptr;
}

// Equality includes the version for every format, even for those whose word does not depend on it.
constexpr Field<R> FormatField()
{
    return {L"Format",
            Use::ReadWrite,
            {},
            {},
            {},
            [](const Field<R>&, R& x, int) {
                x.Format = SliceFormat::Cli;
                x.TeijinSeikiVersion = 0;
            },
            [](const Field<R>&, ReadContext<R>& c) {
                std::wstring text;
                c.reader.ReadValue(text);
                // The whole word must match, including case. An unknown word returns false and
                // leaves code and version as they were.
                for (const FormatWord& w : kWords)
                    if (text == w.word) {
                        c.live.Format = w.code;
                        // "cli" has version -1 and so keeps the version already there, while
                        // "teijin_seiki_1_7" sets it to 1.
                        if (w.version >= 0)
                            c.live.TeijinSeikiVersion = uint16_t(w.version);
                        return true;
                    }
                return false;
            },
            [](const R& x, const R& y) { return x.Format == y.Format && x.TeijinSeikiVersion == y.TeijinSeikiVersion; },
            [](const Field<R>& f, MSAXWriter& w, const R& x, const R*) {
                // The null test must come first, since a std::wstring cannot be built from a null
                // pointer; a code without a word ends here with false.
                const wchar_t* word = WordOf(x);
                return word && w.WriteValue(f.tag, std::wstring(word));
            }};
}

} // namespace

std::span<const Field<MFormatParameters>> MFormatParameters::Table()
{
    static constexpr Field<R> fields[] = {FormatField(), Value<&R::Units>(L"Units", Fixed(50))};
    return fields;
}
