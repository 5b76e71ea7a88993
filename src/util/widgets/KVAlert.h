#pragma once

#include <QString>

#include <optional>

namespace quillon {

// Application-modal alerts with one "OK" button, and a text-input alert.
// Main thread only.
class KVAlert
{
public:
    enum Style { Warning = 0, Informational = 1 };

    KVAlert() = delete;

    static void showMsg(const QString &message, const QString &details, Style style);
    static void showMsg(const QString &message, Style style);
    static void showError(const QString &message);
    static void showError(const QString &message, const QString &details);
    static void showInfo(const QString &message);
    static void showInfo(const QString &message, const QString &details);

    // The text entered (possibly empty) after "OK", nothing after "Cancel".
    // The field starts with the default value and has the keyboard focus.
    static std::optional<QString> inputAlertWithPrompt(const QString &prompt, const QString &details,
                                                       const QString &defaultValue);
};

} // namespace quillon
