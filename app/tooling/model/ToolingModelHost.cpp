/*
 * Keeps one host pointer, which it never deletes, and answers with a shared idle host while none
 * is installed.
 */
#include "tooling/model/ToolingModelHost.h"

namespace {

IToolingModelHost* g_toolingModelHost = nullptr;

} // namespace

void InstallToolingModelHost(IToolingModelHost* host)
{
    g_toolingModelHost = host;
}

IToolingModelHost& GetToolingModelHost()
{
    static IToolingModelHost idle;
    return g_toolingModelHost ? *g_toolingModelHost : idle;
}
