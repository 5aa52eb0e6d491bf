/*
 * Reads, writes and checks the version information that a document carries about the software that
 * wrote it. Each info class writes its own XML element with Write and takes the child tags back
 * one at a time through HandleTag, which returns false for a tag it does not know.
 * MSAXCompatibilityInfo combines them and passes nested elements on by pushing the matching member
 * as the reader's tag handler. After reading, IsFileCompatibilityWithApplication compares the
 * file's information with that of the running application and throws if the two do not fit. Tag
 * names in Write and HandleTag must stay in step, or written values are not read back.
 */
#include "xmlpersist/SAXCompatibility.h"

#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/MStreamText.h"
#include "xmlpersist/SAXError.h"

namespace {

void WriteText(MSAXWriter& writer, const wchar_t* tag, const std::wstring& text)
{
    writer.WriteValue(tag, text);
}

// The number is formatted by MStreamTextOut, the counterpart of the MStreamTextIn that ReadInt
// parses with, so both sides have to keep the same text form.
void WriteInt(MSAXWriter& writer, const wchar_t* tag, int32_t value)
{
    MStreamTextOut out;
    out << value;
    writer.WriteStartTag(tag);
    writer._WriteTrimmedCharData(out.str());
    writer.WriteEndTag(tag);
}

bool ReadText(MSAXReader& reader, std::wstring& value)
{
    return reader.ReadValue(value);
}

// An element without text gives false and leaves value as it was, so a default set beforehand
// survives.
bool ReadInt(MSAXReader& reader, int32_t& value)
{
    std::wstring text;
    reader.ReadValue(text);
    if (text.empty())
        return false;
    MStreamTextIn in(text);
    in >> value;
    return true;
}

} // namespace

// ------------------------------------------------------------------- system

bool MSAXSystemInfo::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"SystemID")
        return ReadText(reader, m_systemID);
    return false;
}

bool MSAXSystemInfo::Write(MSAXWriter& writer) const
{
    // Without an ID the whole element is left out, and this still counts as success.
    if (m_systemID.empty())
        return true;
    writer.WriteStartTag(L"SystemInfo");
    WriteText(writer, L"SystemID", m_systemID);
    writer.WriteEndTag(L"SystemInfo");
    return true;
}

// ------------------------------------------------------------------ product

MSAXProductInfo::MSAXProductInfo() : m_major(0), m_minor(0), m_fixed(0), m_build(0) {}

MSAXProductInfo::MSAXProductInfo(const std::wstring& productLine, int32_t major, int32_t minor, int32_t fixed,
                                 int32_t build)
    : m_productLine(productLine), m_major(major), m_minor(minor), m_fixed(fixed), m_build(build)
{
}

bool MSAXProductInfo::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"ProductLine")
        return ReadText(reader, m_productLine);
    // Version only groups the numbers. Accepting it without pushing a handler leaves this object
    // to receive Major, Minor, Fixed and Build as well.
    if (tag == L"Version")
        return true;
    if (tag == L"Major")
        return ReadInt(reader, m_major);
    if (tag == L"Minor")
        return ReadInt(reader, m_minor);
    if (tag == L"Fixed")
        return ReadInt(reader, m_fixed);
    if (tag == L"Build")
        return ReadInt(reader, m_build);
    return false;
}

bool MSAXProductInfo::Write(MSAXWriter& writer) const
{
    writer.WriteStartTag(L"ProductInfo");
    WriteText(writer, L"ProductLine", m_productLine);
    writer.WriteStartTag(L"Version");
    WriteInt(writer, L"Major", m_major);
    WriteInt(writer, L"Minor", m_minor);
    WriteInt(writer, L"Fixed", m_fixed);
    WriteInt(writer, L"Build", m_build);
    writer.WriteEndTag(L"Version");
    writer.WriteEndTag(L"ProductInfo");
    return true;
}

