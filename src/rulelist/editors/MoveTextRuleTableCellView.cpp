/*
 * Builds the Move Text row: a token field that lists range strings, and a builder with a start
 * radio group and an end radio group, plus their position, character, occurrence and shift fields.
 * The form sits in a horizontally scrolling area, and each control is bound to the rule option
 * named by its object name. The Add button turns the checked radios and their fields into one
 * brace-wrapped range string. The string is appended to the token field and pushed through the
 * value binding. As the field's delegate, the view styles brace tokens as ranges, admits only
 * those, and writes them to the clipboard between "%%" marks.
 */
#include "rulelist/editors/MoveTextRuleTableCellView.h"

#include "rulelist/BindingPropagation.h"
#include "rulelist/OptionBinding.h"
#include "rulelist/RuleOptionBinder.h"
#include "rulelist/TokenField.h"
#include "rulelist/editors/EditorFieldBindings.h"
#include "rulelist/editors/IntegerText.h"

#include "ui_MoveTextRuleTableCellView.h"

#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace quillon {

namespace {

// Group keys given to bindRadio: the first for the four start radios, the second for the four end
// radios.
const QString kStartGroup = QStringLiteral("moveTextStartAtRadioClicked");
const QString kEndGroup = QStringLiteral("moveTextEndAtRadioClicked");

} // namespace

