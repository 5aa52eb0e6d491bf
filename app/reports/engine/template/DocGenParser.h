#pragma once
// The report tag language as the engine sees it: a tag travels along a chain of parsers
// until one knows it. The document layer finds a tag ("%%...%%"), strips the delimiters and
// hands the trimmed tag text over through a tag element; the first parser recognises block
// keywords before any lookup, every parser looks the name up in its own table and passes
// what it does not know to the next one.
#include <cstdint>
#include <string>
#include <string_view>

namespace reports {

// Picture parameters handed to a picture tag's value function. Width and height come from
// the tag element (points), never from the options.
struct MSViewParams {
    int32_t width = 0;
    int32_t height = 0;
    // 1 shaded, 2 wireframe, 3 shaded with frame, 4 triangles, 5 box; 0 not given.
    int32_t renderMode = 0;
    // 1 top, 2 left, 3 bottom, 4 right, 5 back, 6 front, 7 isometric; 0 not given.
    int32_t viewDirection = 0;
    uint32_t background = 0xFFFFFF; // 0x00BBGGRR
    bool unzoom = false;
};

// The background a report picture gets when its options name none; white at start, the
// Word report command sets the 3D view's colour before a run.
uint32_t GetDefaultPictureBackground();
void SetDefaultPictureBackground(uint32_t colour);

// The parameters before any option is read.
MSViewParams DefaultViewParams();

// One tag of the document, as the document layer hands it to the engine.
class ITagElementIO {
public:
    virtual ~ITagElementIO() = default;
    // The tag text: delimiters removed, white space trimmed.
    virtual std::wstring GetTagText() = 0;
    // Width then height in points for a picture replacing this tag.
    virtual void GetPictureSize(int32_t& width, int32_t& height) = 0;
    virtual void ReplaceWithText(const std::wstring& text) = 0;
    virtual void ReplaceWithPicture(const std::wstring& path) = 0;
    virtual bool BeginLoop(const std::wstring& section) = 0;
    virtual bool BeginCondition(const std::wstring& section) = 0;
};

class IDocGenPlainParser {
public:
    // Splits "name:options"; the name is the whole text unless the options read as picture
    // options.
    virtual bool ParseTagName(std::wstring& name, MSViewParams& parameters, const std::wstring& text) = 0;
    virtual bool IsLoopBegin(std::wstring& section, const std::wstring& text) = 0;
    virtual bool IsLoopEnd(const std::wstring& section, const std::wstring& text) = 0;
    virtual int32_t GetLoopKind(const std::wstring& name) = 0;
    virtual bool IsConditionBegin(std::wstring& section, const std::wstring& text) = 0;
    virtual bool IsConditionEnd(const std::wstring& section, const std::wstring& text) = 0;
    virtual int32_t ForwardQuery(uint32_t value) = 0;
    virtual bool FindTag(const std::wstring& name, bool& picture) = 0;
    // Called only after FindTag answered true for the name.
    virtual bool GetTagValue(const std::wstring& name, std::wstring& value, MSViewParams& parameters) = 0;
    virtual bool ProcessElement(ITagElementIO& element) = 0;
    // Destroys every parser after this one, then this one. Parsers of a chain are made
    // with new.
    virtual void DestroyChain() = 0;
    virtual ~IDocGenPlainParser() = default;
};

class IDocGenLoopParser : public IDocGenPlainParser {
public:
    virtual bool AtEnd() = 0;
    virtual void Advance() = 0;
};

// Loop kinds of the loop sections.
enum : int32_t {
    kLoopKindParts = 1,
    kLoopKindMeasurements = 3,
    kLoopKindBasePlates = 4,
    kLoopKindFixtures = 5,
    kLoopKindBeams = 6,
};

// The keyword tests, shared by every parser. Names and keywords compare without regard to
// case; after a keyword the colons directly following it go and the rest is trimmed.
namespace tags {
bool ReadLoopBegin(std::wstring_view text, std::wstring& section);
bool ReadConditionBegin(std::wstring_view text, std::wstring& section);
bool IsLoopEnd(std::wstring_view section, std::wstring_view text);
bool IsConditionEnd(std::wstring_view section, std::wstring_view text);
std::wstring Trim(std::wstring_view text);
// ASCII letters folded; tag names and keywords are ASCII.
bool EqualNoCase(std::wstring_view a, std::wstring_view b);
bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix);
struct LessNoCase {
    bool operator()(const std::wstring& a, const std::wstring& b) const;
};
} // namespace tags