bool MSAXProductInfo::IsLaterOrEqualVersion(const MSAXProductInfo& other) const
{
    if (m_productLine != other.m_productLine)
        return false;
    const int32_t mine[4] = {m_major, m_minor, m_fixed, m_build};
    const int32_t theirs[4] = {other.m_major, other.m_minor, other.m_fixed, other.m_build};
    for (int i = 0; i < 4; ++i)
        if (mine[i] != theirs[i])
            return mine[i] > theirs[i];
    return true;
}

// -------------------------------------------------------------- application

MSAXApplicationInfo::MSAXApplicationInfo()
    : m_externalMajor(0),
      m_externalMinor(0),
      m_externalFixed(0),
      m_internalMajor(0),
      m_internalMinor(0),
      m_internalFixed(0),
      m_internalBuild(0),
      m_debug(false)
{
}

bool MSAXApplicationInfo::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"Product")
        return ReadText(reader, m_product);
    // Both groups are accepted here and their children come back to this same object, which is why
    // the parent has to be looked up further down.
    if (tag == L"ExternalVersion" || tag == L"InternalVersion")
        return true;
    if (tag == L"Language")
        return ReadText(reader, m_language);
    if (tag == L"Debug") {
        std::wstring text;
        reader.ReadValue(text);
        // Missing text leaves m_debug unchanged, as ReadInt does for numbers.
        if (text.empty())
            return false;
        MStreamTextIn in(text);
        in >> m_debug;
        return true;
    }
    // Major, Minor and Fixed occur in both version groups, so the tag alone is ambiguous. A Major
    // inside ExternalVersion goes to m_externalMajor, one inside InternalVersion to
    // m_internalMajor, and under another parent it is refused.
    const std::wstring parent = reader.GetParentTag(1);
    if (parent == L"ExternalVersion") {
        if (tag == L"Major")
            return ReadInt(reader, m_externalMajor);
        if (tag == L"Minor")
            return ReadInt(reader, m_externalMinor);
        if (tag == L"Fixed")
            return ReadInt(reader, m_externalFixed);
    } else if (parent == L"InternalVersion") {
        if (tag == L"Major")
            return ReadInt(reader, m_internalMajor);
        if (tag == L"Minor")
            return ReadInt(reader, m_internalMinor);
        if (tag == L"Fixed")
            return ReadInt(reader, m_internalFixed);
        // Only the internal version has a build number; a Build inside ExternalVersion ends in the
        // false below.
        if (tag == L"Build")
            return ReadInt(reader, m_internalBuild);
    }
    return false;
}

bool MSAXApplicationInfo::Write(MSAXWriter& writer) const
{
    writer.WriteStartTag(L"ApplicationInfo");
    WriteText(writer, L"Product", m_product);
    writer.WriteStartTag(L"ExternalVersion");
    WriteInt(writer, L"Major", m_externalMajor);
    WriteInt(writer, L"Minor", m_externalMinor);
    WriteInt(writer, L"Fixed", m_externalFixed);
    writer.WriteEndTag(L"ExternalVersion");
    writer.WriteStartTag(L"InternalVersion");
    WriteInt(writer, L"Major", m_internalMajor);
    WriteInt(writer, L"Minor", m_internalMinor);
    WriteInt(writer, L"Fixed", m_internalFixed);
    WriteInt(writer, L"Build", m_internalBuild);
    writer.WriteEndTag(L"InternalVersion");
    WriteText(writer, L"Language", m_language);
    writer.WriteValue(L"Debug", m_debug);
    writer.WriteEndTag(L"ApplicationInfo");
    return true;
}

// ------------------------------------------------------------- file version

MSAXFileVersionInfo::MSAXFileVersionInfo() : m_major(0), m_minor(0), m_initialised(false) {}

// Giving values marks the object as initialised, even when both numbers are 0.
MSAXFileVersionInfo::MSAXFileVersionInfo(const std::wstring& productName, int32_t major, int32_t minor)
    : m_productName(productName), m_major(major), m_minor(minor), m_initialised(true)
{
}

void MSAXFileVersionInfo::SetDefaults()
{
    m_productName.clear();
    m_major = 0;
    m_minor = 0;
    m_initialised = false;
}

