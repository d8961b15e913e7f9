/*
 * Keeps the catalogue the screens show and publishes it to QML. Every language change goes through
 * show, which loads the catalogue from the delegate, refills the shared LocalizedTexts map, sets
 * the application's layout direction and emits localizationsChanged. Asking again for the current
 * language does nothing. AppLocalizations::of prefers the registered scope and otherwise loads a
 * catalogue from the system's languages.
 */
#include "l10n/LocalizationScope.h"

#include "core/ServiceRegistry.h"
#include "l10n/FormatString.h"
#include "l10n/LanguageCode.h"
#include "l10n/LocalizedTexts.h"
#include "logging/Logger.h"

#include <QGuiApplication>
#include <QLocale>
#include <QQmlEngine>

LocalizationScope* LocalizationScope::create(QQmlEngine*, QJSEngine*)
{
    // CppOwnership keeps the QML engine from deleting the registry's instance when the engine is
    // done with it.
    auto* scope = &ServiceRegistry::instance().get<LocalizationScope>();
    QQmlEngine::setObjectOwnership(scope, QQmlEngine::CppOwnership);
    return scope;
}

LocalizationScope::LocalizationScope(const QStringList& preferredLocales, QObject* parent)
    : QObject(parent)
    , m_texts(new LocalizedTexts(this))
{
    // The ownership is set explicitly because an object returned from an invokable method would
    // otherwise pass to the JavaScript engine.
    QQmlEngine::setObjectOwnership(m_texts, QQmlEngine::CppOwnership);
    show(m_delegate.resolveLanguage(preferredLocales));
}

Qt::LayoutDirection LocalizationScope::layoutDirection() const
{
    // The direction follows the language alone; for example, "he" gives right-to-left.
    return QLocale(languageCode()).textDirection();
}

void LocalizationScope::choosePreferredLanguages(const QStringList& preferredLocales)
{
    show(m_delegate.resolveLanguage(preferredLocales));
}

bool LocalizationScope::setLanguage(const QString& locale)
{
    // Checked first because load throws for an unsupported language; in that case the current
    // catalogue stays.
    if (!m_delegate.isSupported(locale)) {
        Logger::warning(LogType::flow,
            QStringLiteral("Language not changed: no texts for the locale \"") + locale + QStringLiteral("\""));
        return false;
    }
    show(LanguageCode::of(locale));
    return true;
}

void LocalizationScope::show(const QString& languageCode)
{
    // Catalogues are immutable: the scope keeps its instance until the language really changes.
    if (m_localizations && m_localizations->languageCode() == languageCode)
        return;
    m_localizations = m_delegate.load(languageCode);
    m_texts->show(*m_localizations);
    // Qt's own controls and text layout mirror with the application's direction.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setLayoutDirection(layoutDirection());
    Q_EMIT localizationsChanged();
}

LocalizedTexts* LocalizationScope::of(QObject*) const
{
    return m_texts;
}

QString LocalizationScope::text(const QString& key) const
{
    // Reads the current catalogue, which the constructor's call to show has already set.
    return m_localizations->text(key);
}

QString LocalizationScope::formatStringWithOneArgument(const QString& text, const QVariant& value) const
{
    // A QML value of any type is turned into its string form first, so numbers and strings both
    // fill "%@".
    return ::formatStringWithOneArgument(text, value.toString());
}

QString LocalizationScope::formatStringWithOneNumberArgument(const QString& text, qint64 n) const
{
    return ::formatStringWithOneNumberArgument(text, n);
}

std::shared_ptr<const AppLocalizations> AppLocalizations::of(const QObject*)
{
    if (auto scope = ServiceRegistry::instance().getIfRegistered<LocalizationScope>())
        return scope->localizations();
    // Entry points that run without the start-up registrations (the background push handler)
    // still follow the user's languages.
    const AppLocalizationsDelegate delegate;
    return delegate.load(delegate.resolveLanguage(QLocale::system().uiLanguages()));
}