// The shared part of every parser: the next parser, the keyword tests, the name split and
// the walk of one element. Concrete parsers give FindTag and GetTagValue.
template <class Base>
class IDocGenParserImp : public Base {
public:
    explicit IDocGenParserImp(IDocGenPlainParser* next = nullptr) : m_next(next) {}
    IDocGenParserImp(const IDocGenParserImp&) = delete;
    IDocGenParserImp& operator=(const IDocGenParserImp&) = delete;
    ~IDocGenParserImp() override = default;

    IDocGenPlainParser* GetNextParser() const { return m_next; }
    void SetNextParser(IDocGenPlainParser* next) { m_next = next; }

    bool ParseTagName(std::wstring& name, MSViewParams& parameters, const std::wstring& text) override;
    bool IsLoopBegin(std::wstring& section, const std::wstring& text) override
    {
        return tags::ReadLoopBegin(text, section);
    }
    bool IsLoopEnd(const std::wstring& section, const std::wstring& text) override
    {
        return tags::IsLoopEnd(section, text);
    }
    int32_t GetLoopKind(const std::wstring& name) override { return m_next ? m_next->GetLoopKind(name) : 0; }
    bool IsConditionBegin(std::wstring& section, const std::wstring& text) override
    {
        return tags::ReadConditionBegin(text, section);
    }
    bool IsConditionEnd(const std::wstring& section, const std::wstring& text) override
    {
        return tags::IsConditionEnd(section, text);
    }
    int32_t ForwardQuery(uint32_t value) override { return m_next ? m_next->ForwardQuery(value) : 0; }
    bool ProcessElement(ITagElementIO& element) override;
    void DestroyChain() override
    {
        IDocGenPlainParser* next = m_next;
        m_next = nullptr;
        if (next)
            next->DestroyChain();
        delete this;
    }

private:
    IDocGenPlainParser* m_next;
};

// A parser that visits a collection: the item index is 0 for the first item and -1 while
// the collection is empty.
template <class Iterator, int32_t Kind>
class IDocGenLoopParserImp : public IDocGenParserImp<IDocGenLoopParser> {
public:
    IDocGenLoopParserImp(Iterator begin, Iterator end, IDocGenPlainParser* next = nullptr)
        : IDocGenParserImp<IDocGenLoopParser>(next), m_current(begin), m_end(end), m_index(begin == end ? -1 : 0)
    {
    }

    int32_t GetLoopKind(const std::wstring& name) override
    {
        bool picture = false;
        if (FindTag(name, picture))
            return Kind;
        return IDocGenParserImp<IDocGenLoopParser>::GetLoopKind(name);
    }
    bool AtEnd() override { return m_current == m_end; }
    void Advance() override
    {
        if (m_current == m_end)
            return;
        ++m_current;
        ++m_index;
    }

    int32_t GetIndex() const { return m_index; }
    const Iterator& GetCurrent() const { return m_current; }

protected:
    Iterator m_current;
    Iterator m_end;
    int32_t m_index;
};

// Reads picture options ("StlView:Top,Shade") from the colon on. False when the text has no
// colon or a piece is no picture option (the pieces before it have taken effect).
bool ReadPictureOptions(MSViewParams& parameters, std::wstring_view text);

template <class Base>
bool IDocGenParserImp<Base>::ParseTagName(std::wstring& name, MSViewParams& parameters, const std::wstring& text)
{
    const size_t colon = text.find(L':');
    if (colon == std::wstring::npos) {
        name = text;
        bool picture = false;
        return this->FindTag(text, picture);
    }
    const bool read = ReadPictureOptions(parameters, std::wstring_view(text).substr(colon));
    name = read ? tags::Trim(std::wstring_view(text).substr(0, colon)) : text;
    return read;
}

template <class Base>
bool IDocGenParserImp<Base>::ProcessElement(ITagElementIO& element)
{
    std::wstring section;
    if (this->IsLoopBegin(section, element.GetTagText()))
        return element.BeginLoop(section);
    if (this->IsConditionBegin(section, element.GetTagText()))
        return element.BeginCondition(section);
    MSViewParams parameters = DefaultViewParams();
    std::wstring name;
    this->ParseTagName(name, parameters, element.GetTagText());
    bool picture = false;
    if (this->FindTag(name, picture)) {
        if (picture)
            element.GetPictureSize(parameters.width, parameters.height);
        std::wstring value = name;
        if (!this->GetTagValue(name, value, parameters))
            return false;
        if (picture)
            element.ReplaceWithPicture(value);
        else
            element.ReplaceWithText(value);
        return true;
    }
    return m_next ? m_next->ProcessElement(element) : false;
}

} // namespace reports
