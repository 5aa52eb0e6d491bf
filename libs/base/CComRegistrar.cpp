#include "base/settings/CComRegistrar.h"

#include "base/settings/MRegKey.h"
#include "platform/win/modules/Module.h"

namespace {

bool IsBraced(CComRegistrar::REGPARAM p)
{
    return p == CComRegistrar::RP_CLSID || p == CComRegistrar::RP_IID || p == CComRegistrar::RP_LIBID;
}

const wchar_t* const kProxyStub = L"{00020420-0000-0000-C000-000000000046}";

// Collects whether every write succeeded.
class Writer {
public:
    void Value(MRegKey& key, const wchar_t* name, const std::wstring& value, bool deleteWhenEmpty)
    {
        const int ok = deleteWhenEmpty ? key.UpdRegStrE(name, value.c_str()) : key.UpdRegStr(name, value.c_str());
        m_ok = m_ok && ok;
    }
    bool Ok() const { return m_ok; }

private:
    bool m_ok = true;
};

} // namespace

CComRegistrar::CComRegistrar(const ParamInit* table)
{
    InitParams(table);
}

std::wstring CComRegistrar::Braced(const std::wstring& text)
{
    if (text.empty())
        return text;
    std::wstring out = text;
    if (out.front() != L'{')
        out.insert(out.begin(), L'{');
    if (out.back() != L'}')
        out.push_back(L'}');
    return out;
}

void CComRegistrar::InitParams(const ParamInit* table)
{
    for (const ParamInit* row = table; row && row->param != RP_END; ++row)
        if (row->param >= 0 && row->param < RP_END)
            Set(row->param, row->text ? row->text : L"");
}

void CComRegistrar::Set(REGPARAM param, const std::wstring& text)
{
    if (param < 0 || param >= RP_END)
        return;
    if (m_params.size() <= static_cast<size_t>(param))
        m_params.resize(static_cast<size_t>(param) + 1);
    m_params[static_cast<size_t>(param)] = IsBraced(param) ? Braced(text) : text;
}

std::wstring CComRegistrar::Get(REGPARAM param) const
{
    return param >= 0 && static_cast<size_t>(param) < m_params.size() ? m_params[static_cast<size_t>(param)]
                                                                        : std::wstring();
}

std::wstring CComRegistrar::_ServerPath() const
{
    std::wstring path = Get(RP_SERVERPATH);
    if (path.empty()) {
        wchar_t buffer[MAX_PATH + 1] = {};
        const DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
        path.assign(buffer, n);
    }
    return path;
}

int CComRegistrar::Register(const ParamInit* table)
{
    InitParams(table);
    MRegKey root(HKEY_CLASSES_ROOT, 0);
    Writer w;
    const std::wstring clsid = Get(RP_CLSID), progId = Get(RP_PROGID), description = Get(RP_DESCRIPTION);
    const std::wstring kind = Get(RP_SERVERKIND), iid = Get(RP_IID), libId = Get(RP_LIBID);
    const std::wstring version = Get(RP_TYPELIBVERSION);
    const std::wstring server = _ServerPath();

    if (!clsid.empty()) {
        MRegKey classKey((L"CLSID\\" + clsid).c_str(), root);
        w.Value(classKey, nullptr, description, true);
        if (!progId.empty()) {
            MRegKey sub(L"ProgID", classKey);
            w.Value(sub, nullptr, progId, false);
        } else {
            classKey.DeleteSubKey(L"ProgID");
        }
        if (kind == L"LS" || kind == L"LSO") {
            MRegKey local(L"LocalServer32", classKey);
            w.Value(local, nullptr, server, false);
            if (kind == L"LSO") {
                MRegKey handler(L"InprocHandler32", classKey);
                w.Value(handler, nullptr, L"ole32.dll", false);
            }
        } else if (kind == L"INP") {
            MRegKey inproc(L"InprocServer32", classKey);
            w.Value(inproc, nullptr, server, false);
        }
    }
    if (!progId.empty()) {
        MRegKey progKey(progId.c_str(), root);
        w.Value(progKey, nullptr, description, true);
        if (!clsid.empty()) {
            MRegKey sub(L"CLSID", progKey);
            w.Value(sub, nullptr, clsid, false);
        } else {
            progKey.DeleteSubKey(L"CLSID");
        }
    }
    const bool hasLibrary = !libId.empty() && !version.empty();
    if (!iid.empty()) {
        MRegKey itf((L"Interface\\" + iid).c_str(), root);
        w.Value(itf, nullptr, Get(RP_INTERFACENAME), true);
        for (const wchar_t* proxy : {L"ProxyStubClsid", L"ProxyStubClsid32"}) {
            MRegKey sub(proxy, itf);
            w.Value(sub, nullptr, kProxyStub, false);
        }
        if (hasLibrary) {
            MRegKey lib(L"TypeLib", itf);
            w.Value(lib, nullptr, libId, false);
            w.Value(lib, L"Version", version, false);
        } else {
            itf.DeleteSubKey(L"TypeLib");
        }
    }
    if (hasLibrary) {
        MRegKey lib((L"TypeLib\\" + libId + L"\\" + version).c_str(), root);
        const std::wstring libDescription = Get(RP_TYPELIBDESC).empty() ? description : Get(RP_TYPELIBDESC);
        w.Value(lib, nullptr, libDescription, true);
        MRegKey flags(L"FLAGS", lib);
        w.Value(flags, nullptr, L"0", false);
        MRegKey win32(L"0\\win32", lib);
        w.Value(win32, nullptr, server, false);
    }
    return w.Ok() ? 1 : 0;
}

int CComRegistrar::UnRegister(const ParamInit* table)
{
    InitParams(table);
    MRegKey root(HKEY_CLASSES_ROOT, 0);
    const std::wstring clsid = Get(RP_CLSID), progId = Get(RP_PROGID), iid = Get(RP_IID), libId = Get(RP_LIBID);
    const std::wstring version = Get(RP_TYPELIBVERSION);
    if (!progId.empty())
        root.DeleteSubKey(progId.c_str());
    if (!clsid.empty()) {
        root.DeleteSubKey((L"CLSID\\" + clsid).c_str());
        root.DeleteSubKey((L"AppID\\" + clsid).c_str());
    }
    const std::wstring server = _ServerPath();
    const size_t slash = server.find_last_of(L"\\/");
    const std::wstring fileName = slash == std::wstring::npos ? server : server.substr(slash + 1);
    if (!fileName.empty())
        root.DeleteSubKey((L"AppID\\" + fileName).c_str());
    if (!iid.empty())
        root.DeleteSubKey((L"Interface\\" + iid).c_str());
    if (!libId.empty() && !version.empty())
        root.DeleteSubKey((L"TypeLib\\" + libId + L"\\" + version).c_str());
    return 1;
}

int CComRegistrar::RegisterImplementedCategory(const std::wstring& categoryId)
{
    const std::wstring category = Braced(categoryId);
    if (category.empty())
        return 1;
    const std::wstring path = L"CLSID\\" + Get(RP_CLSID) + L"\\Implemented Categories\\" + category;
    MRegKey root(HKEY_CLASSES_ROOT, 0);
    MRegKey key(path.c_str(), root);
    key.Create();
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return 0;
    RegCloseKey(opened);
    return 1;
}

int CComRegistrar::RegisterSafeForScripting()
{
    for (const wchar_t* category : {L"7DD95801-9882-11CF-9FA9-00AA006C42C4", L"7DD95802-9882-11CF-9FA9-00AA006C42C4"})
        if (!RegisterImplementedCategory(category))
            return 0;
    return 1;
}
