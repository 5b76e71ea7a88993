#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace quillon {

// The server that profiles are shared to and profile sets come from. Its
// base address is the user default "profileServerAddress"; there is no
// built-in host.
class ProfileServer
{
public:
    ProfileServer() = delete;

    // The base address from the setting, when it is usable.
    static std::optional<QUrl> baseUrl();
    // An "https://host[:port][/path]" address, or "http://" to a loopback
    // host; no user name, query or fragment. The path loses a trailing slash.
    static std::optional<QUrl> baseUrlFrom(const QString &address);
    // "localhost" or a loopback address.
    static bool isLoopbackHost(const QString &host);
    // The base address with `path` ("/quillon/share/regex") appended.
    static QUrl urlForPath(const QUrl &base, const QString &path);

    // What the user is told when the setting is empty or unusable; the
    // details name the setting, the settings file and the profile kind.
    static QString notSetMessage();
    static QString notSetDetails(const QString &kindWord);
};

} // namespace quillon
