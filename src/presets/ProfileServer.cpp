/*
 * Turns the "profileServerAddress" setting into a base URL, or nothing when the setting is empty
 * or fails the checks. `baseUrlFrom` does the checking, with `isLoopbackHost` deciding where plain
 * http is allowed. `urlForPath` builds request URLs from the checked base, and the two message
 * functions give the text shown when no usable base exists.
 */
#include "presets/ProfileServer.h"

#include "platform/UserDefaults.h"

#include <QHostAddress>

namespace quillon {

bool ProfileServer::isLoopbackHost(const QString &host)
{
    // Case-insensitive, so "LOCALHOST" counts too.
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

std::optional<QUrl> ProfileServer::baseUrl()
{
    return baseUrlFrom(UserDefaults::standard().stringValue(QString::fromLatin1(defaults::kProfileServerAddress)));
}

std::optional<QUrl> ProfileServer::baseUrlFrom(const QString &address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != u"https" && !(scheme == u"http" && isLoopbackHost(url.host())))
        return std::nullopt;
    QString path = url.path();
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path);
    return url;
}

QUrl ProfileServer::urlForPath(const QUrl &base, const QString &path)
{
    QUrl url = base;
    // Plain concatenation: base path "/p" and "/quillon/share/regex" give
    // "/p/quillon/share/regex"; the path must begin with "/".
    url.setPath(base.path() + path);
    return url;
}

QString ProfileServer::notSetMessage()
{
    return QStringLiteral("No profile server is set");
}

QString ProfileServer::notSetDetails(const QString &kindWord)
{
    // The three values fill %1, %2 and %3 in order: the kind word, the setting's key and the
    // settings file's path.
    return QStringLiteral("%1 profiles can be shared and updated once the setting \"%2\" holds the https address "
                          "of a profile server (for example https://profiles.example.org). Set it in %3.")
        .arg(kindWord, QString::fromLatin1(defaults::kProfileServerAddress), UserDefaults::defaultStorePath());
}

} // namespace quillon
