#pragma once
// The automation interface of the Kyvern printer maker's job manager, a local COM server.
// Its methods are reached by their place in the table after IDispatch's, so the unused
// places are kept as placeholders; `long` and `float` are 32 bits on both sides.
#include "platform/com/Automation.h"

namespace Kyvern {

extern const CLSID CLSID_KyvernJobManager;
extern const IID IID_IKyvernJobManager;

// The title of the job manager's own top-level window; requests wait while it is shown.
inline constexpr const wchar_t* kJobManagerWindowTitle = L"Job Manager";

struct IKyvernJobManager : IDispatch {
    virtual HRESULT EndExchange() = 0;
    virtual HRESULT Unused1() = 0;
    virtual HRESULT Unused2() = 0;
    virtual HRESULT Unused3() = 0;
    virtual HRESULT Unused4() = 0;
    virtual HRESULT Unused5() = 0;
    // Non-zero written: the tray file exists.
    virtual HRESULT WriteTrayFile(BSTR path, LONG* written) = 0;
    virtual HRESULT Unused7() = 0;
    // Flags 0: the tray can be built; bits 1, 2, 4, 8 and 16 name its problems.
    virtual HRESULT CheckTray(LONG a, LONG b, float c, LONG buildStyle, BSTR material, LONG* flags) = 0;
    virtual HRESULT Unused9() = 0;
    virtual HRESULT Unused10() = 0;
    virtual HRESULT Unused11() = 0;
    virtual HRESULT GetWriteError(LONG* error) = 0;
    virtual HRESULT Unused13() = 0;
    virtual HRESULT Unused14() = 0;
    virtual HRESULT Unused15() = 0;
    virtual HRESULT Unused16() = 0;
    virtual HRESULT Unused17() = 0;
    // The text is meaningful only when has is non-zero.
    virtual HRESULT GetServerText(BSTR* text, LONG* has) = 0;
    virtual HRESULT IsReady(LONG* ready) = 0;
    virtual HRESULT Unused20() = 0;
    virtual HRESULT Unused21() = 0;
    virtual HRESULT Unused22() = 0;
    virtual HRESULT Unused23() = 0;
    virtual HRESULT Unused24() = 0;
    // 0 result: the job file was saved.
    virtual HRESULT SaveJobFile(BSTR path, LONG* result) = 0;
    // 1 result: the printer type was taken.
    virtual HRESULT SetPrinterType(BSTR unused, BSTR printerType, LONG* result) = 0;
    // "UNKNOWN" in any case: none is set.
    virtual HRESULT GetPrinterType(BSTR* printerType) = 0;
    // Millimetres.
    virtual HRESULT GetLength(float* length) = 0;

protected:
    ~IKyvernJobManager() = default;
};

} // namespace Kyvern
