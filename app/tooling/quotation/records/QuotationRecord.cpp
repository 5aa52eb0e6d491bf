// The quotation record: a calculation in the quotation file, every version it had.
#include <cstring>
#include <iterator>
#include <optional>

#include "common/files/MFile.h"
#include "platform/win/Format.h"
#include "tooling/quotation/PricoraCalc.h"
#include "tooling/quotation/PropertyRecords.h"
#include "tooling/quotation/QuotationPrompts.h"
#include "tooling/quotation/TextRules.h"
#include "tooling/quotation/records/TechnologyRecord.h"

namespace {

constexpr char kHeader[] = "Pricora v. 1.0.2.1";
// Without the terminating zero, which is not stored: 18 characters.
constexpr size_t kHeaderLength = sizeof(kHeader) - 1;

constexpr unsigned kRecordDamaged = 35274;
constexpr unsigned kWrongHeader = 35270;
constexpr unsigned kCancelled = 35268;

// The construction block's counts in file order; the version from which each is stored.
struct BaseCount {
    // Pointers to members let WriteBase and ReadBase walk one table, so both keep the same order.
    uint32_t CPricoraBaseParameters::* member;
    int since;
};
// The order of the rows is the order in the file. The writer stores each row whatever its `since`,
// as it writes the newest layout only.
constexpr BaseCount kBaseAfterPressure[] = {
    {&CPricoraBaseParameters::latchLocks, 0},
    {&CPricoraBaseParameters::angledPinRemovals, 0},
    {&CPricoraBaseParameters::smallHydraulicRemovals, 0},
    {&CPricoraBaseParameters::mediumHydraulicRemovals, 8},
    {&CPricoraBaseParameters::largeHydraulicRemovals, 8},
    {&CPricoraBaseParameters::manualRemovals, 0},
    {&CPricoraBaseParameters::springRemovals, 0},
    {&CPricoraBaseParameters::unscrewingDevices, 0},
    {&CPricoraBaseParameters::coolingClass, 0},
    {&CPricoraBaseParameters::ejectionClass, 0},
    {&CPricoraBaseParameters::injectionClass, 0},
    {&CPricoraBaseParameters::flowClass, 0},
    {&CPricoraBaseParameters::strengthClass, 0},
};

bool WriteBase(MFile& file, const CPricoraBaseParameters& b)
{
    // The three pin counts go out as one block; ReadBase takes them apart by the same positions.
    const uint32_t pins[] = {b.profiledEjectorPins, b.ejectorSleeves, b.standardEjectorPins};
    const unsigned char given = b.injectionPressureGiven ? 1 : 0;
    bool ok = file.WRITE(pins, 3) == 3 && file.WRITE(&b.injectionPressure, 1) == 1 && file.WRITE(&given, 1) == 1;
    for (const BaseCount& count : kBaseAfterPressure)
        ok = ok && file.WRITE(&(b.*count.member), 1) == 1;
    return ok && file.WRITE(&b.minimalWallThickness, 1) == 1 && file.WRITE(&b.otherMechanism2, 1) == 1;
}

// Counts a version lacks become 0.
bool ReadBase(MFile& file, CPricoraBaseParameters& b, int version)
{
    uint32_t pins[3] = {};
    unsigned char given = 0;
    if (file.READ(pins, 3) != 3 || file.READ(&b.injectionPressure, 1) != 1 || file.READ(&given, 1) != 1)
        return false;
    b.profiledEjectorPins = pins[0];
    b.ejectorSleeves = pins[1];
    b.standardEjectorPins = pins[2];
    // Only a stored 1 counts as given; another value reads as false.
    b.injectionPressureGiven = given == 1;
    for (const BaseCount& count : kBaseAfterPressure) {
        // Zeroed before the version test, so a count the file lacks does not keep the value of the
        // calculation loaded before. A version 7 record leaves the medium and large hydraulic
        // removals at 0 and consumes no bytes for them.
        b.*count.member = 0;
        if (version >= count.since && file.READ(&(b.*count.member), 1) != 1)
            return false;
    }
    if (file.READ(&b.minimalWallThickness, 1) != 1)
        return false;
    b.otherMechanism2 = 0;
    return version < 9 || file.READ(&b.otherMechanism2, 1) == 1;
}

// The technologies of the records that carried no names, with their first material.
struct UnnamedTechnology {
    unsigned name, material;
    float factor;
};
// These records hold no names, so the position in the table alone tells which technology a stored
// block belongs to. The rows must stay in file order.
constexpr UnnamedTechnology kBefore3[] = {{35259, 35254, 60.0f}};
constexpr UnnamedTechnology kFrom3[] = {{35259, 35254, 60.0f}, {35260, 35256, 90.0f}, {35261, 35594, 100.0f}};
constexpr UnnamedTechnology kFrom6[] = {
    {35259, 35254, 60.0f}, {35264, 35265, 75.0f}, {35260, 35256, 90.0f}, {35261, 35594, 100.0f}};

// Builds the technology with one material and its factor; the record's values are then read over
// it.
CPricoraTuningParameters Unnamed(const UnnamedTechnology& t)
{
    return quotation::StandardTechnology(t.name, {{t.material, t.factor}});
}

// The technology section and what the reader does with the record's technology.
class TechnologySection {
public:
    // m_quiet also holds when the technologies are read-only, whereas m_silent is the caller's
    // wish alone. Some messages are still shown for a read-only list, so the two must not be
    // merged.
    TechnologySection(CPricoraCalc& calc, MFile& file, std::wstring& error, int version, bool silent, bool resolve)
        : m_calc(calc), m_file(file), m_error(error), m_version(version), m_silent(silent), m_resolve(resolve),
          m_quiet(silent || calc.technologiesReadOnly)
    {
    }

