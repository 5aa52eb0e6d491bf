// The technology record of the quotation file.
#include "tooling/quotation/records/TechnologyRecord.h"

#include <cmath>
#include <cstring>

#include "common/files/MFile.h"
#include "platform/win/CodePage.h"
#include "tooling/quotation/PropertyRecords.h"
#include "tooling/quotation/QuotationPrompts.h"
#include "tooling/quotation/TextRules.h"
#include "tooling/quotation/records/CaptionRecord.h"

namespace {

// A currency field: the code in the ANSI code page padded with zeros to four bytes.
bool WriteCurrency(MFile& file, const MCurrencyCode& code)
{
    std::wstring text;
    // Stops at a zero or after three characters; the resize below fills the rest, so EUR becomes
    // its three letters and one zero byte.
    for (size_t i = 0; i < 3 && code[i]; ++i)
        text.push_back(wchar_t(code[i]));
    std::string ansi = hvn::win::WideToAnsi(text);
    ansi.resize(4, '\0');
    return file.WRITE(ansi.data(), 4) == 4;
}

// Reads the fields of a record against the technology's members, noting whether any of
// them changed and stopping at the first field that cannot be read.
class FieldReader {
public:
    explicit FieldReader(MFile& file) : m_file(file) {}

    void Float(float& member)
    {
        float stored = 0.0f;
        if (!Take(stored))
            return;
        // A value beyond the tolerance replaces the member; one that is no number is
        // damage, not a factor.
        if (std::isfinite(stored) && !quotation::WithinTolerance(stored, member)) {
            member = stored;
            changed = true;
        }
    }
    void Int(int32_t& member)
    {
        int32_t stored = 0;
        if (!Take(stored))
            return;
        changed |= stored != member;
        member = stored;
    }
    // Only 1 means true. The flag is not a value of the technology, so it does not count as a
    // change.
    void Byte(bool& member)
    {
        unsigned char stored = 0;
        if (Take(stored))
            member = stored == 1;
    }
    // `marks` false takes the currency over without counting a difference as a change.
    void Currency(MCurrencyCode& member, bool marks = true)
    {
        char bytes[4] = {};
        if (!ok || m_file.READ(bytes, 4) != 4) {
            ok = false;
            return;
        }
        // strnlen limits the text to the four bytes, even when none of them is zero.
        const std::wstring text = hvn::win::AnsiToWide(std::string(bytes, strnlen(bytes, 4)));
        bool differs = false;
        // Positions past the end of the text compare as zero, so a two-letter code equals a member
        // whose third character is zero.
        for (size_t i = 0; i < 3; ++i)
            differs |= (i < text.size() ? char16_t(text[i]) : u'\0') != member[i];
        if (marks)
            changed |= differs;
        member = quotation::CurrencyCode(text);
    }
    void Name(std::wstring& member)
    {
        std::wstring stored;
        if (!ok || !quotation::ReadAnsiRecord(m_file, stored)) {
            ok = false;
            return;
        }
        changed |= stored != member;
        member = std::move(stored);
    }
    void Materials(std::vector<CPricoraMaterial>& materials)
    {
        int32_t count = 0;
        if (!Take(count))
            return;
        // Each material takes at least its length and its factor.
        const __int64 left = m_file.SIZE() - m_file.TELL();
        // Tested before the resize, so a damaged count cannot ask for a huge allocation. 10
        // materials need at least 80 bytes.
        if (count < 0 || __int64(count) * 8 > left) {
            ok = false;
            return;
        }
        changed |= size_t(count) != materials.size();
        // Entries already present stay and are compared with the stored ones by position; surplus
        // ones are dropped and new ones start empty with factor 100.
        materials.resize(size_t(count), CPricoraMaterial(std::wstring(), 100.0f));
        for (CPricoraMaterial& material : materials) {
            Name(material.Name);
            float factor = 0.0f;
            if (!Take(factor))
                return;
            changed |= factor != material.Factor;
            material.Factor = factor;
        }
    }
    void Captions(CPricoraLabels& labels, int version)
    {
        if (ok && !quotation::ReadCaptionRecord(m_file, labels, quotation::CaptionLayoutForVersion(version)))
            ok = false;
    }

