/*
 * Exercises the COM layer from strings, variants and arrays up to class factories and the running
 * object table. A small Calculator object is the common subject: it is created directly or by its
 * factory, called through IDispatch, and counted in a static so that a test can prove when the
 * last reference went. That count, the registry folder, the factory registrations and the lock
 * count outlive a single call, so the tests undo their changes in a fixed order.
 */
#include <cmath>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/com/ComServer.h"
#include "platform/com/Dispatch.h"
#include "platform/com/OleFactory.h"
#include "platform/tests/TempFolder.h"
#include "platform/tests/Variants.h"
#include "platform/win/files/Registry.h"

namespace {

using testsupport::I4;
using testsupport::OwnedVariant;
using testsupport::R8;

TEST(ComAutomation, BstrHoldsUtf16WithLengthPrefixAndRefusesImpossibleLengths)
{
    const std::wstring text = L"Ma\u00dfe \U0001F600";
    // Five characters before the emoji take one unit each and the emoji takes two, making 7. Its
    // high surrogate is therefore at index 5, and index 7 is the terminator, which the length
    // leaves out.
    BSTR b = hvn::com::AllocBstr(text);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SysStringLen(b), 7u) << "the emoji takes two units";
    EXPECT_EQ(b[5], char16_t(0xD83D));
    EXPECT_EQ(b[7], 0);
    EXPECT_EQ(hvn::com::BstrToWide(b), text);
    SysFreeString(b);

    const char16_t embedded[] = {u'a', 0, u'b'};
    BSTR e = SysAllocStringLen(embedded, 3);
    EXPECT_EQ(SysStringLen(e), 3u) << "the prefix, not the terminator, gives the length";
    SysFreeString(e);
    // The length prefix of a BSTR counts bytes in 32 bits, and twice 0xFFFFFFFF does not fit, so
    // the result must be null.
    EXPECT_EQ(SysAllocStringLen(nullptr, 0xFFFFFFFFu), nullptr);
    // A null BSTR counts as an empty string.
    EXPECT_EQ(SysStringLen(nullptr), 0u);
}

TEST(ComAutomation, VariantConversionsFollowAutomationRules)
{
    struct Case {
        const char* name;
        // A plain copy of the structure: a row with text shares its BSTR with the local variant it
        // came from and does not own it.
        VARIANT source;
        VARTYPE type;
        HRESULT hr;
        double expected; // numeric view of the result
    };
    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    text.bstrVal = hvn::com::AllocBstr(L" 12.5 ");
    VARIANT junk;
    VariantInit(&junk);
    junk.vt = VT_BSTR;
    junk.bstrVal = hvn::com::AllocBstr(L"12abc");
    VARIANT boolean;
    VariantInit(&boolean);
    boolean.vt = VT_BOOL;
    boolean.boolVal = VARIANT_TRUE;
    VARIANT null;
    VariantInit(&null);
    null.vt = VT_NULL;
    // Halves go to the even neighbour: 2.5 gives 2, -3.5 gives -4, and the text 12.5 gives 12 once
    // its spaces are skipped. VARIANT_TRUE is -1, so true converts to -1 and the integer 5 becomes
    // -1 as a boolean. 3e9 is above 2147483647 and 256 is above 255, so both overflow.
    const Case cases[] = {
        {"real to int rounds half to even", R8(2.5), VT_I4, S_OK, 2},
        {"negative half", R8(-3.5), VT_I4, S_OK, -4},
        {"int to real", I4(-7), VT_R8, S_OK, -7},
        {"text to real", text, VT_R8, S_OK, 12.5},
        {"text to int", text, VT_I4, S_OK, 12},
        {"bad text", junk, VT_R8, DISP_E_TYPEMISMATCH, 0},
        {"true to int", boolean, VT_I4, S_OK, -1},
        {"int to bool", I4(5), VT_BOOL, S_OK, -1},
        {"too large for int", R8(3e9), VT_I4, DISP_E_OVERFLOW, 0},
        {"nan to int", R8(std::nan("")), VT_I4, DISP_E_OVERFLOW, 0},
        {"too large for byte", I4(256), VT_UI1, DISP_E_OVERFLOW, 0},
        {"null", null, VT_I4, DISP_E_TYPEMISMATCH, 0},
    };
    for (const Case& c : cases) {
        OwnedVariant out;
        EXPECT_EQ(VariantChangeType(&out.v, &c.source, 0, c.type), c.hr) << c.name;
        if (c.hr != S_OK)
            continue;
        ASSERT_EQ(out.v.vt, c.type) << c.name;
        // Reads the union member that matches the type. The VT_UI1 row fails and never gets here,
        // so lVal serves VT_I4 alone.
        const double got = c.type == VT_R8 ? out.v.dblVal : c.type == VT_BOOL ? out.v.boolVal : out.v.lVal;
        EXPECT_EQ(got, c.expected) << c.name;
    }
    // Through a reference, and to text in the C locale.
    double d = 0.25;
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_R8 | VT_BYREF;
    // The reference borrows the local double and owns nothing, so ref needs no clearing.
    ref.pdblVal = &d;
    OwnedVariant s;
    ASSERT_EQ(VariantChangeType(&s.v, &ref, 0, VT_BSTR), S_OK);
    EXPECT_EQ(hvn::com::BstrToWide(s.v.bstrVal), L"0.25");
    // A variant that refers to itself is refused, not followed forever.
    VARIANT loop;
    VariantInit(&loop);
    loop.vt = VT_VARIANT | VT_BYREF;
    loop.pvarVal = &loop;
    OwnedVariant looped;
    EXPECT_EQ(VariantChangeType(&looped.v, &loop, 0, VT_I4), DISP_E_BADVARTYPE);
    // Frees the strings once, after the last use of the rows that share them.
    VariantClear(&text);
    VariantClear(&junk);
}