    // Picks the layout by version: up to 4 the record replaces the whole list, 5 to 7 hold a fixed
    // set without names, 8 to 11 a counted list with names, and from 12 on there is a single
    // technology. The part must have been read before, since its technology and material indices
    // are used here.
    bool Read()
    {
        if (m_version < 3)
            return ReplaceList(kBefore3);
        if (m_version <= 4)
            return ReplaceList(kFrom3);
        if (m_version <= 7)
            return ReadUnnamed();
        if (m_version <= 11)
            return ReadNamedList();
        CPricoraTuningParameters record;
        if (!ReadRecord(record, &m_calc.tuningPhase))
            return false;
        TakeMaterialOfPart(record);
        return Resolve(record);
    }

private:
    std::vector<CPricoraTuningParameters>& List() { return m_calc.technologies.technologies; }

    bool Damaged()
    {
        m_error = quotation::ResourceText(kRecordDamaged);
        return false;
    }
    bool Cancelled()
    {
        m_error = quotation::ResourceText(kCancelled);
        return false;
    }
    bool ReadRecord(CPricoraTuningParameters& technology, bool* phase)
    {
        return quotation::ReadTechnologyRecord(m_file, technology, m_version, m_quiet, phase) || Damaged();
    }

    // The oldest records replace the list with their technologies.
    template <size_t N> bool ReplaceList(const UnnamedTechnology (&table)[N])
    {
        // Taken before the list is emptied and refilled, so that the selection at the end uses the
        // index the record asked for.
        const int32_t remembered = m_calc.part.technologyIndex;
        List().clear();
        m_calc.technologies.DefaultTechnology.clear();
        for (const UnnamedTechnology& entry : table) {
            List().push_back(Unnamed(entry));
            // Reads straight into the entry just added, over its standard values. No tuning phase
            // is passed, so the calculation's flag stays as it is.
            if (!ReadRecord(List().back(), nullptr))
                return false;
        }
        m_calc.part.materialIndex = 0;
        // With one technology the remembered index has no meaning, and the first entry is
        // selected.
        if (N == 1) {
            m_calc.SelectTechnology(0);
            return true;
        }
        m_calc.SelectTechnology(remembered);
        return true;
    }

