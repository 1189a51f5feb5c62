#include "Core/DictationKeyCodes.h"

#include <QHash>

std::optional<int> DictationKeyCodes::digit(quint16 keyCode)
{
    static const QHash<quint16, int> digits{{18, 1}, {19, 2}, {20, 3}, {21, 4}, {23, 5},
                                            {22, 6}, {26, 7}, {28, 8}, {25, 9}};
    const auto found = digits.constFind(keyCode);
    return found == digits.cend() ? std::nullopt : std::optional(*found);
}

bool DictationKeyCodes::isDictationKey(quint16 keyCode)
{
    return keyCode == escape || digit(keyCode).has_value();
}
