/*
 * Finds the type by which an operator creator picks its instance: the held value's type, or for a
 * sequence of values its first element's.
 */
#include "kernel/repair/MOperatorCreator.h"

namespace {

template <class Sequence>
const std::type_info& FirstElementType(const IParam& param, const std::type_info& sequenceType)
{
    // The local copy keeps the sequence alive while items refers into it; the returned type_info
    // lives until the program ends.
    const boost::any value = param.GetValue();
    const Sequence& items = boost::any_cast<const Sequence&>(value);
    return items.empty() ? sequenceType : items.front().type();
}

} // namespace

const std::type_info& ResolveInputType(const IDynamicParams& params, const std::wstring& name)
{
    const IParam* param = params.Find(name);
    if (!param)
        return typeid(void);
    const std::type_info& held = param->GetType();
    if (held == typeid(std::vector<boost::any>))
        return FirstElementType<std::vector<boost::any>>(*param, held);
    if (held == typeid(std::list<boost::any>))
        return FirstElementType<std::list<boost::any>>(*param, held);
    return held;
}
