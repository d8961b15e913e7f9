#pragma once

#include "messaging/model/UnreadablePayloadException.h"

#include <QString>

#include <array>
#include <cstddef>
#include <optional>

// The wire names of an enumeration, in the order of its values. Each enumeration that travels as a
// name specialises WireNames with `static constexpr std::array names` and `static constexpr const
// char* label` (the enumeration's name, for error texts).
template <typename E>
struct WireNames;

template <typename E>
QString wireName(E value)
{
    return QString::fromLatin1(WireNames<E>::names[static_cast<std::size_t>(value)]);
}

// The value whose name equals the text; peers write names in varying case, so most readers compare
// without regard to case.
template <typename E>
std::optional<E> fromWireName(const QString& name, Qt::CaseSensitivity sensitivity = Qt::CaseInsensitive)
{
    const auto& names = WireNames<E>::names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (name.compare(QLatin1String(names[i]), sensitivity) == 0)
            return static_cast<E>(i);
    }
    return std::nullopt;
}

// As fromWireName, but a name that matches nothing makes the payload unreadable.
template <typename E>
E requireWireName(const QString& name, Qt::CaseSensitivity sensitivity = Qt::CaseInsensitive)
{
    if (const auto value = fromWireName<E>(name, sensitivity))
        return *value;
    throw UnreadablePayloadException(QStringLiteral("unknown %1 \"%2\"").arg(QLatin1String(WireNames<E>::label), name));
}
