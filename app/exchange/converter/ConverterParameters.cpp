/*
 * Keeps converter parameters as texts, gives typed access to their values by id, and moves whole
 * lists to and from XML files. A typed accessor finds the item through the index, compares its
 * type text with the wanted one and only then converts the value, so a wrong id, type or number
 * ends in an exception. Reading runs a parser that fills the lists element by element and
 * afterwards builds each list's index, without which no id would be found. The file functions
 * report failure through an optional result code instead.
 */
#include "exchange/converter/ConverterParameters.h"

#include <boost/lexical_cast.hpp>

#include <charconv>

#include "exchange/converter/HvnConvertInterface.h"
#include "xmlpersist/xml/MXMLExpat.h"
#include "xmlpersist/xml/MXMLWriter.h"

namespace {

// These texts are compared whole, so "float,mm" is a type of its own: GetFloat on a length throws
// MExceptionWrongType.
const wchar_t kBoolean[] = L"boolean";
const wchar_t kInteger[] = L"integer";
const wchar_t kFloat[] = L"float";
const wchar_t kLength[] = L"float,mm";
const wchar_t kAngle[] = L"angle,degrees";
const wchar_t kString[] = L"string";

int32_t ToInteger(const std::wstring& text)
{
    // The cast alone would take values it reads past the 32 bits of the result as errors
    // too, but a lone sign or a blank must fail as well.
    const size_t digits = !text.empty() && (text[0] == L'+' || text[0] == L'-') ? 1 : 0;
    // `digits` is where the digits must begin, so the size test catches both "" (0 == 0) and a
    // lone "-" (1 == 1); "1 2" and "12a" fail in the search.
    if (text.size() == digits || text.find_first_not_of(L"0123456789", digits) != std::wstring::npos)
        throw boost::bad_lexical_cast();
    // Only the range is left to check: "2147483647" passes, "2147483648" throws.
    return boost::lexical_cast<int32_t>(text);
}

// The search starts at the last character, so only that one is tested: "1e5" and "-2" go on to the
// cast, which must use up the whole text and therefore refuses blanks around the number.
double ToReal(const std::wstring& text)
{
    // "1e" and "2e+" read as the number before them elsewhere; here they are no number.
    if (text.empty() || text.find_first_of(L"+-eE", text.size() - 1) != std::wstring::npos)
        throw boost::bad_lexical_cast();
    return boost::lexical_cast<double>(text);
}

std::wstring RealText(double value)
{
    // The longest result has 24 characters (sign, 17 digits, point, "e-308"), so to_chars cannot
    // run out of room and its error code needs no test.
    char digits[64];
    // to_chars ignores the locale, so the decimal point stays a point. 0.1 becomes
    // "0.10000000000000001".
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 17);
    return std::wstring(digits, r.ptr);
}

// The ends stay texts here because the caller decides whether to read them as integers or as
// reals.
struct IntervalParts {
    std::wstring low, high;
    bool lowClosed, highClosed;
};

// Cuts the text at its first comma and takes the outermost characters for the brackets. For
// "[0,10)" the comma is at 2, low is one character from 1 ("0"), high is 6 - 2 - 2 = 2 characters
// from 3 ("10"), closed below and open above.
IntervalParts SplitInterval(const std::wstring& text)
{
    const size_t comma = text.find(L',');
    // A comma in the first or last place stands where a bracket belongs; in the last place it
    // would also make `size - comma - 2` wrap around. An empty end as in "[,5]" passes here and
    // fails in the number conversion.
    if (text.size() < 3 || comma == std::wstring::npos || comma == 0 || comma == text.size() - 1)
        throw boost::bad_lexical_cast();
    return {text.substr(1, comma - 1), text.substr(comma + 1, text.size() - comma - 2), text.front() == L'[',
            text.back() == L']'};
}

