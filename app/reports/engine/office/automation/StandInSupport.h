#pragma once
// What the Office stand-ins' automation objects share: reading the arguments a client sends
// (by value or by reference, missing ones included) and answering with objects, numbers, texts
// and failures that carry the server's words.
#include <memory>
#include <string>
#include <utility>

#include "platform/com/Dispatch.h"
#include "reports/engine/office/package/OoxmlPackage.h"

namespace reports::office {

// The value behind a by-reference variant argument.
const VARIANT& StandInArg(const VARIANT& v);
// Left out: empty, or VT_ERROR DISP_E_PARAMNOTFOUND.
bool StandInMissing(const VARIANT& v);
bool StandInText(const VARIANT& v, std::wstring& text);
bool StandInLong(const VARIANT& v, LONG& value);
// The fallback for a missing argument or one that is no boolean.
bool StandInBool(const VARIANT& v, bool fallback);

void StandInReturn(VARIANT* out, IDispatch* object);
HRESULT StandInReturnText(VARIANT* out, const std::wstring& text);
HRESULT StandInReturnLong(VARIANT* out, LONG value);
// The failure's code, with the server's name and the description for the caller's record.
HRESULT StandInFail(const wchar_t* server, const std::wstring& description, HRESULT code);

// A boolean property kept in a member of the object (an application's Visible).
template <class T>
hvn::com::DispatchMember<T> StandInFlagMember(const wchar_t* name, DISPID id, bool T::*flag)
{
    return {name, id, hvn::com::MemberKind::Property, {VT_BOOL},
            [flag](T& t, VARIANT*, VARIANT* out) {
                out->vt = VT_BOOL;
                out->boolVal = (t.*flag) ? VARIANT_TRUE : VARIANT_FALSE;
                return S_OK;
            },
            [flag](T& t, const VARIANT& v) {
                t.*flag = v.boolVal != 0;
                return S_OK;
            }};
}

// A document or workbook made for a client: the file read by `make` goes into a new holder
// (a struct with a `std::unique_ptr` member named after its content, given by `field`) and
// the client gets a new Object over it; a package that cannot be read fails with its words.
template <class Object, class Holder, class Content, class Make>
HRESULT StandInMakeDocument(VARIANT* out, const wchar_t* server, std::unique_ptr<Content> Holder::*field, Make&& make)
{
    try {
        auto holder = std::make_shared<Holder>();
        (*holder).*field = make();
        StandInReturn(out, new Object(std::move(holder)));
        return S_OK;
    } catch (const PackageError& e) {
        return StandInFail(server, e.Message(), static_cast<HRESULT>(0x800A03ECu));
    }
}

} // namespace reports::office
