/*
 * Reads the help links and the support address from the current build variant once, trimmed, and
 * builds the version text. Each open method refuses an empty setting. Otherwise it passes the
 * address to the desktop through a helper that logs any address not taken.
 */
#include "features/settings/SettingsViewModel.h"

#include "core/BuildVariant.h"
#include "logging/Logger.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

namespace {

bool open(const QUrl& url)
{
    // An invalid URL is never handed to the desktop. It is logged like a refused one.
    const bool opened = url.isValid() && QDesktopServices::openUrl(url);
    if (!opened)
        Logger::error(LogType::flow, QStringLiteral("Unable to open link: ") + url.toString());
    return opened;
}

} // namespace

SettingsViewModel::SettingsViewModel(QObject* parent)
    : QObject(parent)
{
    const BuildVariant& variant = BuildVariant::current();
    m_howToUrl = variant.howToUrl.trimmed();
    m_supportEmail = variant.supportEmail.trimmed();
    m_socialUrl = variant.socialUrl.trimmed();
    QString version = QCoreApplication::applicationVersion();
    // An empty application version falls back to the compiled-in WIMSY_VERSION.
    if (version.isEmpty())
        version = QStringLiteral(WIMSY_VERSION);
    const QString build = QStringLiteral(WIMSY_BUILD_NUMBER);
    // The build number is appended only when both parts are present. "1.0.0" with "42" gives
    // "1.0.0 (42)"; with an empty build it gives "1.0.0".
    m_version = build.isEmpty() || version.isEmpty() ? version : version + QStringLiteral(" (") + build + u')';
}

bool SettingsViewModel::openHowTo() const
{
    return hasHowTo() && open(QUrl(m_howToUrl));
}

bool SettingsViewModel::openContact() const
{
    if (!hasContact())
        return false;
    QUrl mail;
    // The address becomes the path of a mailto URL, with no subject or body.
    mail.setScheme(QStringLiteral("mailto"));
    mail.setPath(m_supportEmail);
    return open(mail);
}

bool SettingsViewModel::openSocial() const
{
    return hasSocial() && open(QUrl(m_socialUrl));
}