// "format" elements name a list (a second one of the same name adds to it), "parameter"
// elements inside them add a parameter, and its child elements fill its fields.
class ParametersParser : public MXMLExpatEx {
public:
    MConverterParameterLists lists;

protected:
    // State carries over between calls: "format" selects the list, "parameter" the item, and a
    // field element writes to the item selected last.
    bool _HandleTag(const std::wstring& tag, const std::vector<std::wstring>& attributes) override
    {
        if (tag == L"format") {
            if (!attributes.empty() && attributes[0] == L"name") {
                // The pointer stays good while further formats are added, since a std::map does
                // not move its elements.
                m_list = &lists[attributes.size() > 1 ? attributes[1] : std::wstring()];
                // Without the reset, a field element ahead of the new list's first parameter would
                // use a position from the list before.
                m_parameter = 0;
            }
            return true;
        }
        if (tag == L"parameter") {
            // Parameters outside a named format have no list to go to and are dropped. A file from
            // WriteBatchParametersFile has no "format" element, so it gives no lists here.
            if (m_list) {
                m_list->Items().emplace_back();
                // A position and not a pointer, because the next emplace_back may move the items.
                m_parameter = m_list->Items().size();
                if (attributes.size() > 1 && attributes[0] == L"id")
                    m_list->Items().back().id = attributes[1];
            }
            return true;
        }
        std::wstring* field = Field(tag);
        std::wstring text;
        if (field && ReadValue(text)) {
            // Line breaks and indentation around a text would otherwise make the type comparison
            // and the number conversions fail.
            const wchar_t* blanks = L" \t\r\n";
            const size_t first = text.find_first_not_of(blanks);
            *field = first == std::wstring::npos ? std::wstring()
                                                 : text.substr(first, text.find_last_not_of(blanks) - first + 1);
        }
        return true;
    }

private:
    std::wstring* Field(const std::wstring& tag)
    {
        if (!m_list || !m_parameter)
            return nullptr;
        MParameter& p = m_list->Items()[m_parameter - 1];
        // The two arrays run in parallel. A new field needs an entry at the same place in both, a
        // higher loop bound and an entry in WriteParameters.
        std::wstring* const fields[] = {&p.name,      &p.description, &p.value,    &p.type,
                                        &p.condition, &p.interval,    &p.category, &p.category_id};
        const wchar_t* const names[] = {L"name",      L"description", L"value",    L"type",
                                        L"condition", L"interval",    L"category", L"category_id"};
        for (size_t i = 0; i < 8; ++i)
            if (tag == names[i])
                return fields[i];
        return nullptr;
    }

    MConverterParameters* m_list = nullptr;
    size_t m_parameter = 0; // one past the current parameter's position, 0 for none
};

bool WriteParameters(MXMLWriter& writer, const MConverterParameters& list)
{
    for (const MParameter& p : list.Items()) {
        if (!writer.WriteStartTag(L"parameter") || !writer.WriteAttribute(L"id", p.id.c_str()))
            return false;
        // The element names must be those ParametersParser::Field knows, or the text is lost when
        // the file is read back. Empty fields are written too.
        const std::pair<const wchar_t*, const std::wstring*> fields[] = {
            {L"name", &p.name},           {L"description", &p.description}, {L"value", &p.value},
            {L"type", &p.type},           {L"condition", &p.condition},     {L"interval", &p.interval},
            {L"category", &p.category}, {L"category_id", &p.category_id}};
        for (const auto& [tag, text] : fields)
            if (!writer.WriteTaggedCharacterData(tag, text->c_str()))
                return false;
        if (!writer.WriteEndTag(L"parameter"))
            return false;
    }
    return true;
}

// Opens the file, lets `body` write, closes it; eUnableToWriteBatchParametersFile for the
// first failure (a text that cannot be written among them).
template <class Body>
void WriteFile(const std::wstring& path, MHvnConvertInterface3::EResultCode* result, Body body)
{
    MXMLWriter writer(XML_ENCODING_UTF16);
    bool ok = false;
    // Exceptions are caught here so that the close below still runs.
    try {
        ok = writer.Open(path.c_str()) && body(writer);
    } catch (const std::exception&) {
        ok = false;
    }
    // Close stands first so that it runs after a failed write too; a close that fails makes the
    // whole write a failure.
    ok = writer.Close() && ok;
    if (result)
        *result = ok ? MHvnConvertInterface3::eSuccess : MHvnConvertInterface3::eUnableToWriteBatchParametersFile;
}

} // namespace

