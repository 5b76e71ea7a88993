/*
 * Builds the AppleScript rule's editor row. A fixed-width, syntax-coloured code editor is bound so
 * that every keystroke writes the code option. A status image is refreshed from the rule's
 * check-image option, and a verify button re-emits its click with this view. The profile buttons
 * are handed to the base view. The highlighter's dark flag is set from the palette at construction
 * and again on each palette change, and refreshStatusImage caches the last shown name so repeated
 * refreshes repaint only on a change.
 */
#include "rulelist/editors/AppleScriptRuleTableCellView.h"

#include "engine/rules/RenamingRuleAppleScript.h"
#include "platform/widgets/ThemeColors.h"
#include "rulelist/OptionBinding.h"
#include "rulelist/RuleOptionBinder.h"
#include "rulelist/editors/AppleScriptSyntaxHighlighter.h"
#include "ui_AppleScriptRuleTableCellView.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QTextDocument>

namespace quillon {

namespace {

// Edge length in pixels of the status pixmap.
constexpr int kStatusImageSize = 16;
const QString kCodeOption = QStringLiteral("appleScriptCode");
const QString kCheckImageOption = QStringLiteral("no_observe_checkImage");

// The code as the rule stores it: lines ended by line feeds, every other
// character (no-break spaces included) as typed.
QString codeOf(const QPlainTextEdit *edit)
{
    // toRawText keeps no-break spaces, which toPlainText would turn into plain spaces.
    QString code = edit->document()->toRawText();
    code.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return code;
}

// The code travels through the binder's list binding as a list of one text.
ValueTransformer codeAsOneItemList()
{
    // Example: the text "say 1" goes out as {"say 1"}. On the way back, an empty list gives an
    // empty text, since value(0) falls back to a default string.
    return ValueTransformer([](const QVariant &code) { return QVariant(QStringList{RenamingRule::textValue(code)}); },
                            [](const QVariant &list) { return QVariant(list.toStringList().value(0)); });
}

} // namespace

AppleScriptRuleTableCellView::AppleScriptRuleTableCellView(QWidget *parent)
    : ProfileRuleTableCellView(ProfileKind::AppleScript, parent),
      ui_(std::make_unique<Ui::AppleScriptRuleTableCellView>())
{
    ui_->setupUi(editorArea());

    QPlainTextEdit *code = ui_->appleScriptCode;
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    code->setFont(fixed);
    // A tab is as wide as four spaces of the fixed font.
    code->setTabStopDistance(4 * QFontMetricsF(fixed).horizontalAdvance(QLatin1Char(' ')));
    // The highlighter takes the document as its Qt parent, so the document owns it and
    // highlighter_ is only a borrowed pointer.
    highlighter_ = new AppleScriptSyntaxHighlighter(code->document());
    highlighter_->setDarkBackground(ThemeColors::isDark(code->palette()));

    RuleOptionBinder::Options asList;
    asList.transformer = codeAsOneItemList();
    OptionBinding *binding = binder().bindTextList(
        code, kCodeOption, [code] { return QStringList{codeOf(code)}; },
        [code](const QStringList &list) {
            // A load shows the stored code; an equal text keeps the cursor and undo steps.
            const QString stored = list.value(0);
            if (codeOf(code) != stored)
                code->setPlainText(stored);
        },
        asList);
    // Every keystroke writes; showing the code blocks this signal.
    connect(code, &QPlainTextEdit::textChanged, binding, &OptionBinding::writeCurrent);

    binder().bindDisplay(ui_->no_observe_checkImage, QStringLiteral("image"), kCheckImageOption,
                         [this](const QVariant &) { refreshStatusImage(); });

    connect(ui_->verifyAppleScriptBtn, &QAbstractButton::clicked, this,
            [this] { Q_EMIT verifyAppleScriptBtnClicked(this); });
    setUpProfileButtons(ui_->saveProfileRegExAppleScriptBtn, ui_->browseProfilesRegExAppleScriptBtn,
                        ui_->shareProfileRegExAppleScriptBtn, ui_->refreshProfilesBtn);
}

AppleScriptRuleTableCellView::~AppleScriptRuleTableCellView() = default;

void AppleScriptRuleTableCellView::changeEvent(QEvent *event)
{
    ProfileRuleTableCellView::changeEvent(event);
    // The code view takes the new palette after this view: read this view's.
    if (event->type() == QEvent::PaletteChange && highlighter_)
        highlighter_->setDarkBackground(ThemeColors::isDark(palette()));
}

QPlainTextEdit *AppleScriptRuleTableCellView::codeEditorView() const { return ui_->appleScriptCode; }
QLabel *AppleScriptRuleTableCellView::checkImageView() const { return ui_->no_observe_checkImage; }
QAbstractButton *AppleScriptRuleTableCellView::verifyAppleScriptBtn() const { return ui_->verifyAppleScriptBtn; }

QIcon AppleScriptRuleTableCellView::statusImage(const QString &name)
{
    // Only the two known names map to resources under :/images/, each as <name>.svg.
    if (name != RenamingRuleAppleScript::kImageOK && name != RenamingRuleAppleScript::kImageError)
        return {};
    return QIcon(QStringLiteral(":/images/%1.svg").arg(name));
}

void AppleScriptRuleTableCellView::refreshStatusImage()
{
    const RenamingRulePtr rule = objectValue();
    // With no rule the name is empty, which shows no image.
    const QString name = rule ? RenamingRule::textValue(rule->option(kCheckImageOption)) : QString();
    // shownStatus_ starts empty, so the first call always paints, even for an empty name; later
    // calls with an unchanged name return early.
    if (shownStatus_ && *shownStatus_ == name)
        return;
    shownStatus_ = name;
    const QIcon image = statusImage(name);
    ui_->no_observe_checkImage->setPixmap(image.isNull() ? QPixmap() : image.pixmap(kStatusImageSize));
    ui_->no_observe_checkImage->setToolTip(name == RenamingRuleAppleScript::kImageError
                                               ? tr("The script failed in the last preview")
                                               : tr("The script ran without error in the last preview"));
}

} // namespace quillon
