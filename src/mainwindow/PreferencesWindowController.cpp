/*
 * Controller for the preferences dialog. The dialog is created on first use through window(),
 * which calls loadWindow, which calls windowDidLoad, which calls showStoredValues. Every control
 * writes its user default as the user edits it. Signals are chosen so that filling the controls
 * from stored values never writes back. A date-format menu, rebuilt on each button click, appends
 * the picked pattern to the format field. runModal refreshes the controls and runs the dialog
 * application-modal.
 */
#include "mainwindow/PreferencesWindowController.h"

#include "ui_Preferences.h"

#include "mainwindow/ReplacementCharacterFormatter.h"
#include "platform/DateFormat.h"
#include "platform/UserDefaults.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace quillon {

namespace {

// The check boxes carry the names of their boolean defaults.
constexpr const char *kCheckBoxDefaults[] = {
    defaults::kSearchMediaKnownTypesOnly,
    defaults::kRemoveRenamedFiles,
    defaults::kRemoveReversedFiles,
    defaults::kDoNotShowLogReport,
};

QString key(const char *name)
{
    // Turns a Latin-1 key name into a QString.
    return QString::fromLatin1(name);
}

} // namespace

PreferencesWindowController::PreferencesWindowController(QWidget *parentWindow, QObject *parent)
    : QObject(parent), parentWindow_(parentWindow), clock_([] { return QDateTime::currentDateTime(); })
{
}

PreferencesWindowController::~PreferencesWindowController()
{
    // Deleting through data() is a no-op once the dialog is already gone.
    delete window_.data();
}

const QList<PreferencesWindowController::DateFormatGroup> &PreferencesWindowController::dateFormatGroups()
{
    using Item = DateFormatItem;
    // Built once on first call; the order of groups and items is the order in the menu.
    static const QList<DateFormatGroup> groups = {
        {QStringLiteral("Year"),
         {Item::dateFormatItemWithName(QStringLiteral("YY"), QStringLiteral("2-digits year")),
          Item::dateFormatItemWithName(QStringLiteral("YYYY"), QStringLiteral("4-digits year"))}},
        {QStringLiteral("Quarter"),
         {Item::dateFormatItemWithName(QStringLiteral("Q"), QStringLiteral("1 digit numeric quarter")),
          Item::dateFormatItemWithName(QStringLiteral("QQ"), QStringLiteral("2-digits numeric quarter")),
          Item::dateFormatItemWithName(QStringLiteral("QQQ"), QStringLiteral("Q-quarter")),
          Item::dateFormatItemWithName(QStringLiteral("QQQQ"), QStringLiteral("Descriptive quarter"))}},
        {QStringLiteral("Month"),
         {Item::dateFormatItemWithName(QStringLiteral("M"), QStringLiteral("1 digit month")),
          Item::dateFormatItemWithName(QStringLiteral("MM"), QStringLiteral("2 digits month")),
          Item::dateFormatItemWithName(QStringLiteral("MMM"), QStringLiteral("Descriptive month short")),
          Item::dateFormatItemWithName(QStringLiteral("MMMM"), QStringLiteral("Descriptive month full")),
          Item::dateFormatItemWithName(QStringLiteral("MMMMM"), QStringLiteral("First month letter"))}},
        {QStringLiteral("Week"),
         {Item::dateFormatItemWithName(QStringLiteral("w"), QStringLiteral("1 digit week of year")),
          Item::dateFormatItemWithName(QStringLiteral("ww"), QStringLiteral("2-digits week of year")),
          Item::dateFormatItemWithName(QStringLiteral("W"), QStringLiteral("Week of month"))}},
        {QStringLiteral("Day"),
         {Item::dateFormatItemWithName(QStringLiteral("d"), QStringLiteral("1 digit day of month")),
          Item::dateFormatItemWithName(QStringLiteral("dd"), QStringLiteral("2-digits day of month")),
          Item::dateFormatItemWithName(QStringLiteral("DDD"), QStringLiteral("3-digits day of year")),
          Item::dateFormatItemWithName(QStringLiteral("EEEE"), QStringLiteral("Descriptive day of week"))}},
        {QStringLiteral("Time"),
         {Item::dateFormatItemWithName(QStringLiteral("a"), QStringLiteral("Time period")),
          Item::dateFormatItemWithName(QStringLiteral("h"), QStringLiteral("1 digit 12h hour")),
          Item::dateFormatItemWithName(QStringLiteral("hh"), QStringLiteral("2-digits 12h hour")),
          Item::dateFormatItemWithName(QStringLiteral("H"), QStringLiteral("1 digit 24h hour")),
          Item::dateFormatItemWithName(QStringLiteral("HH"), QStringLiteral("2-digits 24h hour")),
          Item::dateFormatItemWithName(QStringLiteral("m"), QStringLiteral("1 digit minutes of hour")),
          Item::dateFormatItemWithName(QStringLiteral("mm"), QStringLiteral("2-digits minutes of hour")),
          Item::dateFormatItemWithName(QStringLiteral("s"), QStringLiteral("1 digit seconds of minute")),
          Item::dateFormatItemWithName(QStringLiteral("ss"), QStringLiteral("2-digits seconds of minute"))}},
        {QStringLiteral("Zone"),
         {Item::dateFormatItemWithName(QStringLiteral("zzz"), QStringLiteral("short zone format")),
          Item::dateFormatItemWithName(QStringLiteral("zzzz"), QStringLiteral("long zone format"))}},
    };
    return groups;
}

QDialog *PreferencesWindowController::window()
{
    // Loads the dialog lazily on first use or after it has been destroyed.
    if (!window_)
        loadWindow();
    return window_;
}