bool MSAXFileVersionInfo::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    // The first child tag marks the information as present, so that a file version which was read
    // is also written again.
    m_initialised = true;
    if (tag == L"ProductName")
        return ReadText(reader, m_productName);
    if (tag == L"Major")
        return ReadInt(reader, m_major);
    if (tag == L"Minor")
        return ReadInt(reader, m_minor);
    return false;
}

bool MSAXFileVersionInfo::Write(MSAXWriter& writer) const
{
    writer.WriteStartTag(L"FileVersion");
    WriteText(writer, L"ProductName", m_productName);
    WriteInt(writer, L"Major", m_major);
    WriteInt(writer, L"Minor", m_minor);
    writer.WriteEndTag(L"FileVersion");
    return true;
}

// ------------------------------------------------------------ compatibility

MSAXCompatibilityInfo::MSAXCompatibilityInfo() = default;

// The created parts keep their defaults. Their empty product line makes Write leave out CreatedBy
// until a product has been read into them.
MSAXCompatibilityInfo::MSAXCompatibilityInfo(const MSAXProductInfo& product, const MSAXApplicationInfo& application)
    : m_product(product), m_application(application)
{
}

MSAXCompatibilityInfo::MSAXCompatibilityInfo(const MSAXSystemInfo& system, const MSAXProductInfo& product,
                                             const MSAXApplicationInfo& application)
    : m_system(system), m_product(product), m_application(application)
{
}

MSAXCompatibilityInfo::MSAXCompatibilityInfo(const MSAXSystemInfo& system, const MSAXProductInfo& product,
                                             const MSAXApplicationInfo& application,
                                             const MSAXFileVersionInfo& fileVersion)
    : m_system(system), m_product(product), m_application(application), m_fileVersion(fileVersion)
{
}

// Clears only the list of readers. The written, created and file version parts and the backward
// list keep their values.
void MSAXCompatibilityInfo::SetDefaults()
{
    m_readableBy.clear();
}

bool MSAXCompatibilityInfo::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    // These sections have no object of their own; they only tell, as the parent tag, which member
    // a nested element belongs to.
    if (tag == L"WrittenBy" || tag == L"ReadableBy" || tag == L"CreatedBy")
        return true;
    const std::wstring parent = reader.GetParentTag(1);
    if (tag == L"ProductInfo") {
        if (parent == L"WrittenBy") {
            reader.PushTagHandler(&m_product);
            return true;
        }
        if (parent == L"CreatedBy") {
            reader.PushTagHandler(&m_createdProduct);
            return true;
        }
        if (parent == L"ReadableBy") {
            // The entry is created first and then filled in place through the pushed pointer, so
            // m_readableBy must not be cleared while the reader is still inside this element. Each
            // ProductInfo adds an entry, duplicates included.
            m_readableBy.emplace_back();
            reader.PushTagHandler(&m_readableBy.back());
            return true;
        }
        return false;
    }
    if (tag == L"ApplicationInfo" || tag == L"SystemInfo") {
        const bool application = tag == L"ApplicationInfo";
        if (parent == L"WrittenBy") {
            // The two branches have unrelated pointer types; casting one to the shared base gives
            // the conditional expression a common type.
            reader.PushTagHandler(application ? static_cast<ISAXPersist*>(&m_application) : &m_system);
            return true;
        }
        if (parent == L"CreatedBy") {
            reader.PushTagHandler(application ? static_cast<ISAXPersist*>(&m_createdApplication) : &m_createdSystem);
            return true;
        }
        return false;
    }
    // Accepted under whatever parent it has, unlike the product, application and system elements.
    if (tag == L"FileVersion") {
        reader.PushTagHandler(&m_fileVersion);
        return true;
    }
    return false;
}