    bool ReadUnnamed()
    {
        const UnnamedTechnology* table = m_version == 5 ? kFrom3 : kFrom6;
        const int32_t count = m_version == 5 ? int32_t(std::size(kFrom3)) : int32_t(std::size(kFrom6));
        const int32_t index = m_calc.part.technologyIndex;
        std::optional<CPricoraTuningParameters> record;
        // Each stored block has to be read, even the unwanted ones, because the fields after the
        // section follow the last block. Only the block at the part's index is kept.
        for (int32_t i = 0; i < count; ++i) {
            CPricoraTuningParameters technology = Unnamed(table[i]);
            // The other technologies write their phase into a scratch flag, so just the selected
            // one can change the calculation's.
            bool scratchPhase = m_calc.tuningPhase;
            if (!ReadRecord(technology, i == index ? &m_calc.tuningPhase : &scratchPhase))
                return false;
            if (i == index)
                record = std::move(technology);
        }
        // If the index matched no block, version 7 goes on with a technology whose name is empty.
        if (m_version == 7) {
            if (!record) {
                record.emplace();
                record->Name.clear();
            }
            return Resolve(*record);
        }
        // Versions 5 and 6 with an index outside the table, such as 4 in a version 6 record, leave
        // the selection as it was.
        if (!record)
            return true;
        return ResolveUnnamed(*record);
    }

    bool ReadNamedList()
    {
        // The count is checked against the bytes left before the loop, in 64 bits so that a huge
        // count cannot overflow the product: 5 entries need at least 20 bytes.
        int32_t count = 0;
        if (m_file.READ(&count, 1) != 1)
            return Damaged();
        // Each entry takes at least its name's length.
        if (count < 0 || __int64(count) * 4 > m_file.SIZE() - m_file.TELL())
            return Damaged();
        const int32_t index = m_calc.part.technologyIndex;
        CPricoraTuningParameters record;
        // Cleared so that an index outside the list leaves an empty name instead of the default
        // one.
        record.Name.clear();
        for (int32_t i = 0; i < count; ++i) {
            CPricoraTuningParameters scratch;
            // Only the entry at the part's index lands in `record`; the others are read into a
            // scratch technology to move the file on.
            CPricoraTuningParameters& target = i == index ? record : scratch;
            bool scratchPhase = m_calc.tuningPhase;
            if (!quotation::ReadAnsiRecord(m_file, target.Name) ||
                !ReadRecord(target, i == index ? &m_calc.tuningPhase : &scratchPhase))
                return Damaged();
        }
        TakeMaterialOfPart(record);
        return Resolve(record);
    }

    void TakeMaterialOfPart(CPricoraTuningParameters& record) const
    {
        // The part's material index takes precedence over the one stored with the technology. A
        // negative index turns into a very large unsigned number, fails the range test below and
        // leaves the influence factor unchanged.
        record.CurrentMaterial = uint32_t(m_calc.part.materialIndex);
        if (record.CurrentMaterial < record.Materials.size())
            record.MaterialInfluence = record.Materials[record.CurrentMaterial].Factor;
    }

    bool Rename(CPricoraTuningParameters& record)
    {
        quotation::Prompts().ShowMessage(
            hvn::win::FormatW(quotation::ResourceText(35244).c_str(), record.Name.c_str()));
        // The dialog cancelled leaves the name taken: the read ends rather than adding a
        // second technology of the same name.
        return quotation::Prompts().ChooseTechnologyName(record.Name, m_calc.technologies) || Cancelled();
    }

    // The index of the record's technology in the list. Read-only technologies still take
    // it into the calculation, unsaved, so that the quotation keeps the record's factors
    // rather than another technology's.
    int32_t Add(const CPricoraTuningParameters& record, bool announce)
    {
        // The read-only message depends on m_silent, since m_quiet is true for each read-only list
        // and would suppress it.
        if (m_calc.technologiesReadOnly) {
            if (!m_silent)
                quotation::Prompts().ShowMessage(
                    hvn::win::FormatW(quotation::ResourceText(35262).c_str(), record.Name.c_str()));
        } else if (announce && !m_quiet) {
            quotation::Prompts().ShowMessage(quotation::ResourceText(35245));
        }
        // The list gets its own copy at the end, so with 4 technologies present the new index is
        // 4.
        List().push_back(record);
        return int32_t(List().size()) - 1;
    }

