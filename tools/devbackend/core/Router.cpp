/*
 * Stores each route with its pattern split into segments. For a path's segments, match picks the
 * fitting route with the most literal segments. Braced segments capture path parameters, and a
 * path that fits only routes of other methods is flagged so the caller can tell it apart from no
 * match at all.
 */
#include "core/Router.h"

void Router::add(const QByteArray& method, const QString& pattern, AuthKind auth, Handler handler)
{
    // SkipEmptyParts drops leading, trailing and doubled slashes, so "/a//b/" has two segments.
    m_routes.append(Route { method, pattern.split(u'/', Qt::SkipEmptyParts), auth, std::move(handler) });
}

bool Router::fits(const Route& route, const QStringList& segments, QHash<QString, QString>* parameters)
{
    if (route.pattern.size() != segments.size())
        return false;
    QHash<QString, QString> found;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const QString& part = route.pattern[i];
        if (part.startsWith(u'{') && part.endsWith(u'}')) {
            if (segments[i].isEmpty())
                return false;
            // "{deviceId}" stores the segment under "deviceId". If a name appears twice, the later
            // segment replaces the earlier one.
            found.insert(part.mid(1, part.size() - 2), segments[i]);
        } else if (part != segments[i]) {
            return false;
        }
    }
    if (parameters)
        *parameters = found;
    return true;
}

int Router::literalCount(const Route& route)
{
    int count = 0;
    for (const QString& part : route.pattern)
        count += part.startsWith(u'{') ? 0 : 1;
    return count;
}

Router::Match Router::match(const QByteArray& method, const QStringList& segments) const
{
    Match best;
    int bestLiterals = -1;
    for (const Route& route : m_routes) {
        QHash<QString, QString> parameters;
        if (!fits(route, segments, &parameters))
            continue;
        if (route.method != method) {
            best.otherMethod = true;
            continue;
        }
        const int literals = literalCount(route);
        // The comparison is strictly greater, so among routes with equal literal counts the one
        // added first wins.
        if (literals > bestLiterals) {
            bestLiterals = literals;
            best.route = &route;
            best.parameters = parameters;
        }
    }
    return best;
}
