#include "ui/mainframe/MainFrameHooks.h"

namespace MainFrameHooks {
namespace {

class DefaultHost : public IFrameHost {
public:
    CorvanApiProvider* GetApiProvider() override { return nullptr; }
    std::unique_ptr<IHotKeys> InstallHotKeys(CMainFrame*) override { return nullptr; }
    int32_t GetModule() const override { return 0; }
    void SwitchModule(int32_t, int32_t) override {}
    ProductFacts GetProduct() const override { return ProductFacts{}; }
};

DefaultHost g_default;
IFrameHost* g_host = nullptr;

} // namespace

void InstallFrameHost(IFrameHost* host)
{
    g_host = host;
}

IFrameHost& FrameHost()
{
    return g_host ? *g_host : g_default;
}

} // namespace MainFrameHooks
