#include "reports/engine/office/word/WordStandIn.h"

#include <memory>
#include <string>

#include "platform/com/Dispatch.h"
#include "platform/win/CodePage.h"
#include "reports/engine/model/OfficeDispatchIds.h"
#include "reports/engine/office/automation/StandInSupport.h"
#include "reports/engine/office/word/WordDocument.h"

namespace reports::office {

namespace {

using hvn::com::DispatchObject;
using hvn::com::DispatchTable;
using hvn::com::MemberKind;

constexpr HRESULT kWordStandInFailure = static_cast<HRESULT>(0x800A1066u);

HRESULT WordFail(const std::wstring& description, HRESULT code = kWordStandInFailure)
{
    return StandInFail(L"Microsoft Word", description, code);
}

struct WordDoc {
    std::unique_ptr<WordDocument> doc;
    bool open = true;
};

// A span of the body; Find redefines it to what it found.
struct WordSpan {
    std::shared_ptr<WordDoc> doc;
    int32_t start = 0, end = 0;
};

class WordFind final : public DispatchObject<WordFind> {
public:
    explicit WordFind(std::shared_ptr<WordSpan> span) : m_span(std::move(span)) {}
    const GUID& DispatchInterfaceId() const { return IID_IDispatch; }
    static const DispatchTable<WordFind>& Table()
    {
        using F = WordFind;
        static const DispatchTable<F> table({
            {L"Execute", wordid::kFindExecute, MemberKind::Method, std::vector<VARTYPE>(11, VT_VARIANT),
             [](F& f, VARIANT* a, VARIANT* out) {
                 std::wstring what;
                 if (!StandInText(a[0], what) || what.empty())
                     return WordFail(L"Find needs a text to look for.", DISP_E_TYPEMISMATCH);
                 if (!StandInBool(a[3], false))
                     return WordFail(L"Only wildcard searches are supported.", E_NOTIMPL);
                 if (!StandInBool(a[6], true))
                     return WordFail(L"Only forward searches are supported.", E_NOTIMPL);
                 LONG wrap = 0, replace = 0;
                 if ((!StandInMissing(a[7]) && StandInLong(a[7], wrap) && wrap != 0) ||
                     (!StandInMissing(a[10]) && StandInLong(a[10], replace) && replace != 0))
                     return WordFail(L"Wrapping searches and replacements are not supported.", E_NOTIMPL);
                 WordSpan& s = *f.m_span;
                 if (!s.doc->open)
                     return WordFail(L"The document is closed.");
                 const int32_t size = s.doc->doc->StoryLength();
                 // A collapsed range searches to the end of the story, a span within itself.
                 const int32_t limit = s.start == s.end ? size : s.end;
                 int32_t start = 0, end = 0;
                 const bool found =
                     s.doc->doc->Find(hvn::win::WideToUtf16(what), s.start, limit, start, end);
                 if (found) {
                     s.start = start;
                     s.end = end;
                 }
                 out->vt = VT_BOOL;
                 out->boolVal = found ? VARIANT_TRUE : VARIANT_FALSE;
                 return S_OK;
             },
             nullptr},
        });
        return table;
    }

private:
    std::shared_ptr<WordSpan> m_span;
};

class WordRange final : public DispatchObject<WordRange> {
public:
    explicit WordRange(std::shared_ptr<WordSpan> span) : m_span(std::move(span)) {}
    const GUID& DispatchInterfaceId() const { return IID_IDispatch; }
    static const DispatchTable<WordRange>& Table()
    {
        using R = WordRange;
        static const DispatchTable<R> table({
            {L"Text", wordid::kRangeText, MemberKind::Property, {VT_BSTR},
             [](R& r, VARIANT*, VARIANT* out) {
                 const WordSpan& s = *r.m_span;
                 out->vt = VT_BSTR;
                 out->bstrVal = hvn::com::AllocBstr(hvn::win::Utf16ToWide(s.doc->doc->StoryText(s.start, s.end)));
                 return out->bstrVal ? S_OK : E_OUTOFMEMORY;
             },
             [](R& r, const VARIANT& v) {
                 WordSpan& s = *r.m_span;
                 if (!s.doc->open)
                     return WordFail(L"The document is closed.");
                 const std::u16string text = hvn::win::WideToUtf16(hvn::com::BstrToWide(v.bstrVal));
                 try {
                     s.doc->doc->ReplaceText(s.start, s.end, text);
                 } catch (const PackageError& e) {
                     return WordFail(e.Message());
                 }
                 s.end = s.start + int32_t(text.size());
                 return S_OK;
             }},
            {L"Start", wordid::kRangeStart, MemberKind::Property, {VT_I4},
             [](R& r, VARIANT*, VARIANT* out) { return StandInReturnLong(out, r.m_span->start); },
             [](R& r, const VARIANT& v) {
                 r.m_span->start = std::max<LONG>(0, v.lVal);
                 r.m_span->end = std::max(r.m_span->end, r.m_span->start);
                 return S_OK;
             }},
            {L"End", wordid::kRangeEnd, MemberKind::Property, {VT_I4},
             [](R& r, VARIANT*, VARIANT* out) { return StandInReturnLong(out, r.m_span->end); },
             [](R& r, const VARIANT& v) {
                 r.m_span->end = std::max<LONG>(0, v.lVal);
                 r.m_span->start = std::min(r.m_span->start, r.m_span->end);
                 return S_OK;
             }},
            {L"Duplicate", wordid::kRangeDuplicate, MemberKind::Property, {VT_DISPATCH},
             [](R& r, VARIANT*, VARIANT* out) {
                 StandInReturn(out, new WordRange(std::make_shared<WordSpan>(*r.m_span)));
                 return S_OK;
             },
             nullptr},
            {L"Collapse", wordid::kRangeCollapse, MemberKind::Method, {VT_VARIANT},
             [](R& r, VARIANT* a, VARIANT*) {
                 LONG direction = 1;
                 if (!StandInMissing(a[0]))
                     StandInLong(a[0], direction);
                 if (direction == 1)
                     r.m_span->end = r.m_span->start;
                 else
                     r.m_span->start = r.m_span->end;
                 return S_OK;
             },
             nullptr},
            {L"Find", wordid::kRangeFind, MemberKind::Property, {VT_DISPATCH},
             [](R& r, VARIANT*, VARIANT* out) {
                 StandInReturn(out, new WordFind(r.m_span));
                 return S_OK;
             },
             nullptr},
        });
        return table;
    }

private:
    std::shared_ptr<WordSpan> m_span;
};

class WordDocumentObject final : public DispatchObject<WordDocumentObject> {
public:
    explicit WordDocumentObject(std::shared_ptr<WordDoc> doc) : m_doc(std::move(doc)) {}
    const GUID& DispatchInterfaceId() const { return IID_IDispatch; }
    static const DispatchTable<WordDocumentObject>& Table()
    {
        using D = WordDocumentObject;
        static const DispatchTable<D> table({
            {L"SaveAs", wordid::kDocSaveAs, MemberKind::Method, std::vector<VARTYPE>(11, VT_VARIANT),
             [](D& d, VARIANT* a, VARIANT*) {
                 if (!d.m_doc->open)
                     return WordFail(L"The document is closed.");
                 std::wstring path = d.m_doc->doc->Path();
                 if (!StandInMissing(a[0]) && !StandInText(a[0], path))
                     return WordFail(L"SaveAs needs a file name.", DISP_E_TYPEMISMATCH);
                 LONG format = 16;
                 if (!StandInMissing(a[1]) && !StandInLong(a[1], format))
                     return WordFail(L"The file format is a number.", DISP_E_TYPEMISMATCH);
                 try {
                     d.m_doc->doc->SaveAs(path, format);
                 } catch (const PackageError& e) {
                     return WordFail(e.Message());
                 }
                 return S_OK;
             },
             nullptr},
            {L"Close", wordid::kDocClose, MemberKind::Method, {VT_VARIANT, VT_VARIANT, VT_VARIANT},
             [](D& d, VARIANT* a, VARIANT*) {
                 if (StandInBool(a[0], false) && d.m_doc->open) {
                     try {
                         d.m_doc->doc->SaveAs(d.m_doc->doc->Path(), 16);
                     } catch (const PackageError& e) {
                         return WordFail(e.Message());
                     }
                 }
                 d.m_doc->open = false;
                 return S_OK;
             },
             nullptr},
            {L"Range", wordid::kDocRange, MemberKind::Method, {VT_VARIANT, VT_VARIANT},
             [](D& d, VARIANT* a, VARIANT* out) {
                 auto span = std::make_shared<WordSpan>();
                 span->doc = d.m_doc;
                 span->end = d.m_doc->doc->StoryLength();
                 LONG value = 0;
                 if (!StandInMissing(a[0]) && StandInLong(a[0], value))
                     span->start = std::max<LONG>(0, value);
                 if (!StandInMissing(a[1]) && StandInLong(a[1], value))
                     span->end = std::max<LONG>(span->start, value);
                 StandInReturn(out, new WordRange(std::move(span)));
                 return S_OK;
             },
             nullptr},
        });
        return table;
    }

private:
    std::shared_ptr<WordDoc> m_doc;
};

class WordDocuments final : public DispatchObject<WordDocuments> {
public:
    const GUID& DispatchInterfaceId() const { return IID_IDispatch; }
    static const DispatchTable<WordDocuments>& Table()
    {
        using K = WordDocuments;
        static const DispatchTable<K> table({
            {L"Add", wordid::kDocumentsAdd, MemberKind::Method, {VT_VARIANT, VT_VARIANT},
             [](K&, VARIANT* a, VARIANT* out) {
                 std::wstring path;
                 if (!StandInMissing(a[0]) && !StandInText(a[0], path))
                     return WordFail(L"Add takes the template's file name.", DISP_E_TYPEMISMATCH);
                 return Made(out, [&] { return path.empty() ? WordDocument::Blank() : WordDocument::FromTemplate(path); });
             },
             nullptr},
            {L"Open", wordid::kDocumentsOpen, MemberKind::Method, std::vector<VARTYPE>(10, VT_VARIANT),
             [](K&, VARIANT* a, VARIANT* out) {
                 std::wstring path;
                 if (!StandInText(a[0], path) || path.empty())
                     return WordFail(L"Open needs a file name.", DISP_E_TYPEMISMATCH);
                 const bool readOnly = StandInBool(a[2], false);
                 return Made(out, [&] { return WordDocument::Open(path, readOnly); });
             },
             nullptr},
        });
        return table;
    }

private:
    template <class F>
    static HRESULT Made(VARIANT* out, F&& make)
    {
        return StandInMakeDocument<WordDocumentObject>(out, L"Microsoft Word", &WordDoc::doc, std::forward<F>(make));
    }
};

class WordApplication final : public DispatchObject<WordApplication> {
public:
    const GUID& DispatchInterfaceId() const { return IID_IDispatch; }
    static const DispatchTable<WordApplication>& Table()
    {
        using A = WordApplication;
        static const DispatchTable<A> table({
            StandInFlagMember<A>(L"Visible", wordid::kAppVisible, &A::m_visible),
            {L"Documents", wordid::kAppDocuments, MemberKind::Property, {VT_DISPATCH},
             [](A&, VARIANT*, VARIANT* out) {
                 StandInReturn(out, new WordDocuments);
                 return S_OK;
             },
             nullptr},
        });
        return table;
    }

public:
    bool m_visible = false;
};

} // namespace

IDispatch* CreateWordApplication()
{
    return new WordApplication;
}

} // namespace reports::office
