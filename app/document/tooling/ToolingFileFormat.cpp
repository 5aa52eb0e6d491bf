/*
 * Turns a quotation and its part into a sequence of named, versioned tags and back. Saving and
 * loading walk the sections in the same order: file mark, calculation, analyses, snapshots, cost
 * lines, the workflow step of a stand-alone file, and the workbook link. A two-letter prefix, PE
 * or TS, tells the two kinds of file apart, so the same code serves both. Several sections are
 * read into temporaries and moved into the quotation only once they are complete. The frame
 * pointer kept here is shared state through which document code reaches the user interface.
 */
#include "document/tooling/ToolingFiles.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#include "base/files/MTag.h"
#include "common/files/MFileName.h"
#include "common/files/StringRecord.h"
#include "kernel/formats/MStlGlobalFileIO.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CString.h"
#include "platform/win/CodePage.h"
#include "tooling/quotation/PricoraCalc.h"
#include "tooling/quotation/NumberText.h"
#include "tooling/quotation/analysis/PricoraViews.h"
#include "tooling/quotation/records/AnalysisRecord.h"
#include "tooling/quotation/exchange/CostBlock.h"

using CorvanCore::Part;

namespace {

// Not owned here, and null until a frame is installed; GetToolingFrame hands it out as it is.
IToolingFrame* g_frame = nullptr;

constexpr UINT kExcelLinkFailure = 33975;

std::wstring Text(UINT id)
{
    CString s;
    s.LoadString(id);
    return static_cast<LPCWSTR>(s);
}

// Bytes of a tag's content still ahead of the file's position.
int64_t LeftIn(MFileTagged& file, const MTag& tag)
{
    // Negative once a reader has run past the tag's end. With content at 100, a length of 40 and
    // the file at 130, 10 bytes are left; at 145 the result is -5.
    return tag.GetDataPos() + tag.GetSkip() - file.TELL();
}

bool ReadCosts(MFileTagged& file, const MTag& tag, MPricoraData& data)
{
    // All or nothing: a damaged block leaves the quotation's lines as they were.
    std::string currency;
    std::vector<MPricoraData::DetailedCost> costs;
    // The lines go to the local list as they are read, so a block that breaks off halfway has not
    // touched data yet.
    if (!quotation::ReadCostBlock(file, tag, currency,
                                  [&](MPricoraData::DetailedCost&& line) { costs.push_back(std::move(line)); }))
        return false;
    data.currency = std::move(currency);
    data.detailedCosts = std::move(costs);
    return true;
}

// The workbook's name as a file stores it, reduced to a plain name beside the exchange file:
// a stored folder ("..", absolute, either separator) never leads elsewhere. Empty when
// nothing usable is left.
std::wstring PlainWorkbookName(const std::wstring& stored)
{
    // The colon counts as a separator too, so a drive prefix goes as well: both "..\old\cover.xls"
    // and "C:cover.xls" become "cover.xls". A name ending in a separator leaves an empty string,
    // which ReadExcelLink rejects for a linked file.
    const size_t cut = stored.find_last_of(L"/\\:");
    const std::wstring name = cut == std::wstring::npos ? stored : stored.substr(cut + 1);
    return name == L"." || name == L".." ? std::wstring() : name;
}

// The link byte; when linked the workbook name and both binding lists; then the custom
// tags the quotation needs.
bool WriteExcelLink(MFileTagged& file, const MPricoraData& data, const std::wstring& technology)
{
    // Always one byte, even without a link, because the reader takes it first to decide whether a
    // name and bindings follow.
    const unsigned char linked = data.excelLinked ? 1 : 0;
    if (file.WRITE(&linked, 1) != 1)
        return false;
    if (linked && (!hvn::detail::WriteUtf8Record(file, hvn::win::WideToUtf8(data.workbookName)) ||
                   !data.tagBindings.Save(file) || !data.valueBindings.Save(file)))
        return false;
    return data.customTags.WriteSelectedCustomTags(file, data.valueBindings, technology);
}

// Read into copies first: a damaged tag leaves the quotation's link as it was.
bool ReadExcelLink(MFileTagged& file, const MTag& tag, MPricoraData& data, int mode, std::wstring& error)
{
    unsigned char linked = 0;
    if (file.READ(&linked, 1) != 1)
        return false;
    std::wstring name;
    reports::MExcelTagAddressList tags, values;
    if (linked) {
        std::string stored;
        // A record whose stated length reaches beyond this tag would have taken bytes of the next
        // one, hence the check of what is left.
        if (!hvn::detail::ReadUtf8Record(file, stored) || LeftIn(file, tag) < 0)
            return false;
        name = PlainWorkbookName(hvn::win::Utf8ToWide(stored));
        if (name.empty() || !tags.Load(file) || !values.Load(file))
            return false;
    }
    // An unlinked tag below minor version 3 ends after the link byte, so there is nothing to merge
    // from it. A linked tag carries the custom tags in any version.
    if (linked || tag.m_vminor >= 3) {
        // Merging works on a copy of the present tags, so those the quotation already has take
        // part in it and a failure leaves them unchanged.
        MPQCustomTunedTagList merged = data.customTags;
        if (!merged.MergeCustomTags(file, error, tag.m_vminor, mode != 0, quotation::TuningDataWritable()))
            return false;
        data.customTags = std::move(merged);
    }
    // Nothing below can fail. Without a link the old name and bindings stay in place, but the
    // cleared flag puts them out of use.
    data.excelLinked = linked != 0;
    if (linked) {
        data.workbookName = std::move(name);
        data.tagBindings = std::move(tags);
        data.valueBindings = std::move(values);
    }
    return true;
}

} // namespace