// Items() hands out the vector itself, so nothing notices a change to it. Until this runs, an id
// leads to the position it had before. For the ids a, b, a the index holds a = 2 and b = 1.
void MConverterParameters::RebuildIndex()
{
    m_index.clear();
    for (size_t i = 0; i < m_items.size(); ++i)
        m_index[m_items[i].id] = i;
}

size_t MConverterParameters::IndexOf(const std::wstring& id) const
{
    const auto it = m_index.find(id);
    // The range test catches an entry left from before the items were cut short, which would
    // otherwise be read past the end.
    if (it == m_index.end() || it->second >= m_items.size())
        throw MExceptionParameterNotFound();
    return it->second;
}

std::wstring MConverterParameters::GetId(size_t position) const
{
    return position < m_items.size() ? m_items[position].id : std::wstring();
}

const MParameter& MConverterParameters::Find(const std::wstring& id) const { return m_items[IndexOf(id)]; }
MParameter& MConverterParameters::Find(const std::wstring& id) { return m_items[IndexOf(id)]; }

const MParameter& MConverterParameters::Typed(const std::wstring& id, const wchar_t* type) const
{
    const MParameter& p = Find(id);
    if (p.type != type)
        throw MExceptionWrongType();
    return p;
}

// The setters assign through the returned reference, so the id and the type have been checked
// before the value changes.
MParameter& MConverterParameters::Typed(const std::wstring& id, const wchar_t* type)
{
    MParameter& p = Find(id);
    if (p.type != type)
        throw MExceptionWrongType();
    return p;
}

const std::wstring& MConverterParameters::GetName(const std::wstring& id) const { return Find(id).name; }

// For an id that is not in the list these throw instead of answering false.
bool MConverterParameters::IsBoolean(const std::wstring& id) const { return Find(id).type == kBoolean; }
bool MConverterParameters::IsInteger(const std::wstring& id) const { return Find(id).type == kInteger; }
bool MConverterParameters::IsFloat(const std::wstring& id) const { return Find(id).type == kFloat; }
bool MConverterParameters::IsLength(const std::wstring& id) const { return Find(id).type == kLength; }
bool MConverterParameters::IsAngle(const std::wstring& id) const { return Find(id).type == kAngle; }
bool MConverterParameters::IsString(const std::wstring& id) const { return Find(id).type == kString; }

// Unlike a malformed number, an unknown text does not throw: "1", "True" and "" all read as false.
bool MConverterParameters::GetBoolean(const std::wstring& id) const { return Typed(id, kBoolean).value == L"true"; }

void MConverterParameters::SetBoolean(const std::wstring& id, bool value)
{
    Typed(id, kBoolean).value = value ? L"true" : L"false";
}

int32_t MConverterParameters::GetInteger(const std::wstring& id) const { return ToInteger(Typed(id, kInteger).value); }

void MConverterParameters::SetInteger(const std::wstring& id, int32_t value)
{
    Typed(id, kInteger).value = std::to_wstring(value);
}

// No unit is converted; `type` only keeps, say, an angle from being read as a length.
double MConverterParameters::GetReal(const std::wstring& id, const wchar_t* type) const
{
    return ToReal(Typed(id, type).value);
}

void MConverterParameters::SetReal(const std::wstring& id, const wchar_t* type, double value)
{
    Typed(id, type).value = RealText(value);
}

double MConverterParameters::GetFloat(const std::wstring& id) const { return GetReal(id, kFloat); }
void MConverterParameters::SetFloat(const std::wstring& id, double value) { SetReal(id, kFloat, value); }
double MConverterParameters::GetLength(const std::wstring& id) const { return GetReal(id, kLength); }
void MConverterParameters::SetLength(const std::wstring& id, double value) { SetReal(id, kLength, value); }
double MConverterParameters::GetAngle(const std::wstring& id) const { return GetReal(id, kAngle); }
void MConverterParameters::SetAngle(const std::wstring& id, double value) { SetReal(id, kAngle, value); }

const std::wstring& MConverterParameters::GetString(const std::wstring& id) const { return Typed(id, kString).value; }

void MConverterParameters::SetString(const std::wstring& id, const std::wstring& value)
{
    Typed(id, kString).value = value;
}