QLineEdit *PreferencesWindowController::dateFormatMetaDataTextField()
{
    return window() ? ui_->dateFormatMetaDataTextField : nullptr;
}

void PreferencesWindowController::loadWindow()
{
    auto *dialog = new QDialog(parentWindow_);
    ui_ = std::make_unique<Ui::Preferences>();
    ui_->setupUi(dialog);
    // window_ is set before windowDidLoad, so the window() call in showStoredValues finds it
    // instead of loading again.
    window_ = dialog;
    windowDidLoad();
}

void PreferencesWindowController::windowDidLoad()
{
    QDialog *dialog = window_;
    connect(dialog, &QDialog::finished, this, &PreferencesWindowController::windowWillClose);
    connect(ui_->buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(ui_->dateFormatMetaDataAddBtn, &QToolButton::clicked, this,
            &PreferencesWindowController::dateFormatMetaDataAddBtnClicked);

    // Stored at every edit, as the user makes it.
    connect(ui_->dateFormatMetaDataTextField, &QLineEdit::textEdited, this, [](const QString &text) {
        UserDefaults::standard().setValue(key(defaults::kDateFormat), text);
    });
    QLineEdit *replacement = ui_->replaceInvalidCharsWithTextField;
    replacement->setValidator(new ReplacementCharacterFormatter(replacement));
    connect(replacement, &QLineEdit::textEdited, this, [](const QString &text) {
        QString value;
        // Text the formatter cannot turn into a value leaves the stored default as it was.
        if (ReplacementCharacterFormatter::getObjectValue(&value, text))
            UserDefaults::standard().setValue(key(defaults::kReplaceInvalidCharsWith), value);
    });
    for (const char *name : kCheckBoxDefaults) {
        auto *box = dialog->findChild<QCheckBox *>(key(name));
        if (!box)
            continue;
        // clicked, unlike toggled, is not emitted by setChecked, so only user clicks store a
        // value. The name captured points into the static table.
        connect(box, &QCheckBox::clicked, this,
                [name](bool checked) { UserDefaults::standard().setValue(key(name), checked); });
    }
    showStoredValues();
}

void PreferencesWindowController::showStoredValues()
{
    if (!window())
        return;
    const UserDefaults &store = UserDefaults::standard();
    ui_->dateFormatMetaDataTextField->setText(store.stringValue(key(defaults::kDateFormat)));
    // A value from an edited settings file may hold what the field refuses;
    // shown without it, so the field stays editable.
    QString replacement =
        ReplacementCharacterFormatter::stringForObjectValue(store.value(key(defaults::kReplaceInvalidCharsWith)))
            .value_or(QString());
    // For example a stored "a/b:" is shown as "ab"; the default itself is not changed here.
    replacement.remove(u':');
    replacement.remove(u'/');
    ui_->replaceInvalidCharsWithTextField->setText(replacement);
    for (const char *name : kCheckBoxDefaults) {
        if (auto *box = window_->findChild<QCheckBox *>(key(name)))
            box->setChecked(store.boolValue(key(name)));
    }
}

void PreferencesWindowController::runModal()
{
    QDialog *dialog = window();
    // Refreshed on every run, so values changed since the last opening show. On the first run this
    // repeats the load's refresh.
    showStoredValues();
    dialog->setWindowModality(Qt::ApplicationModal);
    // exec blocks until the dialog closes.
    dialog->exec();
}

void PreferencesWindowController::windowWillClose()
{
    // QDialog::done has already ended the modal run.
    if (shownDateFormatMenu_)
        shownDateFormatMenu_->hide();
}

QMenu *PreferencesWindowController::dateFormatMenu(const QDateTime &now, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("dateFormatMenu"));
    for (const DateFormatGroup &group : dateFormatGroups()) {
        QMenu *submenu = menu->addMenu(group.title);
        for (const DateFormatItem &item : group.items) {
            // Each title shows the pattern, its tip and the pattern applied to now, such as "YYYY
            // (4-digits year: ...)".
            QString title = QStringLiteral("%1 (%2: %3)")
                                .arg(item.name(), item.tip(), formatDateWithPatternUncached(now, item.name()));
            // A menu title takes '&' as a mnemonic mark.
            title.replace(u'&', QStringLiteral("&&"));
            QAction *action = submenu->addAction(title);
            // The pattern kept in the action's data is what didSelectDateFormatMenuItem appends.
            action->setData(item.name());
            connect(action, &QAction::triggered, this, [this, action] { didSelectDateFormatMenuItem(action); });
        }
    }
    return menu;
}

QMenu *PreferencesWindowController::shownDateFormatMenu() const
{
    return shownDateFormatMenu_;
}

void PreferencesWindowController::dateFormatMetaDataAddBtnClicked()
{
    if (!window())
        return;
    // The previous menu is deleted, so at most one exists.
    delete shownDateFormatMenu_.data();
    QToolButton *button = ui_->dateFormatMetaDataAddBtn;
    // Rebuilt on every click with the clock's current time, so the sample values are up to date;
    // the button is its parent.
    shownDateFormatMenu_ = dateFormatMenu(clock_(), button);
    // Opens at the button's lower left corner, in global coordinates.
    shownDateFormatMenu_->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void PreferencesWindowController::didSelectDateFormatMenuItem(QAction *item)
{
    QLineEdit *field = dateFormatMetaDataTextField();
    if (!item || !field)
        return;
    // Appends instead of replacing: "YYYY-" plus "MM" gives "YYYY-MM".
    field->setText(field->text() + item->data().toString());
    // Stored here because setText does not emit the textEdited signal that stores typed edits.
    UserDefaults::standard().setValue(key(defaults::kDateFormat), field->text());
}

} // namespace quillon