// ---- tags ----

MTag* FindToolingTag(MFileTagged& file, const std::string& name, unsigned char major, MTag* after)
{
    // The callers read directly after this call, so they count on the search having left the file
    // at the tag's content. Passing the tag found before as after makes the search go on from
    // there.
    MTag pattern(name.c_str(), major, 0);
    return file.FIND_TAG(after, pattern, 0, true);
}

bool WriteToolingTag(MFileTagged& file, const std::string& name, unsigned char major, unsigned char minor,
                     const std::function<bool()>& body)
{
    MTag tag(name.c_str(), major, minor);
    // Without a body the tag is left empty, which is enough for a mere mark such as the FILE tag.
    // When the body fails the end is not written and the caller has to give up the file.
    return file.WRITE_TAG_BEGIN(tag) && (!body || body()) && file.WRITE_TAG_END(tag);
}

// ---- tooling model and quotation ----

void MPricoraData::TakeCostLinesFrom(const CPricoraCalc& calc)
{
    // With no current technology the currency stays as it was; the lines are replaced in either
    // case.
    if (const CPricoraTuningParameters* technology = calc.CurrentTechnology())
        currency = hvn::win::WideToUtf8(quotation::CodeText(technology->Currency));
    detailedCosts.clear();
    for (const CPricoraDetailedCost& line : calc.detailedCosts)
        detailedCosts.push_back({hvn::win::WideToUtf8(line.description), hvn::win::WideToUtf8(line.unitPrice),
                                 hvn::win::WideToUtf8(line.quantity)});
}

void MPricoraData::GiveCostLinesTo(CPricoraCalc& calc) const
{
    calc.detailedCosts.clear();
    for (const DetailedCost& text : detailedCosts) {
        CPricoraDetailedCost line;
        line.description = hvn::win::Utf8ToWide(text.description);
        line.unitPrice = hvn::win::Utf8ToWide(text.unitPrice);
        line.quantity = hvn::win::Utf8ToWide(text.quantity);
        // The block stores no total, so the remark is worked out again from the two texts: a price
        // read as 12.5 and a quantity read as 4 give 50. A product of zero leaves the remark
        // empty.
        const double total = quotation::LeadingNumber(line.unitPrice) * quotation::LeadingNumber(line.quantity);
        if (total != 0.0)
            line.remark = quotation::ShortNumberText(total);
        calc.detailedCosts.push_back(std::move(line));
    }
}

void InstallToolingFrame(IToolingFrame* frame)
{
    g_frame = frame;
}

IToolingFrame* GetToolingFrame()
{
    return g_frame;
}

std::string ToolingTagName(bool peKind, const char* suffix)
{
    // With the suffix "FILE" this gives "PEFILE" or "TSFILE", the two marks by which a file's kind
    // is recognised on opening.
    return std::string(peKind ? "PE" : "TS") + suffix;
}