MIntegerInterval MConverterParameters::GetIntegerInterval(const std::wstring& id) const
{
    const IntervalParts parts = SplitInterval(Typed(id, kInteger).interval);
    return {ToInteger(parts.low), ToInteger(parts.high), parts.lowClosed, parts.highClosed};
}

// Both ends must be numbers: "[0,)" throws boost::bad_lexical_cast, and so does the empty interval
// of a parameter without limits.
MRealInterval MConverterParameters::GetRealInterval(const std::wstring& id, const wchar_t* type) const
{
    const IntervalParts parts = SplitInterval(Typed(id, type).interval);
    return {ToReal(parts.low), ToReal(parts.high), parts.lowClosed, parts.highClosed};
}

MRealInterval MConverterParameters::GetFloatInterval(const std::wstring& id) const { return GetRealInterval(id, kFloat); }
MRealInterval MConverterParameters::GetLengthInterval(const std::wstring& id) const
{
    return GetRealInterval(id, kLength);
}
MRealInterval MConverterParameters::GetAngleInterval(const std::wstring& id) const { return GetRealInterval(id, kAngle); }

// Looks at the value of the parameter named in the condition, not at whether that one is enabled
// itself. A condition naming an unknown id or one that is not boolean throws.
bool MConverterParameters::IsEnabled(const std::wstring& id) const
{
    const std::wstring& condition = Find(id).condition;
    if (condition.empty())
        return true;
    // compare takes at most the characters there are, so a condition shorter than four characters
    // simply does not match. "not a" leaves "a" from position 4.
    if (condition.compare(0, 4, L"not ") == 0)
        return !GetBoolean(condition.substr(4));
    return GetBoolean(condition);
}

void MConverterParameters::CopyValues(const MConverterParameters& other)
{
    for (const MParameter& from : other.m_items) {
        // The index is searched directly and not through Find, because an id this list lacks is
        // normal here and must not throw. Only this list's index has to be current; the other's is
        // not used.
        const auto it = m_index.find(from.id);
        if (it == m_index.end() || it->second >= m_items.size())
            continue;
        MParameter& to = m_items[it->second];
        if (to.type != from.type)
            throw MExceptionWrongType();
        to.value = from.value;
    }
}

// A failed read and a file without formats both give an empty map; only `result` tells them apart.
MConverterParameterLists MHvnConvertInterface3::ReadBatchParameterLists(const std::wstring& filePath,
                                                                        EResultCode* result)
{
    ParametersParser parser;
    bool read = false;
    try {
        read = parser.Parse(filePath.c_str());
    } catch (...) {
        // The reader's parse errors are of its own kind; any of them means an unreadable file.
        read = false;
    }
    if (result)
        *result = read ? eSuccess : eUnableToReadBatchParametersFile;
    // Lists filled ahead of a parse error are dropped, so the caller never gets half a file.
    if (!read)
        return {};
    // The parser appended to the items directly; with the index still empty, each lookup by id
    // would throw.
    for (auto& [name, list] : parser.lists)
        list.RebuildIndex();
    // A plain return does not move a member of a local object; without std::move the lists would
    // be copied.
    return std::move(parser.lists);
}

void MHvnConvertInterface3::WriteBatchParameterLists(const MConverterParameterLists& lists,
                                                     const std::wstring& filePath, EResultCode* result)
{
    WriteFile(filePath, result, [&](MXMLWriter& writer) {
        if (!writer.WriteStartTag(L"parameter_lists"))
            return false;
        for (const auto& [name, list] : lists)
            if (!writer.WriteStartTag(L"format") || !writer.WriteAttribute(L"name", name.c_str()) ||
                !WriteParameters(writer, list) || !writer.WriteEndTag(L"format"))
                return false;
        return writer.WriteEndTag(L"parameter_lists") && writer.WriteCharacterData(L"\n");
    });
}

// Writes one list under the root "parameters" and without a format name, the form Convert passes
// on with "/parameters".
void MHvnConvertInterface3::WriteBatchParametersFile(const MConverterParameters& list, const std::wstring& filePath,
                                                     EResultCode* result)
{
    WriteFile(filePath, result, [&](MXMLWriter& writer) {
        return writer.WriteStartTag(L"parameters") && WriteParameters(writer, list) &&
               writer.WriteEndTag(L"parameters");
    });
}
