/*
 * Shows application-modal alerts over the app window. Each call runs exec, so it blocks until the
 * alert is dismissed. The three-argument showMsg does the work; the other overloads forward to it
 * with empty details and a fixed style. inputAlertWithPrompt builds its own dialog from a bold
 * prompt, optional details, a line edit and OK/Cancel, and reads the field only after an accept.
 */
#include "util/widgets/KVAlert.h"

#include "util/widgets/KVWindowUtil.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillon {

void KVAlert::showMsg(const QString &message, const QString &details, Style style)
{
    QMessageBox box(KVWindowUtil::appWindow());
    box.setObjectName(QStringLiteral("KVAlert"));
    box.setWindowModality(Qt::ApplicationModal);
    // Any style other than Warning gets the Information icon.
    box.setIcon(style == Warning ? QMessageBox::Warning : QMessageBox::Information);
    box.setText(message);
    box.setInformativeText(details);
    QPushButton *ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    // The one button is both the Enter default and the Esc button, so every way of dismissing the
    // alert ends the same.
    box.setEscapeButton(ok);
    box.exec();
}

void KVAlert::showMsg(const QString &message, Style style)
{
    showMsg(message, QString(), style);
}

void KVAlert::showError(const QString &message)
{
    showMsg(message, Warning);
}

void KVAlert::showError(const QString &message, const QString &details)
{
    showMsg(message, details, Warning);
}

void KVAlert::showInfo(const QString &message)
{
    showMsg(message, Informational);
}

void KVAlert::showInfo(const QString &message, const QString &details)
{
    showMsg(message, details, Informational);
}

std::optional<QString> KVAlert::inputAlertWithPrompt(const QString &prompt, const QString &details,
                                                     const QString &defaultValue)
{
    QDialog dialog(KVWindowUtil::appWindow());
    dialog.setObjectName(QStringLiteral("KVInputAlert"));
    dialog.setWindowModality(Qt::ApplicationModal);

    // The widgets are parented to the stack dialog and are destroyed with it when the function
    // returns.
    auto *layout = new QVBoxLayout(&dialog);
    auto *message = new QLabel(prompt, &dialog);
    message->setObjectName(QStringLiteral("message"));
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    message->setWordWrap(true);
    layout->addWidget(message);

    auto *informative = new QLabel(details, &dialog);
    informative->setObjectName(QStringLiteral("details"));
    informative->setWordWrap(true);
    // The details label is hidden when empty, so no blank gap stands between prompt and field.
    informative->setVisible(!details.isEmpty());
    layout->addWidget(informative);

    auto *field = new QLineEdit(defaultValue, &dialog);
    field->setObjectName(QStringLiteral("field"));
    field->setFixedSize(200, 24);
    layout->addWidget(field);

    auto *buttons = new QDialogButtonBox(&dialog);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    // Making OK the default lets Enter in the field accept.
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    // Cancel, Esc or closing the window all reject, which gives nullopt.
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);

    field->setFocus();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The dialog, and so the field, is still alive here; the text is copied out before both go.
    return field->text();
}

} // namespace quillon
