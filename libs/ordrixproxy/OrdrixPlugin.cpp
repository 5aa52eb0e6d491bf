/*
 * Holds the one shared plugin object, built on first use, and finds commands by exact match in its
 * list.
 */
#include "ordrixproxy/OrdrixPlugin.h"

#include <algorithm>

namespace ORDRIX {

IOrdrixPlugin::~IOrdrixPlugin() = default;

COrdrixPlugin& COrdrixPlugin::GetInstance()
{
    static COrdrixPlugin instance;
    return instance;
}

bool COrdrixPlugin::IsCommandAvailable(const std::wstring& command) const
{
    return std::find(m_commands.begin(), m_commands.end(), command) != m_commands.end();
}

} // namespace ORDRIX