    // Once `ok` is false each later call does nothing, so a caller can run through a whole list of
    // fields and test it once at the end.
    bool ok = true;
    bool changed = false;

private:
    template <typename T> bool Take(T& value)
    {
        if (ok && m_file.READ(&value, 1) != 1)
            ok = false;
        return ok;
    }
    MFile& m_file;
};

// The string whose first letters give the code of an old record's currency index.
unsigned CurrencyIndexString(int32_t index)
{
    switch (index) {
    case 0: return 35367;
    case 1: return 35368;
    case 2: return 35369;
    case 4: return 35370;
    case 5: return 35371;
    case 6: return 33829;
    // Index 3 and unknown indices share this string.
    default: return 33825;
    }
}

// Rows 2 to 20 (and 21 from version 7); the older versions' scaling, missing design wages
// and currency indices are the caller's.
void ReadCommonRows(FieldReader& in, CPricoraTuningParameters& t, int version)
{
    in.Float(t.Cost2DData);
    if (version <= 3) {
        int32_t main = 0, second = 0;
        // The indices are read into zeros, so an index of 1 would count as a change although no
        // value of the technology differs. Restoring the flag keeps the currencies from causing
        // the question in ReadTechnologyRecord.
        const bool changed = in.changed;
        in.Int(main);
        in.Int(second);
        in.changed = changed;
        t.Currency = quotation::CurrencyCodeFromResource(CurrencyIndexString(main));
        t.Currency2nd = quotation::CurrencyCodeFromResource(CurrencyIndexString(second));
    } else {
        in.Currency(t.Currency);
        in.Currency(t.Currency2nd, false);
    }
    in.Float(t.drawingCostFactor);
    in.Float(t.GeneralScale);
    in.Float(t.ToolMakerWages);
    // Version 4 has no design wages and takes the tool maker's; before that the member keeps its
    // value.
    if (version >= 5)
        in.Float(t.ToolDesignWages);
    else if (version == 4)
        t.ToolDesignWages = t.ToolMakerWages;
    // This order is the file's and must match the list in WriteTechnologyRecord.
    for (float* f : {&t.blockMarginExtra, &t.blockMargin, &t.Percentage2ndImpression,
                     &t.PercentageAdditionalImpression, &t.SurfaceInfluence, &t.PartingLineInfluence, &t.Electrodes,
                     &t.SlidesInserts, &t.cavityHoursOffset, &t.partHoursOffset, &t.DivisionConstructionDrawing,
                     &t.DivisionWorkingHours})
        in.Float(*f);
}

void ReadTuningPhase(FieldReader& in, bool* tuningPhase)
{
    // The byte is consumed even if the caller passes no flag, since the next field follows it. A
    // failed read leaves the caller's flag alone.
    bool phase = tuningPhase ? *tuningPhase : false;
    in.Byte(phase);
    if (tuningPhase && in.ok)
        *tuningPhase = phase;
}

} // namespace