// The backward list is not written: it describes what the running application accepts, not the
// file. ReadableBy is written even when it has no entries, while CreatedBy and FileVersion depend
// on their content.
bool MSAXCompatibilityInfo::Write(MSAXWriter& writer) const
{
    writer.WriteStartTag(L"CompatibilityInfo");
    if (!m_createdProduct.m_productLine.empty()) {
        writer.WriteStartTag(L"CreatedBy");
        m_createdProduct.Write(writer);
        m_createdApplication.Write(writer);
        m_createdSystem.Write(writer);
        writer.WriteEndTag(L"CreatedBy");
    }
    writer.WriteStartTag(L"WrittenBy");
    m_product.Write(writer);
    m_application.Write(writer);
    m_system.Write(writer);
    writer.WriteEndTag(L"WrittenBy");
    writer.WriteStartTag(L"ReadableBy");
    for (const MSAXProductInfo& product : m_readableBy)
        product.Write(writer);
    writer.WriteEndTag(L"ReadableBy");
    if (m_fileVersion.IsInitialised())
        m_fileVersion.Write(writer);
    writer.WriteEndTag(L"CompatibilityInfo");
    return true;
}

// Appends without looking for the product line. The compatibility check stops at the first entry
// of a line, so a second one for the same line has no effect there;
// UpgradeForwardCompatibleVersion raises an existing entry instead.
void MSAXCompatibilityInfo::AddForwardCompatibleApplication(const MSAXProductInfo& product)
{
    m_readableBy.push_back(product);
}

void MSAXCompatibilityInfo::AddForwardCompatibleApplication(const std::wstring& productLine, int16_t major,
                                                            int16_t minor, int16_t fixed, int16_t build)
{
    m_readableBy.emplace_back(productLine, major, minor, fixed, build);
}

// Each entry names the oldest version of a product line whose files the application accepts. As
// with the forward list, the first entry of a line decides.
void MSAXCompatibilityInfo::AddBackwardCompatibleApplication(const MSAXProductInfo& product)
{
    m_backward.push_back(product);
}

void MSAXCompatibilityInfo::AddBackwardCompatibleApplication(const std::wstring& productLine, int16_t major,
                                                             int16_t minor, int16_t fixed, int16_t build)
{
    m_backward.emplace_back(productLine, major, minor, fixed, build);
}

bool MSAXCompatibilityInfo::UpgradeForwardCompatibleVersion(const MSAXProductInfo& product, bool addIfMissing)
{
    bool found = false;
    for (MSAXProductInfo& entry : m_readableBy) {
        if (entry.m_productLine != product.m_productLine)
            continue;
        found = true;
        if (!entry.IsLaterOrEqualVersion(product))
            entry = product;
    }
    if (!found && addIfMissing)
        m_readableBy.push_back(product);
    return found;
}

// Also resets the file version, so the next Write leaves out that element together with CreatedBy.
void MSAXCompatibilityInfo::ResetCreated()
{
    m_createdSystem = MSAXSystemInfo();
    m_createdProduct = MSAXProductInfo();
    m_createdApplication = MSAXApplicationInfo();
    m_fileVersion = MSAXFileVersionInfo();
}

bool MSAXCompatibilityInfo::IsFileCompatibilityWithApplication(const MSAXCompatibilityInfo& application)
{
    bool known = false;
    for (const MSAXProductInfo& entry : application.m_backward) {
        if (entry.m_productLine != m_product.m_productLine)
            continue;
        if (!m_product.IsLaterOrEqualVersion(entry)) {
            SetDefaults();
            throw MSAXError::MSAXIncompatibleVersion(L"The file was written with an old version of the software!", 538);
        }
        known = true;
        break;
    }
    // If the file has no entry for the application's product line, this loop raises no objection
    // and the decision rests on the backward list alone.
    for (const MSAXProductInfo& entry : m_readableBy) {
        if (entry.m_productLine != application.m_product.m_productLine)
            continue;
        if (!application.m_product.IsLaterOrEqualVersion(entry)) {
            SetDefaults();
            throw MSAXError::MSAXIncompatibleVersion(L"The file was written with a newer version of the software!",
                                                     537);
        }
        break;
    }
    // The file's reader list is emptied on every way out, including before each throw, so the
    // forward test can be made only once per reading.
    SetDefaults();
    // Tested last, so a file that demands a newer application gets that message even when its
    // product line is unknown here.
    if (!known)
        throw MSAXError::MSAXIncompatibleVersion(L"This kind of file is not supported.", 539);
    return true;
}