MoveTextRuleTableCellView::MoveTextRuleTableCellView(QWidget *parent)
    : RuleTableCellView(parent), ui_(std::make_unique<Ui::MoveTextRuleTableCellView>())
{
    // The form goes into its own widget so that it can become the scroll area's content, not a
    // direct child of editorArea().
    auto *content = new QWidget;
    ui_->setupUi(content);
    // In a rule list narrower than the builder the row scrolls sideways
    // instead of cutting the end column off.
    auto *scroll = new QScrollArea(editorArea());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(content);
    content->setAutoFillBackground(false);
    // Vertical scrolling is off, so the row must be tall enough for the content plus a horizontal
    // scroll bar that may appear.
    scroll->setMinimumHeight(content->minimumSizeHint().height() + scroll->horizontalScrollBar()->sizeHint().height());
    auto *layout = new QVBoxLayout(editorArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    // Binding runs only after setupUi, because it reaches the form's controls through ui_.
    awakeFromNib();
}

MoveTextRuleTableCellView::~MoveTextRuleTableCellView()
{
    // Text still being typed is not committed while the row goes.
    ui_->moveTextToken->blockSignals(true);
    // Clearing the delegate stops the field from calling back into this view while it is being
    // destroyed.
    ui_->moveTextToken->setDelegate(nullptr);
}

void MoveTextRuleTableCellView::awakeFromNib()
{
    RuleOptionBinder &bind = binder();
    Ui::MoveTextRuleTableCellView &ui = *ui_;

    // Only the percent sign splits, so a comma in an anchor text stays in its range.
    ui.moveTextToken->setTokenizingCharacterSet(QStringLiteral("%"));
    ui.moveTextToken->setDelegate(this);
    EditorFieldBindings::bindTokenField(bind, ui.moveTextToken, QStringLiteral("moveTextToken"));
    bind.bindFlag(ui.moveTextIgnoreFileExtensionCheckBox, QStringLiteral("moveTextIgnoreFileExtensionCheckBox"));

    // Each radio is bound under its own object name as the option key, within its side's group.
    for (QAbstractButton *radio : {ui.moveTextStartAtFirstRadio, ui.moveTextStartAtPositionFromStartRadio,
                                   ui.moveTextStartAtPositionFromEndRadio, ui.moveTextStartAtCharacterRadio})
        bind.bindRadio(radio, radio->objectName(), kStartGroup);
    for (QAbstractButton *radio : {ui.moveTextEndAtLastRadio, ui.moveTextEndAtPositionFromStartRadio,
                                   ui.moveTextEndAtPositionFromEndRadio, ui.moveTextEndAtCharacterRadio})
        bind.bindRadio(radio, radio->objectName(), kEndGroup);

    // The eight numeric fields go through bindIntegerText. The two character fields are bound as
    // plain text, and the two direction pop-ups by their shown text.
    for (QLineEdit *field : {ui.moveTextStartPositionFromStart, ui.moveTextStartPositionFromEnd,
                             ui.moveTextStartCharacterOccurence, ui.moveTextStartCharacterShift,
                             ui.moveTextEndPositionFromStart, ui.moveTextEndPositionFromEnd,
                             ui.moveTextEndCharacterOccurence, ui.moveTextEndCharacterShift})
        EditorFieldBindings::bindIntegerText(bind, field, field->objectName());
    for (QLineEdit *field : {ui.moveTextStartCharacter, ui.moveTextEndCharacter})
        bind.bindText(field, field->objectName());
    for (QComboBox *popUp : {ui.moveTextStartCharacterFrom, ui.moveTextEndCharacterFrom})
        bind.bindComboText(popUp, popUp->objectName());

    connect(ui.moveTextAddTextRangeToTokenField, &QPushButton::clicked, this,
            &MoveTextRuleTableCellView::moveTextAddTextRangeToTokenField);
}

TokenField *MoveTextRuleTableCellView::myTokenField() const
{
    return ui_->moveTextToken;
}

QString MoveTextRuleTableCellView::stringForActiveSettings() const
{
    // For example, with "first" checked on the start side and "3" chars before end on the end
    // side, this gives "{first --> 3 chars before end}". The braces are what the delegate methods
    // below use to recognise a range token.
    return QStringLiteral("{") + sideForGroup(true) + QStringLiteral(" --> ") + sideForGroup(false) + QStringLiteral("}");
}

QString MoveTextRuleTableCellView::sideForGroup(bool start) const
{
    const Ui::MoveTextRuleTableCellView &ui = *ui_;
    // The radios are tested in a fixed order and the first checked one decides. If none is
    // checked, the side is an empty string.
    if (start ? ui.moveTextStartAtFirstRadio->isChecked() : ui.moveTextEndAtLastRadio->isChecked())
        return start ? QStringLiteral("first") : QStringLiteral("last");
    if (start ? ui.moveTextStartAtPositionFromStartRadio->isChecked() : ui.moveTextEndAtPositionFromStartRadio->isChecked())
        return (start ? ui.moveTextStartPositionFromStart : ui.moveTextEndPositionFromStart)->text()
               + QStringLiteral(" chars after start");
    if (start ? ui.moveTextStartAtPositionFromEndRadio->isChecked() : ui.moveTextEndAtPositionFromEndRadio->isChecked())
        return (start ? ui.moveTextStartPositionFromEnd : ui.moveTextEndPositionFromEnd)->text()
               + QStringLiteral(" chars before end");
    if (start ? ui.moveTextStartAtCharacterRadio->isChecked() : ui.moveTextEndAtCharacterRadio->isChecked()) {
        if (start)
            return stringForCharText(ui.moveTextStartCharacter->text(), ui.moveTextStartCharacterFrom->currentText(),
                                     ui.moveTextStartCharacterOccurence->text(), ui.moveTextStartCharacterShift->text());
        return stringForCharText(ui.moveTextEndCharacter->text(), ui.moveTextEndCharacterFrom->currentText(),
                                 ui.moveTextEndCharacterOccurence->text(), ui.moveTextEndCharacterShift->text());
    }
    return {};
}

QString MoveTextRuleTableCellView::stringForCharText(const QString &charText, const QString &from,
                                                     const QString &occurence, const QString &shift)
{
    // With anchor "-", direction "Start", occurrence "2" and shift "3", this gives "2nd '-' from
    // start plus 3 chars". A shift of 0, or text without a leading number, adds nothing.
    QString side = getOrdinalTextFor(IntegerText::leadingValue(occurence)) + QStringLiteral(" '") + charText
                   + QStringLiteral("' from ") + from.toLower();
    const qint64 shiftValue = IntegerText::leadingValue(shift);
    if (shiftValue >= 1) {
        // A positive shift is appended as typed, while a negative one is written from its parsed
        // magnitude: "-4" becomes " minus 4 chars".
        side += QStringLiteral(" plus ") + shift + QStringLiteral(" chars");
    } else if (shiftValue < 0) {
        // The magnitude, also of the lowest 64-bit value.
        const quint64 magnitude = quint64(-(shiftValue + 1)) + 1;
        side += QStringLiteral(" minus ") + QString::number(magnitude) + QStringLiteral(" chars");
    }
    return side;
}

QString MoveTextRuleTableCellView::getOrdinalTextFor(qint64 number)
{
    const quint64 magnitude = number < 0 ? quint64(-(number + 1)) + 1 : quint64(number);
    const char *suffix = "th";
    // Endings 11 to 13 of every hundred keep "th": 112 gives "112th", 22 gives "22nd", 3 gives
    // "3rd". The sign is ignored for the suffix, so -1 gives "-1st".
    if (magnitude % 100 < 11 || magnitude % 100 > 13) {
        switch (magnitude % 10) {
        case 1:
            suffix = "st";
            break;
        case 2:
            suffix = "nd";
            break;
        case 3:
            suffix = "rd";
            break;
        default:
            break;
        }
    }
    return QString::number(number) + QLatin1String(suffix);
}

QString MoveTextRuleTableCellView::pasteboardFormOfTokens(const QStringList &tokens)
{
    // For the tokens "a" and "b%%c" the result is "%%a%%%%bc%%". Taking "%%" out of each token
    // keeps a token's text from ending it early.
    const QString delimiter = QStringLiteral("%%");
    QString form;
    for (const QString &token : tokens)
        form += delimiter + QString(token).remove(delimiter) + delimiter;
    return form;
}

void MoveTextRuleTableCellView::moveTextAddTextRangeToTokenField()
{
    TokenField *field = ui_->moveTextToken;
    QStringList tokens = field->tokens();
    // The builder's string is appended after the existing tokens, never inserted at the cursor.
    tokens.append(stringForActiveSettings());
    field->setTokens(tokens);
    // The new list is propagated through the value binding, so the rule's option gets the appended
    // range along with the field.
    BindingPropagation::propagateValue(field, tokens, OptionBinding::kValueBinding);
}

TokenStyle MoveTextRuleTableCellView::styleForRepresentedObject(const QString &token)
{
    // Only tokens that begin with a brace are drawn as rounded range tokens. Every other token is
    // shown as plain text.
    return token.startsWith(u'{') ? TokenStyle::Rounded : TokenStyle::PlainText;
}

QString MoveTextRuleTableCellView::displayStringForRepresentedObject(const QString &token)
{
    // The first and last characters are dropped, so "{first --> last}" displays as "first -->
    // last". A lone "{" is shown unchanged.
    if (token.startsWith(u'{') && token.size() >= 2)
        return token.mid(1, token.size() - 2);
    return token;
}

QStringList MoveTextRuleTableCellView::shouldAddObjects(const QStringList &tokens, int)
{
    QStringList ranges;
    for (const QString &token : tokens) {
        // Only tokens wrapped in braces on both ends are admitted, so plain typed text such as
        // "abc" is dropped. The insertion index is not used.
        if (token.startsWith(u'{') && token.endsWith(u'}'))
            ranges.append(token);
    }
    return ranges;
}

bool MoveTextRuleTableCellView::writeRepresentedObjects(const QStringList &tokens, QMimeData *data)
{
    // The clipboard gets the "%%" form of the tokens being written. The field's full current token
    // list is then pushed through the value binding, and the write always reports success.
    data->setText(pasteboardFormOfTokens(tokens));
    TokenField *field = ui_->moveTextToken;
    BindingPropagation::propagateValue(field, field->tokens(), OptionBinding::kValueBinding);
    return true;
}

} // namespace quillon
