#include "Core/DictationKeyCodes.h"

#include <algorithm>
#include <iterator>

namespace {
// The digit keys of the main row, 1 to 9, by virtual key code.
constexpr quint16 digitKeys[] = {18, 19, 20, 21, 23, 22, 26, 28, 25};
} // namespace

std::optional<int> DictationKeyCodes::digit(quint16 keyCode)
{
    const auto found = std::find(std::cbegin(digitKeys), std::cend(digitKeys), keyCode);
    return found == std::cend(digitKeys) ? std::nullopt
                                         : std::optional(int(found - std::cbegin(digitKeys)) + 1);
}

bool DictationKeyCodes::isDictationKey(quint16 keyCode)
{
    return keyCode == escape || digit(keyCode).has_value();
}

std::set<quint16> DictationKeyCodes::reservedKeys(bool recording)
{
    if (!recording) {
        return {};
    }
    std::set<quint16> keys(std::cbegin(digitKeys), std::cend(digitKeys));
    keys.insert(escape);
    return keys;
}
