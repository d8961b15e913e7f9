#include "l10n/LanguageCode.h"

#include <QRegularExpression>

namespace {

// Two-letter language subtags that the IANA registry has deprecated, with their preferred values.
// Old systems and browsers still send them, Hebrew as "iw" above all.
struct Replacement {
    const char16_t* deprecated;
    const char16_t* preferred;
};

constexpr Replacement kReplacements[] = {
    { u"in", u"id" },
    { u"iw", u"he" },
    { u"ji", u"yi" },
    { u"jw", u"jv" },
    { u"mo", u"ro" },
    // Linux names Norwegian by its written standards only: QLocale turns even "no" into "nb".
    { u"nb", u"no" },
    { u"nn", u"no" },
};

} // namespace

QString LanguageCode::of(const QString& locale)
{
    static const QRegularExpression separators(QStringLiteral("[-_.@]"));
    const QString language = locale.trimmed().section(separators, 0, 0).toLower();
    for (const Replacement& replacement : kReplacements) {
        if (language == replacement.deprecated)
            return QString::fromUtf16(replacement.preferred);
    }
    return language;
}