    // Records of versions 5 and 6: an equal technology of the list, else one of the same
    // name (asked for), else the record's.
    bool ResolveUnnamed(CPricoraTuningParameters& record)
    {
        std::wstring ignored;
        // An equal technology settles the matter without a question, and the first match wins.
        for (size_t i = 0; i < List().size(); ++i)
            if (List()[i].Compare(record, ignored)) {
                m_calc.SelectTechnology(int32_t(i));
                return true;
            }
        std::optional<size_t> sameName;
        // Searches from the end, so the last of several equal names is taken. Testing before
        // decrementing keeps the unsigned index from wrapping on an empty list.
        for (size_t i = List().size(); i-- > 0;)
            if (quotation::EqualNoCase(List()[i].Name, record.Name)) {
                sameName = i;
                break;
            }
        // Without m_resolve a technology of the same name is ignored and the record's is added
        // beside it.
        if (sameName && m_resolve) {
            const std::wstring question = hvn::win::FormatW(
                quotation::ResourceText(m_version == 5 ? 35263 : 35266).c_str(), record.Name.c_str());
            // A quiet read counts as Yes and takes the technology of the list. After another
            // answer the record's technology must get a new name before it is added.
            if (m_quiet || quotation::Prompts().Ask(question, false) == PromptAnswer::Yes) {
                m_calc.SelectTechnology(int32_t(*sameName));
                return true;
            }
            if (!Rename(record))
                return false;
        }
        m_calc.SelectTechnology(Add(record, m_resolve));
        return true;
    }

    // Records from version 7: the technology of that exact name, or the record's.
    bool Resolve(CPricoraTuningParameters& record)
    {
        const size_t found = m_calc.technologies.FindTechnology(record.Name);
        // An index at or past the end of the list means that no technology has this name.
        if (found >= List().size()) {
            m_calc.SelectTechnology(Add(record, m_resolve));
            return true;
        }
        CPricoraTuningParameters& present = List()[found];
        std::wstring difference;
        // Compare comes first because it also supplies the difference text for the messages below.
        // Without m_resolve the technology of the list is used even if its values differ.
        if (present.Compare(record, difference) || !m_resolve) {
            m_calc.SelectTechnology(int32_t(found));
            return true;
        }
        // A silent read keeps this answer and so uses the technology of the list.
        PromptAnswer answer = PromptAnswer::Yes;
        if (!m_silent) {
            if (m_calc.technologiesReadOnly) {
                // With a read-only list the user is told of the difference but not asked, and the
                // list's technology is selected with its current material unchanged.
                quotation::Prompts().ShowMessage(hvn::win::FormatW(quotation::ResourceText(35275).c_str(),
                                                                   record.Name.c_str(), difference.c_str()));
                m_calc.SelectTechnology(int32_t(found));
                return true;
            }
            answer = quotation::Prompts().Ask(hvn::win::FormatW(quotation::ResourceText(35267).c_str(),
                                                                record.Name.c_str(), difference.c_str()),
                                              true);
        }
        if (answer == PromptAnswer::Cancel)
            return Cancelled();
        if (answer == PromptAnswer::Yes) {
            // The material is carried over by name, not by index, since the two technologies may
            // hold their materials in a different order. If the name is not found, the list's
            // technology keeps its material.
            const size_t material = present.FindMaterial(record.CurrentMaterialName());
            if (material < present.Materials.size()) {
                present.CurrentMaterial = uint32_t(material);
                present.MaterialInfluence = present.Materials[material].Factor;
            } else if (!m_quiet) {
                quotation::Prompts().ShowMessage(quotation::ResourceText(35269));
            }
            m_calc.SelectTechnology(int32_t(found));
            return true;
        }
        if (!Rename(record))
            return false;
        // m_resolve is known to be set at this point, so the addition can be announced without
        // testing it.
        m_calc.SelectTechnology(Add(record, true));
        return true;
    }

    // References to the caller's objects: the section must not outlive the Read call that creates
    // it as a temporary.
    CPricoraCalc& m_calc;
    MFile& m_file;
    std::wstring& m_error;
    const int m_version;
    const bool m_silent, m_resolve, m_quiet;
};

} // namespace

