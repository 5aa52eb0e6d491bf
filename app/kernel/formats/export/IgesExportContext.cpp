/*
 * Builds a complete IGES file as one string in memory, then writes it to disk in a single step.
 * The stubs supply their own directory texts and parameter data, and Write drives them: it lets
 * them append further stubs, attaches matrix stubs, gives out directory numbers and lays out the
 * sections through Lines, which cuts text into fixed records and advances the section's counter.
 * Those counters tie the sections together, since directory entries, parameter lines and the
 * closing totals quote them. A file name must be set before Write, which also changes the global
 * fields and the stubs.
 */
#include "kernel/formats/export/IgesExportContext.h"

#include <cstdio>
#include <ctime>

#include "common/files/MFile.h"
#include "common/strings/CharacterSetConversions.h"
#include "platform/win/FormatExponent.h"
#include "platform/win/files/Paths.h"

namespace {

constexpr size_t kFieldWidth = 8;
constexpr size_t kLineWidth = 80;

std::string Unsigned(uint32_t value)
{
    return std::to_string(value);
}

// Text already at or over the width comes back uncut, so callers that need an exact column width
// check the length themselves.
std::string RightAligned(const std::string& text, size_t width)
{
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// The length goes in front so that delimiters inside the text are read as text: "MM" becomes
// "2HMM" and "," becomes "1H,".
std::string Hollerith(const std::string& text)
{
    return std::to_string(text.size()) + "H" + text;
}

std::string Exponent(double value)
{
    return hvn::win::FormatThreeDigitExponentA("%e", value);
}

bool IsBreak(char c, bool blankBreaks)
{
    return c == ',' || c == ';' || (blankBreaks && c == ' ');
}

} // namespace

IGESGlobalParameters::IGESGlobalParameters()
{
    // The values are positional and must follow the Field enum; one inserted or dropped shifts all
    // that come after it. Units flag 2 and the name "MM" both say millimetres, so they change
    // together.
    fields = {",", ";", "Harrowgrove N.V. Libraries", "", "Harrowgrove N.V. Libraries", "IGES export library V.1",
              "32", "38", "6", "308", "15", "", "1.0", "2", "MM", "", "", "", "0.0001", "", "Harrowgrove Software Team",
              "Harrowgrove N.V.", "6", "0", "", ""};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[32] = {};
    std::strftime(date, sizeof date, "%y%m%d.%H%M%S", &local);
    fields[FileDate] = date;
}

// A text field missing from this list would be written bare, without its length prefix.
bool IGESGlobalParameters::IsString(unsigned field)
{
    switch (field) {
    case ParameterDelimiter:
    case RecordDelimiter:
    case SenderProduct:
    case FileName:
    case NativeSystem:
    case PreprocessorVersion:
    case ReceiverProduct:
    case UnitsName:
    case FileDate:
    case Author:
    case Organisation:
    case ModelDate:
    case ApplicationProtocol:
        return true;
    default:
        return false;
    }
}

IGESExportStubSimple::IGESExportStubSimple(uint32_t type, std::string label) : m_type(type), m_label(std::move(label))
{
}

void IGESExportStubSimple::EntityTypeText(std::string& text) const
{
    text = Unsigned(m_type);
}
// A placeholder of exactly eight characters, which Write overwrites once the entity's parameter
// lines are numbered.
void IGESExportStubSimple::ParameterPointerText(std::string& text) const
{
    text = "zzzzzzzz";
}
void IGESExportStubSimple::StructureText(std::string& text) const
{
    text = '0';
}
void IGESExportStubSimple::LineFontText(std::string& text) const
{
    text = '0';
}
void IGESExportStubSimple::LevelText(std::string& text) const
{
    text = '0';
}
void IGESExportStubSimple::ViewText(std::string& text) const
{
    text = '0';
}
// Quotes the matrix stub's directory number, so Write must have numbered all stubs before it asks
// for this text; 0 means no matrix.
void IGESExportStubSimple::TransformationMatrixText(std::string& text) const
{
    text = Unsigned(m_matrix ? m_matrix->GetDENumber() : 0);
}
void IGESExportStubSimple::LabelDisplayText(std::string& text) const
{
    text = '0';
}
void IGESExportStubSimple::StatusText(std::string& text) const
{
    text = "00000000";
}
void IGESExportStubSimple::LineWeightText(std::string& text) const
{
    text = '0';
}
void IGESExportStubSimple::ColorText(std::string& text) const
{
    text = '0';
}
// Still 0 while the directory is laid out; Write patches in the real count later.
void IGESExportStubSimple::ParameterLineCountText(std::string& text) const
{
    text = Unsigned(m_parameterLines);
}
void IGESExportStubSimple::FormText(std::string& text) const
{
    text = Unsigned(m_form);
}
void IGESExportStubSimple::Reserved1Text(std::string& text) const
{
    text = '0';
}
void IGESExportStubSimple::Reserved2Text(std::string& text) const
{
    text = '0';
}
void IGESExportStubSimple::LabelText(std::string& text) const
{
    text = m_label;
}
void IGESExportStubSimple::SubscriptText(std::string& text) const
{
    text = '0';
}
// Matrix stubs inherit this answer, which ends the loop in Write that appends them to the list it
// is walking.
bool IGESExportStubSimple::TransformQuery(MMTransformMatrix&) const
{
    return false;
}
bool IGESExportStubSimple::AddSubEntities(IGESEntityList&)
{
    return false;
}

IGESExportStubPoint::IGESExportStubPoint(double x, double y, double z, uint32_t subfigure)
    : IGESExportStubSimple(116, "Point"), m_x(x), m_y(y), m_z(z), m_subfigure(subfigure)
{
}

void IGESExportStubPoint::ParameterData(std::string& text, const std::string& parameter,
                                        const std::string& record) const
{
    text = Exponent(m_x) + parameter + Exponent(m_y) + parameter + Exponent(m_z) + parameter + Unsigned(m_subfigure) +
           record;
}

// The label fills all eight columns, so a longer one would make Write fail. The m_matrix here
// holds the values and hides the base class's pointer of the same name.
IGESExportStubTransformationMatrix::IGESExportStubTransformationMatrix(const MMTransformMatrix& matrix)
    : IGESExportStubSimple(124, "TrMatrix"), m_matrix(matrix)
{
}

void IGESExportStubTransformationMatrix::ParameterData(std::string& text, const std::string& parameter,
                                                       const std::string& record) const
{
    // The values are appended one by one, so whatever the caller left in the text has to go first.
    text.clear();
    for (int i = 0; i < 12; ++i)
        text += Exponent(m_matrix.matrix[i]) + (i == 11 ? record : parameter);
}

// The name is kept twice: m_name is the file that gets opened, the global field is only text in
// the output. Changing that field later does not redirect the write.
void IGESExportContext::SetFileName(const MFileName& name)
{
    m_name = name;
    m_hasName = true;
    m_globals.fields[IGESGlobalParameters::FileName] = ConvertUnicodeToAnsi(hvn::win::FullPath(name.GET()));
}

void IGESExportContext::AddEntity(std::unique_ptr<IGESExportStubSimple> stub)
{
    // Write dereferences the entries unchecked, so null is dropped here. AddSubEntities gets the
    // list itself and bypasses this test, so an override must not append null.
    if (stub)
        m_entities.push_back(std::move(stub));
}

// Each pass emits width characters of text, the middle part and an eight-character suffix, so
// width plus middle must come to 72. Empty text emits no line. The counter holds the next number
// to use, one more than the lines written so far.
void IGESExportContext::Lines(std::string& out, const std::string& text, size_t width, bool blankBreaks,
                              const std::string& middle, char section, uint32_t& counter)
{
    size_t at = 0;
    while (at < text.size()) {
        size_t take = std::min(width, text.size() - at);
        if (text.size() - at > width) {
            // The last break within the width; one at the very first place does not count.
            size_t cut = 0;
            // Runs from offset width - 1 down to 1 and keeps the break character at the end of its
            // line. With width 64, "124," and twelve 13-character values with their delimiters
            // make 172 characters: the cuts fall after 60 and 116, giving three lines. Without a
            // break the text is cut at the full width.
            for (size_t i = width; i-- > 1;)
                if (IsBreak(text[at + i], blankBreaks)) {
                    cut = i + 1;
                    break;
                }
            if (cut != 0)
                take = cut;
        }
        out.append(text, at, take);
        out.append(width - take, ' ');
        out += middle;
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%c%7u", section, counter++);
        out += suffix;
        out += "\r\n";
        at += take;
    }
}

bool IGESExportContext::Write()
{
    if (!m_hasName)
        return false;
    // The list may grow during the call, so it is walked by index and the size is read again each
    // time; appended stubs get their turn too. The stubs live on the heap and do not move when the
    // vector reallocates.
    for (size_t i = 0; i < m_entities.size(); ++i)
        m_entities[i]->AddSubEntities(m_entities);
    for (size_t i = 0; i < m_entities.size(); ++i) {
        MMTransformMatrix transform;
        if (m_entities[i]->TransformQuery(transform)) {
            auto matrix = std::make_unique<IGESExportStubTransformationMatrix>(transform);
            // The raw pointer stays valid because the list takes over the matrix stub on the next
            // line.
            m_entities[i]->m_matrix = matrix.get();
            m_entities.push_back(std::move(matrix));
        }
    }

    std::string out;
    const std::string& parameterDelimiter = m_globals.fields[IGESGlobalParameters::ParameterDelimiter];
    const std::string& recordDelimiter = m_globals.fields[IGESGlobalParameters::RecordDelimiter];
    // These must be copies taken now: the global loop below rewrites the fields in place, turning
    // "," into "1H,".
    const std::string parameter = parameterDelimiter.empty() ? "," : parameterDelimiter;
    const std::string record = recordDelimiter.empty() ? ";" : recordDelimiter;

    Lines(out, m_globals.fields[IGESGlobalParameters::SenderProduct] + " ", 72, true, "", 'S', m_s);

    std::string global;
    for (unsigned f = 0; f < IGESGlobalParameters::Count; ++f) {
        std::string& field = m_globals.fields[f];
        // Empty fields stay empty, so two delimiters meet instead of enclosing "0H".
        if (IGESGlobalParameters::IsString(f) && !field.empty())
            field = Hollerith(field);
        global += field;
        global += f + 1 == IGESGlobalParameters::Count ? ";" : ",";
    }
    Lines(out, global, 72, false, "", 'G', m_g);

    // Numbers are given out ahead of the layout because an entity quotes its matrix, which stands
    // later in the list. Two lines per entity make them odd: index 0 gets 1, index 1 gets 3.
    for (size_t i = 0; i < m_entities.size(); ++i)
        m_entities[i]->m_deNumber = uint32_t(2 * i + 1);
    using Text = void (IGESExportStubSimple::*)(std::string&) const;
    static const Text first[] = {&IGESExportStubSimple::EntityTypeText,   &IGESExportStubSimple::ParameterPointerText,
                                 &IGESExportStubSimple::StructureText,    &IGESExportStubSimple::LineFontText,
                                 &IGESExportStubSimple::LevelText,        &IGESExportStubSimple::ViewText,
                                 &IGESExportStubSimple::TransformationMatrixText,
                                 &IGESExportStubSimple::LabelDisplayText, &IGESExportStubSimple::StatusText};
    static const Text second[] = {&IGESExportStubSimple::EntityTypeText,   &IGESExportStubSimple::LineWeightText,
                                  &IGESExportStubSimple::ColorText,        &IGESExportStubSimple::ParameterLineCountText,
                                  &IGESExportStubSimple::FormText,         &IGESExportStubSimple::Reserved1Text,
                                  &IGESExportStubSimple::Reserved2Text,    &IGESExportStubSimple::LabelText,
                                  &IGESExportStubSimple::SubscriptText};
    for (const auto& entity : m_entities) {
        for (const auto* row : {first, second}) {
            std::string line;
            for (size_t k = 0; k < 9; ++k) {
                std::string text;
                (entity.get()->*row[k])(text);
                // A wider field would shift every column after it, the patched ones too.
                if (text.size() > kFieldWidth)
                    return false;
                line += RightAligned(text, kFieldWidth);
            }
            // Gives the same number as before, as nine fields of eight fill exactly one
            // 72-character line.
            if (row == first)
                entity->m_deNumber = m_d;
            Lines(out, line, 72, false, "", 'D', m_d);
        }
    }

    for (const auto& entity : m_entities) {
        std::string type, data;
        entity->EntityTypeText(type);
        entity->ParameterData(data, parameter, record);
        // Must be taken before Lines advances m_p. If m_p is 2 and three lines follow, the pointer
        // is 2, m_p ends at 5 and the count is 3.
        entity->m_parameterPointer = m_p;
        const uint32_t before = m_p;
        Lines(out, type + parameter + data, 64, false, RightAligned(Unsigned(entity->m_deNumber), kFieldWidth), 'P',
              m_p);
        entity->m_parameterLines = m_p - before;
    }

    char counts[64];
    // Four 8-column fields, as every reader of the fixed form expects: the letter in the
    // field's first column, the count right-aligned in the other seven.
    std::snprintf(counts, sizeof counts, "S%7uG%7uD%7uP%7u", m_s - 1, m_g - 1, m_d - 1, m_p - 1);
    Lines(out, counts, 72, true, "", 'T', m_t);

    const size_t lineBytes = kLineWidth + 2;
    const size_t head = size_t(m_s - 1) + size_t(m_g - 1);
    for (const auto& entity : m_entities) {
        const std::string pointer = RightAligned(Unsigned(entity->m_parameterPointer), kFieldWidth);
        const std::string lines = RightAligned(Unsigned(entity->m_parameterLines), kFieldWidth);
        if (pointer.size() > kFieldWidth || lines.size() > kFieldWidth)
            return false;
        // With five start and global lines, entity 1 has its pointer at 5 * 82 + 8 = 418, the
        // second field of its first line, and its line count at 6 * 82 + 24 = 516, the fourth
        // field of its second line. Eight characters replace eight, so later offsets hold.
        out.replace((head + entity->m_deNumber - 1) * lineBytes + 8, kFieldWidth, pointer);
        out.replace((head + entity->m_deNumber) * lineBytes + 24, kFieldWidth, lines);
    }

    // The whole text is ready before the file is opened, so nothing can fail between the old
    // file's truncation and the write; a short write removes what was written.
    MFile file;
    if (!file.OPEN_WRITE(m_name))
        return false;
    const bool written = file.WRITE_STRING(out) == out.size();
    // Closed before the result is read and before any removal, so the file is no longer held open
    // by this object when it is deleted.
    file.CLOSE();
    if (!written || file.GET_RESULT() != 0) {
        m_name.REMOVE();
        return false;
    }
    return true;
}