namespace quotation {

bool WriteTechnologyRecord(MFile& file, const CPricoraTuningParameters& t, bool tuningPhase)
{
    bool ok = WriteAnsiRecord(file, t.Name);
    // Shares `ok` with the other writes: after the first failure nothing more is written.
    auto put = [&](float v) { ok = ok && file.WRITE(&v, 1) == 1; };
    put(t.Cost2DData);
    ok = ok && WriteCurrency(file, t.Currency) && WriteCurrency(file, t.Currency2nd);
    // The same order as in ReadCommonRows; a change in one needs the same change in the other.
    for (float v : {t.drawingCostFactor, t.GeneralScale, t.ToolMakerWages, t.ToolDesignWages, t.blockMarginExtra,
                    t.blockMargin, t.Percentage2ndImpression, t.PercentageAdditionalImpression, t.SurfaceInfluence,
                    t.PartingLineInfluence, t.Electrodes, t.SlidesInserts, t.cavityHoursOffset, t.partHoursOffset,
                    t.DivisionConstructionDrawing, t.DivisionWorkingHours})
        put(v);
    const unsigned char phase = tuningPhase ? 1 : 0;
    ok = ok && file.WRITE(&phase, 1) == 1;
    put(t.MaterialInfluence);
    put(t.CopperVsGraphite);
    const int32_t count = int32_t(t.Materials.size());
    ok = ok && file.WRITE(&count, 1) == 1;
    for (const CPricoraMaterial& material : t.Materials) {
        ok = ok && WriteAnsiRecord(file, material.Name);
        put(material.Factor);
    }
    ok = ok && WriteCaptionRecord(file, t.Labels);
    // Follows the captions in the file, not the materials it points into.
    const int32_t current = int32_t(t.CurrentMaterial);
    ok = ok && file.WRITE(&current, 1) == 1;
    for (float v : {t.Finishing, t.Injection, t.Ejection, t.Cooling})
        put(v);
    return ok;
}

bool ReadTechnologyRecord(MFile& file, CPricoraTuningParameters& technology, int version, bool quiet,
                          bool* tuningPhase)
{
    FieldReader in(file);
    if (version <= 6) {
        // The old layouts are read into a copy, so a short record or a refusal leaves the
        // technology untouched. From version 7 on the fields go straight into it.
        CPricoraTuningParameters copy(technology);
        const bool scaled = version <= 5;
        // Up to version 5 the file holds the scale in thousandths and the two divisions doubled.
        // The members are brought to those units first, so the tolerance test compares like with
        // like, and are converted back afterwards: a scale of 1500 is compared as 1.5, a division
        // of 25 as 50.
        if (scaled) {
            copy.GeneralScale /= 1000.0f;
            copy.DivisionConstructionDrawing *= 2.0f;
            copy.DivisionWorkingHours *= 2.0f;
        }
        ReadCommonRows(in, copy, version);
        if (scaled) {
            copy.GeneralScale *= 1000.0f;
            copy.DivisionConstructionDrawing /= 2.0f;
            copy.DivisionWorkingHours /= 2.0f;
        }
        if (!in.ok)
            return false;
        // Not stored before version 8, so a fixed value is set.
        copy.CopperVsGraphite = 70.0f;
        // Refusing still returns true: the fields have been consumed and the rest of the quotation
        // can be read. Versions 5 and 6 are taken over without asking here.
        if (version <= 4 && in.changed && !quiet &&
            Prompts().Ask(ResourceText(35631), false) != PromptAnswer::Yes)
            return true;
        technology = copy;
        return true;
    }
    if (version == 7) {
        ReadCommonRows(in, technology, version);
        ReadTuningPhase(in, tuningPhase);
        technology.CopperVsGraphite = 70.0f;
        return in.ok;
    }
    // In versions 8 to 11 the name stands ahead of this record and has been read by the caller.
    if (version >= 12)
        in.Name(technology.Name);
    ReadCommonRows(in, technology, version);
    ReadTuningPhase(in, tuningPhase);
    in.Float(technology.MaterialInfluence);
    in.Float(technology.CopperVsGraphite);
    in.Materials(technology.Materials);
    in.Captions(technology.Labels, version);
    // Not checked against the number of materials here; the quotation reader then replaces it with
    // the part's material index.
    int32_t current = int32_t(technology.CurrentMaterial);
    in.Int(current);
    if (in.ok)
        technology.CurrentMaterial = uint32_t(current);
    // Older versions lack these four factors, and the technology keeps its own.
    if (version >= 15)
        for (float* f : {&technology.Finishing, &technology.Injection, &technology.Ejection, &technology.Cooling})
            in.Float(*f);
    return in.ok;
}

} // namespace quotation
