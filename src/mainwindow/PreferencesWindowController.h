#pragma once

#include "mainwindow/DateFormatItem.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QDialog;
class QLineEdit;
class QMenu;
class QWidget;

namespace Ui {
class Preferences;
}

namespace quillon {

// The preferences window ("Preferences"): every control edits the user
// default of its own name and stores each change as it is made. The add
// button beside the date pattern offers a menu of date fields, grouped by
// kind, that appends the chosen field to the pattern.
class PreferencesWindowController : public QObject
{
    Q_OBJECT

public:
    struct DateFormatGroup {
        QString title;
        QList<DateFormatItem> items;
    };
    using Clock = std::function<QDateTime()>;

    // The window is centred on `parentWindow` and loaded on first use.
    explicit PreferencesWindowController(QWidget *parentWindow = nullptr, QObject *parent = nullptr);
    ~PreferencesWindowController() override;

    QDialog *window();
    QLineEdit *dateFormatMetaDataTextField();

    // Shows the stored values and runs the window application-modal;
    // returns once it has closed.
    void runModal();

    void windowDidLoad();
    // Every way of closing ends here; the modal run then returns.
    void windowWillClose();
    void dateFormatMetaDataAddBtnClicked();
    void didSelectDateFormatMenuItem(QAction *item);

    // The offered fields in menu order.
    static const QList<DateFormatGroup> &dateFormatGroups();
    // A new menu (owned by the caller) of the groups, each field titled with
    // its sample for the moment given, formatted in the user's locale and
    // time zone.
    QMenu *dateFormatMenu(const QDateTime &now, QWidget *parent = nullptr);
    // The menu the add button popped up last, while it exists.
    QMenu *shownDateFormatMenu() const;
    // Where "now" comes from (tests).
    void setClock(Clock clock) { clock_ = std::move(clock); }

    // Each control shows the current value of its default.
    void showStoredValues();

private:
    void loadWindow();

    QPointer<QWidget> parentWindow_;
    QPointer<QDialog> window_;
    std::unique_ptr<Ui::Preferences> ui_;
    QPointer<QMenu> shownDateFormatMenu_;
    Clock clock_;
};

} // namespace quillon