// Writes the sections in the order Load looks for them and stops at the first that fails. On
// success fileName stays at target; on failure it goes back to its former value and error is
// filled in.
bool MPricoraData::Save(MFileTagged& file, std::wstring& error, const std::wstring& target, bool standAlone)
{
    const std::wstring previous = fileName;
    fileName = target;
    const bool pe = !standAlone;
    // Each section sets its own message when it fails.
    std::wstring failure = Text(35271);
    // The && chain keeps a later section from being written after a failed one, so failure still
    // holds the text of the section that broke.
    bool ok = WriteToolingTag(file, ToolingTagName(pe, "FILE"), 7, 2, nullptr) &&
              WriteToolingTag(file, ToolingTagName(pe, "CALC"), 7, 15,
                              [&] { return Calculation().Write(file, failure); }) &&
              WriteToolingTag(file, ToolingTagName(pe, "ANLS"), 7, quotation::kAnalysisRecordVersion,
                              [&] { return quotation::WriteAnalysisRecord(file, Analyses(), failure); }) &&
              WriteToolingTag(file, ToolingTagName(pe, "SSHT"), 7, 2,
                              [&] { return quotation::WriteSnapshots(snapshots, failure, file); });
    // The lines the pricing pages edit are the calculation's; the block carries them.
    if (HasCalculation())
        TakeCostLinesFrom(Calculation());
    ok = ok && WriteToolingTag(file, ToolingTagName(pe, "CSTL"), 7, 2, [&] {
             failure = Text(35272);
             unsigned char code[4] = {0, 0, 0, 0};
             // At most three bytes are taken and the fourth stays zero, so the code is terminated:
             // "EUR" fills the first three, and an empty currency gives four zeros.
             std::copy_n(currency.data(), std::min<size_t>(currency.size(), 3), code);
             const int32_t count = int32_t(detailedCosts.size());
             // WRITE answers in elements of the type passed: four single bytes here, but one for
             // the 32-bit count.
             if (file.WRITE(code, 4) != 4 || file.WRITE(&count, 1) != 1)
                 return false;
             for (const DetailedCost& cost : detailedCosts)
                 if (!hvn::detail::WriteUtf8Record(file, cost.description) ||
                     !hvn::detail::WriteUtf8Record(file, cost.unitPrice) ||
                     !hvn::detail::WriteUtf8Record(file, cost.quantity))
                     return false;
             return true;
         });
    if (ok && standAlone)
        ok = WriteToolingTag(file, "TSDATA", 7, 2, [&] { return file.WRITE(&workflowStep, 1) == 1; });
    if (ok) {
        failure = Text(kExcelLinkFailure);
        ok = WriteExcelLinkTag(file);
    }
    if (!ok) {
        fileName = previous;
        // A section may have cleared the message without setting another; the general text then
        // takes its place.
        error = failure.empty() ? Text(35271) : failure;
        return false;
    }
    error.clear();
    return true;
}

bool MPricoraData::WriteExcelLinkTag(MFileTagged& file)
{
    return WriteToolingTag(file, "PEXLLN", 1, 3, [&] {
        // The custom tags are selected for the technology in use, so its name goes along; without
        // one an empty name is passed.
        const CPricoraTuningParameters* technology = Calculation().CurrentTechnology();
        return WriteExcelLink(file, *this, technology ? technology->Name : std::wstring());
    });
}

// Reads the sections in file order, each search going on from the tag found before. Mode 0 is the
// full load; any other value loads silently and skips the snapshots. Each failure puts fileName
// back, so a new early return must do the same.
bool MPricoraData::Load(std::wstring& error, MFileTagged& file, const std::wstring& path, bool peKind, int mode)
{
    const std::wstring previous = fileName;
    fileName = path;
    error = Text(35274);
    MTag* calc = nullptr;
    MTag* last = nullptr;
    if (!FindToolingTag(file, ToolingTagName(peKind, "FILE"), 7) ||
        (calc = FindToolingTag(file, ToolingTagName(peKind, "CALC"), 7)) == nullptr) {
        fileName = previous;
        return false;
    }
    // An empty calculation tag (files of earlier versions of this program) keeps the
    // calculation there is.
    const bool silent = mode != 0;
    if (calc->GetSkip() > 0) {
        bool keptOwnRates = false;
        std::wstring calcError;
        if (!Calculation().Read(file, calcError, calc->m_vminor, silent, keptOwnRates, true)) {
            fileName = previous;
            if (!calcError.empty())
                error = calcError;
            return false;
        }
        // The calculation reports that it kept its own rates, so the quotation now differs from
        // the file and counts as modified.
        if (keptOwnRates)
            modified = true;
    }
    if ((last = FindToolingTag(file, ToolingTagName(peKind, "ANLS"), 7, calc)) == nullptr) {
        fileName = previous;
        return false;
    }
    // Read aside and taken whole: a damaged record leaves the analyses as they were. An
    // empty tag (files of earlier versions of this program) keeps them too.
    if (last->GetSkip() > 0) {
        auto read = std::make_shared<CPricoraViews>();
        // The new object replaces the old one whole, so the view now active is carried over before
        // reading.
        read->activeView = Analyses().activeView;
        std::wstring analysisError;
        if (!quotation::ReadAnalysisRecord(file, *read, last->m_vminor, analysisError,
                                           last->GetDataPos() + last->GetSkip()) ||
            LeftIn(file, *last) < 0) {
            fileName = previous;
            if (!analysisError.empty())
                error = analysisError;
            return false;
        }
        m_analyses = std::move(read);
        // The reports give the surface of the undercut result the file brought.
        projectedSurface = m_analyses->projectedSurface;
    }
    // The reports read a quotation without its pictures.
    if (mode == 0) {
        MTag* shots = FindToolingTag(file, ToolingTagName(peKind, "SSHT"), 7, last);
        if (!shots) {
            fileName = previous;
            return false;
        }
        if (!quotation::ReadSnapshots(error, snapshots, file, shots->GetDataPos() + shots->GetSkip())) {
            fileName = previous;
            return false;
        }
        // The snapshot reader was given error to write to, so the general message is restored for
        // the checks that follow.
        error = Text(35274);
        last = shots;
    }
    if (MTag* costs = FindToolingTag(file, ToolingTagName(peKind, "CSTL"), 7, last)) {
        if (!ReadCosts(file, *costs, *this)) {
            fileName = previous;
            error = Text(35273);
            return false;
        }
        // Has to follow the reading of the calculation, because it clears the calculation's lines
        // and fills them from this block.
        GiveCostLinesTo(Calculation());
        last = costs;
    }
    if (!peKind) {
        MTag* data = FindToolingTag(file, "TSDATA", 7, last);
        // A missing tag is accepted and gives step 1; a tag shorter than the four bytes of the
        // number is an error.
        int32_t step = 1;
        if (data && (data->GetSkip() < 4 || file.READ(&step, 1) != 1)) {
            fileName = previous;
            return false;
        }
        workflowStep = step;
    }
    // The link tag has the same name in both kinds of file and is optional: without it the
    // quotation's present link is kept.
    if (MTag* link = FindToolingTag(file, "PEXLLN", 1)) {
        std::wstring linkError;
        if (!ReadExcelLink(file, *link, *this, mode, linkError)) {
            fileName = previous;
            error = linkError.empty() ? Text(kExcelLinkFailure) : linkError;
            return false;
        }
    }
    // Runs last, when costs and custom tags are in place, and only if the file brought a
    // calculation of its own.
    if (calc->GetSkip() > 0)
        Calculation().CheckStoredQuotation(silent);
    error.clear();
    return true;
}

