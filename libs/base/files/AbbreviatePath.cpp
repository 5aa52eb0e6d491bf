#include "base/files/AbbreviatePath.h"

namespace {

constexpr const wchar_t* kSeparators = L"/\\";
constexpr const wchar_t* kEllipsis = L"...";
constexpr size_t kEllipsisLength = 3;

} // namespace

std::wstring AbbreviatePath(const std::wstring& path, size_t maximum)
{
    if (path.size() <= maximum)
        return path;
    const size_t last = path.find_last_of(kSeparators);
    const size_t start = path.find_first_not_of(kSeparators);
    const size_t firstEnd = start == std::wstring::npos ? std::wstring::npos : path.find_first_of(kSeparators, start);
    if (last != std::wstring::npos && firstEnd != std::wstring::npos && firstEnd < last) {
        const std::wstring head = path.substr(0, firstEnd + 1) + kEllipsis;
        // The fewest dropped folders first: the tails from the second folder on.
        for (size_t k = path.find_first_of(kSeparators, firstEnd + 1); k != std::wstring::npos && k <= last;
             k = path.find_first_of(kSeparators, k + 1)) {
            if (head.size() + (path.size() - k) <= maximum)
                return head + path.substr(k);
        }
    }
    if (last != std::wstring::npos && kEllipsisLength + (path.size() - last) <= maximum)
        return kEllipsis + path.substr(last);
    if (maximum <= kEllipsisLength)
        return path.substr(path.size() - maximum);
    return kEllipsis + path.substr(path.size() - (maximum - kEllipsisLength));
}