TEST(ComAutomation, SafeArrayBoundsElementsAndDeepCopies)
{
    SAFEARRAY* a = SafeArrayCreateVector(VT_VARIANT, 0, 2);
    ASSERT_NE(a, nullptr);
    LONG low = -1, high = -1;
    EXPECT_EQ(SafeArrayGetLBound(a, 1, &low), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(a, 1, &high), S_OK);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 1);
    // Dimensions are numbered from 1 and a vector has one, so asking for the second is a bad
    // index.
    EXPECT_EQ(SafeArrayGetLBound(a, 2, &low), DISP_E_BADINDEX);
    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    text.bstrVal = hvn::com::AllocBstr(L"x");
    LONG i = 1;
    ASSERT_EQ(SafeArrayPutElement(a, &i, &text), S_OK);
    VariantClear(&text); // the array keeps its own copy
    // The nearest indices outside the valid range 0 to 1.
    for (LONG bad : {-1L, 2L}) {
        VARIANT v = I4(1);
        EXPECT_EQ(SafeArrayPutElement(a, &bad, &v), DISP_E_BADINDEX) << bad;
    }

    VARIANT holder;
    VariantInit(&holder);
    holder.vt = VT_ARRAY | VT_VARIANT;
    holder.parray = a;
    OwnedVariant copy;
    // Copying a variant that holds an array must duplicate the array and the strings in it. The
    // pointer check shows the first; reading "x" after the original is cleared shows the second.
    ASSERT_EQ(VariantCopy(&copy.v, &holder), S_OK);
    ASSERT_NE(copy.v.parray, a);
    VariantClear(&holder); // frees the first array and its string
    OwnedVariant got;
    ASSERT_EQ(SafeArrayGetElement(copy.v.parray, &i, &got.v), S_OK);
    ASSERT_EQ(got.v.vt, VT_BSTR);
    EXPECT_EQ(hvn::com::BstrToWide(got.v.bstrVal), L"x");
    VARTYPE type = 0;
    EXPECT_EQ(SafeArrayGetVartype(copy.v.parray, &type), S_OK);
    EXPECT_EQ(type, VT_VARIANT);

    // Counts that overflow or would take gigabytes are refused before anything is allocated.
    const SAFEARRAYBOUND huge[2] = {{0x10000, 0}, {0x10000, 0}};
    EXPECT_EQ(SafeArrayCreate(VT_R8, 2, huge), nullptr);
    // The last index would be 2147483647 + 2 - 1 = 2147483648.
    EXPECT_EQ(SafeArrayCreateVector(VT_I4, INT32_MAX, 2), nullptr) << "the last index would pass 32 bits";
    // The size is fine here; the element type itself is refused.
    EXPECT_EQ(SafeArrayCreateVector(VT_UNKNOWN, 0, 1), nullptr);

    // Two dimensions: the first index varies fastest.
    const SAFEARRAYBOUND grid[2] = {{2, 1}, {3, 0}};
    SAFEARRAY* g = SafeArrayCreate(VT_I4, 2, grid);
    ASSERT_NE(g, nullptr);
    const LONG at[2] = {2, 1};
    const LONG value = 42;
    ASSERT_EQ(SafeArrayPutElement(g, at, &value), S_OK);
    // The lower bounds come off first: (2 - 1) + (1 - 0) * 2 = 3, so the value sits in the fourth
    // slot.
    EXPECT_EQ(static_cast<LONG*>(g->pvData)[1 + 1 * 2], 42);
    EXPECT_EQ(SafeArrayGetUBound(g, 2, &high), S_OK);
    EXPECT_EQ(high, 2);
    SafeArrayDestroy(g);
}