bool CPricoraCalc::Write(MFile& file, std::wstring& error) const
{
    // Set before the first write, so a failing step that gives no text of its own still leaves a
    // message. It is emptied only once the whole record is out.
    error = quotation::ResourceText(35271);
    // With no technology selected a default one is written, so the record keeps its shape and the
    // fields after it can be found.
    static const CPricoraTuningParameters noTechnology;
    const CPricoraTuningParameters* technology = CurrentTechnology();
    const float quotation = GetQuotation();
    // The order of this chain is the file layout, and Read has to take the sections in the same
    // order. The first failing write ends it.
    if (file.WRITE(kHeader, unsigned(kHeaderLength)) != kHeaderLength || !part.WriteRecord(file) ||
        !cavity.WriteRecord(file) || !WriteBase(file, base) ||
        !quotation::WriteTechnologyRecord(file, technology ? *technology : noTechnology, tuningPhase) ||
        file.WRITE(&additionalPercentage, 1) != 1 || file.WRITE(&diverseCosts, 1) != 1 ||
        file.WRITE(&quotation, 1) != 1 || file.WRITE(&quotationGoal, 1) != 1 ||
        !quotation::WriteBinary(file, currencies, error) || !mouldingProcess->WriteRecord(file, error))
        return false;
    error.clear();
    return true;
}

// Reads the sections in the order Write stores them, with the layout of the given version.
// Sections are taken into the calculation as they are read, so a false return leaves the earlier
// ones changed.
bool CPricoraCalc::Read(MFile& file, std::wstring& error, int version, bool silent, bool& currencyChoice,
                        bool resolveTechnologies)
{
    char header[kHeaderLength] = {};
    // Only the four version digits are compared, at positions 11, 13, 15 and 17 of the 18
    // characters; the name and the dots are not tested.
    if (file.READ(header, unsigned(kHeaderLength)) != kHeaderLength || header[kHeaderLength - 7] != '1' ||
        header[kHeaderLength - 5] != '0' || header[kHeaderLength - 3] != '2' || header[kHeaderLength - 1] != '1') {
        error = quotation::ResourceText(kWrongHeader);
        return false;
    }
    error = quotation::ResourceText(kRecordDamaged);
    const bool old = version < 8;
    // Part and cavity have a layout of their own before version 8. Both come ahead of the
    // technology section, which relies on the part's indices.
    if (!(old ? part.ReadRecordOld(file) : part.ReadRecord(file)) ||
        !(old ? cavity.ReadRecordOld(file) : cavity.ReadRecord(file)) || !ReadBase(file, base, version))
        return false;
    error.clear();
    if (!TechnologySection(*this, file, error, version, silent, resolveTechnologies).Read())
        return false;

    error = quotation::ResourceText(kRecordDamaged);
    float quotation = 0.0f;
    if (file.READ(&additionalPercentage, 1) != 1 || file.READ(&diverseCosts, 1) != 1 || file.READ(&quotation, 1) != 1)
        return false;
    // The total was stored as a float and is kept here as a truncated whole number, separate from
    // the value GetQuotation gives.
    storedQuotation = quotation::CalcTruncateToInt(quotation);
    // Versions before 7 store no goal, so the one of an earlier calculation must not remain.
    quotationGoal = 0;
    if (version >= 7 && file.READ(&quotationGoal, 1) != 1)
        return false;

    if (version >= 4) {
        // The table is read in full to move the file on, but kept apart from the calculation's
        // currencies. A silent read or an equal table drops it.
        MCurrencyTable read;
        if (!quotation::ReadBinary(file, read, error))
            return false;
        error.clear();
        if (!silent && quotation::DiffersFrom(read, currencies)) {
            error = quotation::ResourceText(kCancelled);
            // The dialog works on a copy, so cancelling leaves the currencies as they were. The
            // error text is set beforehand for that case.
            MCurrencyTable settled = currencies;
            if (!quotation::Prompts().ResolveCurrencyConflict(settled, read, currencyChoice))
                return false;
            currencies = settled;
            error.clear();
        }
    }
    if (!mouldingProcess->ReadRecord(file, version, error))
        return false;
    // A false result from either merge is reported as a cancellation, not as damage.
    error = quotation::ResourceText(kCancelled);
    if (!MergeInjectionMaterial(silent) || !MergeMachine(silent))
        return false;
    error.clear();
    return true;
}
