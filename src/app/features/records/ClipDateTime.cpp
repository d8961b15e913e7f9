#include "features/records/ClipDateTime.h"

#include <QDateTime>

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>

#include <memory>

namespace {

QString toQString(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// The date or time in the locale's own pattern for the skeleton; the generator is made once per
// clip for both (it loads the locale's data), not once per text.
QString formatWithSkeleton(
    UDate when, const icu::Locale& locale, icu::DateTimePatternGenerator& generator, const char* skeleton)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString pattern = generator.getBestPattern(icu::UnicodeString(skeleton), status);
    if (U_FAILURE(status))
        return {};
    icu::SimpleDateFormat format(pattern, locale, status);
    if (U_FAILURE(status))
        return {};
    icu::UnicodeString written;
    format.format(when, written);
    return toQString(written);
}

} // namespace

ClipDateTime ClipDateTime::of(const std::optional<QString>& createdAt, const QString& languageCode)
{
    if (!createdAt)
        return {};
    // "t" reads the backend's "+0000" offset.
    const QDateTime parsed = QDateTime::fromString(*createdAt, QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzt"));
    if (!parsed.isValid())
        return {};
    const icu::Locale locale(languageCode.toLatin1().constData());
    const auto when = static_cast<UDate>(parsed.toMSecsSinceEpoch());
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status))
        return {};
    return { formatWithSkeleton(when, locale, *generator, "yMMMEd"),
        formatWithSkeleton(when, locale, *generator, "jms") };
}