// A small automation object: a method with two arguments and a read-write property.
class Calculator : public CObject, public hvn::com::DispatchObject<Calculator> {
public:
    // Gives the class the runtime information from which the factory test creates objects through
    // RUNTIME_CLASS; this relies on the default constructor.
    DECLARE_DYNCREATE(Calculator)
    Calculator() { ++s_alive; }
    // Construction and destruction keep the live count in balance, so a leaked or doubled
    // reference shows up in s_alive.
    ~Calculator() override { --s_alive; }
    static const hvn::com::DispatchTable<Calculator>& Table()
    {
        using hvn::com::MemberKind;
        // Built once on the first call and shared by all instances, which is why the handlers
        // receive the object as a parameter. A row holds name, id, kind, declared types, the call
        // or get handler, and the put handler, null where putting is not possible.
        static const hvn::com::DispatchTable<Calculator> table({
            {L"Subtract", 1, MemberKind::Method, {VT_I4, VT_R8},
             [](Calculator&, VARIANT* a, VARIANT* r) {
                 r->vt = VT_R8;
                 // The handler sees the arguments in declared order and already converted, so it
                 // can read the union members directly without testing vt.
                 r->dblVal = a[0].lVal - a[1].dblVal;
                 return S_OK;
             }, nullptr},
            {L"Fail", 2, MemberKind::Method, {},
             [](Calculator&, VARIANT*, VARIANT*) { return E_OUTOFMEMORY; }, nullptr},
            {L"Label", 7, MemberKind::Property, {VT_BSTR},
             [](Calculator& c, VARIANT*, VARIANT* r) {
                 r->vt = VT_BSTR;
                 // Allocates a fresh string for the result, which the caller then owns and must
                 // free.
                 r->bstrVal = hvn::com::AllocBstr(c.label);
                 return S_OK;
             },
             [](Calculator& c, const VARIANT& v) {
                 // The value arrives converted to the declared VT_BSTR, so putting the integer 3
                 // stores the text "3".
                 c.label = hvn::com::BstrToWide(v.bstrVal);
                 return S_OK;
             }},
        });
        return table;
    }
    static const IID& DispatchInterfaceId() { return IID_IDispatch; }
    std::wstring label = L"start";
    static int s_alive;
};
int Calculator::s_alive = 0;
IMPLEMENT_DYNCREATE(Calculator, CObject)