// ---- the part tag ----

unsigned char ToolingPartFlags(const Part& part)
{
    // What the part is of its own: a view that shows a twin in its place or sees through it
    // changes the part only for the while it shows.
    const CorvanCore::PartOwnDisplay own = part.GetOwnDisplay();
    // Bit 0 is visible and bit 1 selected, so a part that is both gives 3 and a visible,
    // unselected one gives 1. The part's present state counts only where it has no value of its
    // own.
    const bool visible = own.visible.value_or(part.IsVisible());
    const bool selected = own.selected.value_or(part.IsSelected());
    return (visible ? 1 : 0) | (selected ? 2 : 0);
}

bool WriteToolingPart(MFileTagged& file, Part* part)
{
    // No part or no mesh counts as success and writes nothing, which leaves the surrounding tag
    // empty; ReadToolingPart returns null for such a tag.
    if (!part || !part->GetStl())
        return true;
    const std::string name = hvn::win::WideToUtf8(part->GetName());
    // Checked before the mesh is written, so a name too long for its record leaves the file
    // untouched.
    if (name.size() > 0xFFFF)
        return false;
    MStlGlobalFileIO io;
    io.mesh = part->GetStl();
    io.stream = &file;
    if (io.Write() != MStlGlobalFileIO::RESULT_OK)
        return false;
    const unsigned char flags = ToolingPartFlags(*part);
    return hvn::detail::WriteUtf8Record(file, name) && file.WRITE(&flags, 1) == 1;
}

Part* ReadToolingPart(MFileTagged& file, const MTag& tag, bool& visible, bool& selected)
{
    // Held by the unique_ptr until everything has been read, so each early return frees it. On
    // success the caller takes over the raw pointer; on failure visible and selected keep their
    // values.
    auto part = std::make_unique<Part>(new MStlBase());
    MStlGlobalFileIO io;
    io.mesh = part->GetStl();
    io.stream = &file;
    // After the mesh at least three bytes must remain for the name record and the flag byte.
    // Without this check a mesh that fills the tag would make the name come from the next one.
    if (tag.GetSkip() <= 0 || io.Read() != MStlGlobalFileIO::RESULT_OK || LeftIn(file, const_cast<MTag&>(tag)) < 3)
        return nullptr;
    std::string name;
    unsigned char flags = 0;
    if (!hvn::detail::ReadUtf8Record(file, name) || file.READ(&flags, 1) != 1 ||
        LeftIn(file, const_cast<MTag&>(tag)) < 0)
        return nullptr;
    part->SetName(hvn::win::Utf8ToWide(name));
    visible = (flags & 1) != 0;
    selected = (flags & 2) != 0;
    return part.release();
}