DISPID IdOf(IDispatch* d, const char16_t* name)
{
    // The HRESULT is dropped because a failed lookup shows in the id, which becomes
    // DISPID_UNKNOWN. The cast below is needed as the call takes names without const.
    DISPID id = 0;
    LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
    d->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
    return id;
}

TEST(ComAutomation, NameTableFindsMembersChecksArgumentsAndReportsFailures)
{
    // A new object starts with one reference, which the Release at the end gives up; calc must not
    // be used after that.
    auto* calc = new Calculator;
    IDispatch* d = calc;
    EXPECT_EQ(IdOf(d, u"subTRACT"), 1);
    EXPECT_EQ(IdOf(d, u"label"), 7);
    EXPECT_EQ(IdOf(d, u"Missing"), DISPID_UNKNOWN);

    // Arguments arrive last first: Subtract(10, 0.5).
    VARIANT args[2] = {R8(0.5), I4(10)};
    // The fields are the arguments, the ids of named arguments, and the two counts.
    DISPPARAMS params{args, nullptr, 2, 0};
    OwnedVariant result;
    ASSERT_EQ(d->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &params, &result.v, nullptr, nullptr), S_OK);
    EXPECT_EQ(result.v.vt, VT_R8);
    EXPECT_EQ(result.v.dblVal, 9.5);

    struct Case {
        const char* name;
        DISPID id;
        uint16_t flags;
        DISPPARAMS params;
        HRESULT hr;
    };
    // With arguments stored last first, wrong[1] is the first parameter. It is declared VT_I4 and
    // VT_UNKNOWN cannot become one, so index 1 is the one reported.
    VARIANT wrong[2] = {R8(0.5), VARIANT{}};
    wrong[1].vt = VT_UNKNOWN;
    // A property put has to label its value with this id; the row without the label is refused
    // with DISP_E_PARAMNOTFOUND.
    DISPID putName = DISPID_PROPERTYPUT;
    VARIANT value = I4(3);
    const Case cases[] = {
        {"too few", 1, DISPATCH_METHOD, {args, nullptr, 1, 0}, DISP_E_BADPARAMCOUNT},
        {"wrong type", 1, DISPATCH_METHOD, {wrong, nullptr, 2, 0}, DISP_E_TYPEMISMATCH},
        {"unknown id", 99, DISPATCH_METHOD, {nullptr, nullptr, 0, 0}, DISP_E_MEMBERNOTFOUND},
        {"put on a method", 1, DISPATCH_PROPERTYPUT, {&value, &putName, 1, 1}, DISP_E_MEMBERNOTFOUND},
        {"put without its name", 7, DISPATCH_PROPERTYPUT, {&value, nullptr, 1, 0}, DISP_E_PARAMNOTFOUND},
        {"arguments without array", 1, DISPATCH_METHOD, {nullptr, nullptr, 2, 0}, E_INVALIDARG},
        {"handler failure", 2, DISPATCH_METHOD, {nullptr, nullptr, 0, 0}, DISP_E_EXCEPTION},
    };
    // Copies the row because Invoke takes a pointer to non-const parameters.
    for (Case c : cases) {
        // A value no argument index here can have, so a match with 1 proves that the call set it.
        UINT bad = 77;
        EXCEPINFO info{};
        EXPECT_EQ(d->Invoke(c.id, IID_NULL, 0, c.flags, &c.params, nullptr, &info, &bad), c.hr) << c.name;
        if (c.hr == DISP_E_TYPEMISMATCH) {
            EXPECT_EQ(bad, 1u) << "the index in rgvarg of the refused argument";
        }
        if (c.hr == DISP_E_EXCEPTION) {
            // Invoke answers with the general DISP_E_EXCEPTION; the handler's own code travels in
            // scode.
            EXPECT_EQ(info.scode, E_OUTOFMEMORY);
        }
    }

    // Property put converts the value to the declared type; get returns it.
    DISPPARAMS put{&value, &putName, 1, 1};
    ASSERT_EQ(d->Invoke(7, IID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(calc->label, L"3");
    OwnedVariant label;
    ASSERT_EQ(d->Invoke(7, IID_NULL, 0, DISPATCH_PROPERTYGET, nullptr, &label.v, nullptr, nullptr), S_OK);
    EXPECT_EQ(hvn::com::BstrToWide(label.v.bstrVal), L"3");
    d->Release();
    EXPECT_EQ(Calculator::s_alive, 0);
}

const CLSID kCalculatorClass = {0x1A2B3C4D, 0x0001, 0x0002, {1, 2, 3, 4, 5, 6, 7, 8}};

TEST(ComAutomation, FactoriesServeCreationAndProgramIdsWhileRegistered)
{
    testsupport::TempFolder folder;
    // Redirects the registry before the factory exists, so its entries go to the temporary folder.
    // The inner block destroys the factory before the setting is changed again.
    hvn::win::SetRegistryFolder(folder.Path());
    {
        COleObjectFactory factory(kCalculatorClass, RUNTIME_CLASS(Calculator), FALSE, L"Test.Calculator");
        IDispatch* d = nullptr;
        // Constructing the factory does not make the class available; that takes RegisterAll.
        EXPECT_EQ(CoCreateInstance(kCalculatorClass, nullptr, CLSCTX_ALL, IID_IDispatch, reinterpret_cast<void**>(&d)),
                  REGDB_E_CLASSNOTREG);
        ASSERT_TRUE(COleObjectFactory::RegisterAll());
        EXPECT_TRUE(factory.IsRegistered());
        // Not single-use: every client gets its own object from this process.
        IDispatch* first = nullptr;
        IDispatch* second = nullptr;
        ASSERT_EQ(CoCreateInstance(kCalculatorClass, nullptr, CLSCTX_ALL, IID_IDispatch,
                                   reinterpret_cast<void**>(&first)),
                  S_OK);
        ASSERT_EQ(CoCreateInstance(kCalculatorClass, nullptr, CLSCTX_ALL, IID_IDispatch,
                                   reinterpret_cast<void**>(&second)),
                  S_OK);
        EXPECT_NE(first, second);
        EXPECT_EQ(Calculator::s_alive, 2);
        first->Release();
        second->Release();
        EXPECT_EQ(Calculator::s_alive, 0);

        CLSID found{};
        // A registered factory serves class ids but not program ids: those come from the registry
        // entry that UpdateRegistryAll(TRUE) writes and UpdateRegistryAll(FALSE) removes. The
        // lookup ignores case.
        EXPECT_EQ(CLSIDFromProgID(u"Test.Calculator", &found), CO_E_CLASSSTRING);
        ASSERT_TRUE(COleObjectFactory::UpdateRegistryAll(TRUE));
        ASSERT_EQ(CLSIDFromProgID(u"test.calculator", &found), S_OK);
        EXPECT_TRUE(IsEqualGUID(found, kCalculatorClass));
        ASSERT_TRUE(COleObjectFactory::UpdateRegistryAll(FALSE));
        EXPECT_EQ(CLSIDFromProgID(u"Test.Calculator", &found), CO_E_CLASSSTRING);

        COleObjectFactory::RevokeAll();
        EXPECT_FALSE(factory.IsRegistered());
        EXPECT_EQ(CoCreateInstance(kCalculatorClass, nullptr, CLSCTX_ALL, IID_IDispatch, reinterpret_cast<void**>(&d)),
                  REGDB_E_CLASSNOTREG);
    }
    hvn::win::SetRegistryFolder("");
    EXPECT_TRUE(AfxOleCanExitApp());
    AfxOleLockApp();
    AfxOleLockApp();
    AfxOleUnlockApp();
    // Two locks less one unlock leaves one, which is enough to forbid the exit.
    EXPECT_FALSE(AfxOleCanExitApp());
    AfxOleUnlockApp();
    AfxOleUnlockApp(); // one too many stays at zero
    EXPECT_EQ(AfxOleGetLockCount(), 0);
}

TEST(ComAutomation, RunningObjectTableNeedsInitialisationKeepsObjectsAliveAndFindsThemByText)
{
    IRunningObjectTable* rot = nullptr;
    EXPECT_EQ(GetRunningObjectTable(0, &rot), CO_E_NOTINITIALIZED);
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    // Initialising again in the same mode returns S_FALSE but still counts, so it needs its own
    // CoUninitialize just below. The attempt to change the mode fails and needs none.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
    CoUninitialize();
    ASSERT_EQ(GetRunningObjectTable(0, &rot), S_OK);

    auto* calc = new Calculator;
    IMoniker* name = nullptr;
    ASSERT_EQ(CreateItemMoniker(u"!", u"77Service", &name), S_OK);
    BSTR text = nullptr;
    ASSERT_EQ(name->GetDisplayName(nullptr, nullptr, &text), S_OK);
    EXPECT_EQ(hvn::com::BstrToWide(text), L"!77Service");
    SysFreeString(text);

    DWORD cookie = 0;
    // The keep-alive flag makes the table hold its own reference, so the object survives the
    // Release below with the table as its one owner.
    ASSERT_EQ(rot->Register(ROTFLAGS_REGISTRATIONKEEPSALIVE | ROTFLAGS_ALLOWANYCLIENT, calc, name, &cookie), S_OK);
    EXPECT_NE(cookie, 0u);
    calc->Release(); // the table keeps it alive
    EXPECT_EQ(Calculator::s_alive, 1);

    // A client builds its own moniker from the same text.
    IMoniker* lookup = nullptr;
    ASSERT_EQ(CreateItemMoniker(u"!", u"77Service", &lookup), S_OK);
    EXPECT_EQ(lookup->IsEqual(name), S_OK);
    IUnknown* found = nullptr;
    ASSERT_EQ(rot->GetObject(lookup, &found), S_OK);
    IDispatch* d = nullptr;
    // GetObject and QueryInterface each hand out a reference. The second is taken before the first
    // is released, and both are given back.
    ASSERT_EQ(found->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d)), S_OK);
    found->Release();
    EXPECT_EQ(IdOf(d, u"Label"), 7);
    d->Release();

    IMoniker* other = nullptr;
    ASSERT_EQ(CreateItemMoniker(u"!", u"78Service", &other), S_OK);
    EXPECT_EQ(rot->IsRunning(other), S_FALSE);
    EXPECT_EQ(rot->GetObject(other, &found), MK_E_UNAVAILABLE);
    DWORD second = 0;
    auto* twin = new Calculator;
    // A name already in use is no failure: this is a success code, the twin is registered and gets
    // its own cookie. It also outlives its Release below although the flags are 0.
    EXPECT_EQ(rot->Register(0, twin, lookup, &second), MK_S_MONIKERALREADYREGISTERED);
    twin->Release();
    DWORD refused = 5;
    // calc is still valid here through the table's reference, which lasts until its cookie is
    // revoked. The preset 5 shows that a refused call sets the cookie to 0.
    EXPECT_EQ(rot->Register(0x80, calc, lookup, &refused), E_INVALIDARG) << "unknown flags";
    EXPECT_EQ(refused, 0u);

    EXPECT_EQ(rot->Revoke(cookie), S_OK);
    EXPECT_EQ(rot->Revoke(cookie), E_INVALIDARG);
    EXPECT_EQ(Calculator::s_alive, 1) << "the twin is still registered";
    // The name keeps running as long as one registration under it remains, here the twin's.
    EXPECT_EQ(rot->IsRunning(lookup), S_OK);
    EXPECT_EQ(rot->Revoke(second), S_OK);
    EXPECT_EQ(Calculator::s_alive, 0);
    EXPECT_EQ(rot->IsRunning(lookup), S_FALSE);
    for (IMoniker* m : {name, lookup, other})
        m->Release();
    // Balances the first CoInitializeEx, after the table has been emptied and the monikers
    // released.
    CoUninitialize();
    EXPECT_FALSE(hvn::com::IsComInitialized());
}

} // namespace
