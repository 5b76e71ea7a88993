/*
 * Implements the one-line token editor on top of QTextEdit, converting between the stored
 * AttributedString and a QTextDocument where each token is an object character drawn by
 * TokenTextObject. `shown_` caches the last text set from outside and stays valid until the
 * document changes, and `programmatic_` marks edits made by the view itself so they are not taken
 * for user edits. A user edit goes from `contentsChange` (which drops the cache) to
 * `documentContentsChanged`, then to `layAttributes` and the subclass hook `didChangeText`.
 * Editing ends through `endEditing` or focus loss, both meeting in `finishEditing`, which sends
 * `editingFinished`. Paste picks a type with `preferredPasteboardTypeFromArray` and reads it
 * through the delegate first, then `TokenTextMimeData`.
 */
#include "mainwindow/JNTextView.h"

#include "engine/JNTokenAttachmentCell.h"
#include "engine/Tokens.h"
#include "mainwindow/JNTextViewDelegate.h"
#include "mainwindow/TokenTextMimeData.h"
#include "mainwindow/TokenTextObject.h"
#include "platform/widgets/ThemeColors.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace quillon {

namespace {

// The object replacement character; only where it carries the token format does the document hold
// a token.
constexpr QChar kObjectCharacter(AttributedString::kAttachmentCharacter);
constexpr qreal kDocumentMargin = 2;
constexpr int kMinimumLineHeight = 13; // a token's capsule
const QString kPlainTextType = QStringLiteral("text/plain");

// Matches both the keys themselves and the platform's paragraph and line separator shortcuts, so
// every way of asking for a new line ends editing instead.
bool isReturnKey(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
        || event->matches(QKeySequence::InsertParagraphSeparator)
        || event->matches(QKeySequence::InsertLineSeparator);
}

} // namespace

JNTextView::JNTextView(QWidget *parent) : QTextEdit(parent)
{
    // Pasting does not rely on this flag, since `insertFromMimeData` is overridden and reads the
    // data itself.
    setAcceptRichText(false);
    setLineWrapMode(QTextEdit::NoWrap);
    setWordWrapMode(QTextOption::NoWrap);
    // One line that scrolls sideways with the cursor and the wheel; a
    // scroll bar would cover the line.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab and Backtab are also handled in `keyPressEvent`, so they never insert a tab character.
    setTabChangesFocus(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The same margin is counted twice in `sizeHint`'s chrome, once per side.
    document()->setDocumentMargin(kDocumentMargin);

    showRuleTextColor();

    // The callback resolves each attachment's cell through the delegate at draw time; the object
    // is parented to the view, which deletes it.
    tokenObject_ = new TokenTextObject(
        [this](const TextAttachmentPtr &attachment) { return textAttachmentCellForTextAttachment(attachment); },
        this);
    document()->documentLayout()->registerHandler(TokenTextObject::kObjectType, tokenObject_);
    // contentsChange comes before the document's contentsChanged, which
    // QTextEdit turns into textChanged: listeners then read the new text.
    connect(document(), &QTextDocument::contentsChange, this, [this] {
        // Edits the view makes itself leave the cache to the method making them, which sets or
        // clears it explicitly.
        if (!programmatic_)
            shownIsCurrent_ = false;
    });
    connect(document(), &QTextDocument::contentsChanged, this, &JNTextView::documentContentsChanged);
    // Keeps the format used for typing from carrying a token's attachment.
    connect(this, &QTextEdit::currentCharFormatChanged, this, &JNTextView::cleanTypingFormat);
}

JNTextView::~JNTextView() = default;

QColor JNTextView::defaultTextColor()
{
    return QColor(93, 72, 55);
}

QColor JNTextView::defaultTextColor(const QPalette &palette)
{
    const QColor light = defaultTextColor();
    if (!ThemeColors::isDark(palette))
        return light;
    // Keeps the hue and saturation and sets lightness to 0.8, so the text stays readable on a dark
    // background.
    return QColor::fromHslF(light.hslHueF(), light.hslSaturationF(), 0.8);
}

void JNTextView::setUsesDesktopTextColor(bool desktop)
{
    desktopTextColor_ = desktop;
    // An empty palette resolves nothing, so every role, text included, follows the parent again.
    if (desktop)
        setPalette(QPalette());
    else
        showRuleTextColor();
}

void JNTextView::showRuleTextColor()
{
    if (desktopTextColor_)
        return;
    const QColor colour = defaultTextColor(palette());
    // `setPalette` sends a PaletteChange that comes back through `changeEvent`; returning when the
    // colour is already set explicitly stops that loop.
    if (palette().resolveMask() != 0 && palette().color(QPalette::Active, QPalette::Text) == colour)
        return;
    // Only the text colour is set: every other role follows the parent.
    QPalette colours;
    // The Disabled group is left unset, so disabled text keeps the inherited colour.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        colours.setColor(group, QPalette::Text, colour);
    setPalette(colours);
}

void JNTextView::changeEvent(QEvent *event)
{
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        showRuleTextColor();
}

AttributedString JNTextView::attributedString() const
{
    // While the cache holds, callers get back exactly the text they set, so
    // `setAttributedString`'s equality test is cheap and exact.
    return shownIsCurrent_ ? shown_ : documentText();
}

// Rebuilds the text from the document, fragment by fragment, with one run per unformatted fragment
// and one run per character inside token-formatted fragments.
AttributedString JNTextView::documentText() const
{
    QString text;
    QList<AttributedString::Run> runs;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block != document()->begin()) {
            // Only a stored text that held a line break has a second block.
            text.append(u'\n');
            runs.append(AttributedString::Run{1, {}});
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QString piece = fragment.text(); // raw: no-break spaces stay
            const QTextCharFormat format = fragment.charFormat();
            text.append(piece);
            if (format.objectType() != TokenTextObject::kObjectType) {
                runs.append(AttributedString::Run{piece.size(), TokenTextObject::attributesOf(format, false)});
                continue;
            }
            for (QChar ch : piece)
                runs.append(AttributedString::Run{1, TokenTextObject::attributesOf(format, ch == kObjectCharacter)});
        }
    }
    return AttributedString::fromRuns(text, runs);
}

void JNTextView::setAttributedString(const AttributedString &text)
{
    // Equal text only refreshes the cache, so the document, the cursor and the undo history stay
    // untouched and no change signals are sent.
    if (text == attributedString()) {
        shown_ = text;
        shownIsCurrent_ = true;
        return;
    }
    // Marks the whole replacement as the view's own edit, so `documentContentsChanged` neither
    // marks the text user-edited nor lays attributes over it.
    programmatic_ = true;
    const bool undo = isUndoRedoEnabled();
    // The replacement is not recorded as an undo step; the previous setting is restored
    // afterwards.
    setUndoRedoEnabled(false);
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    // Stored text is inserted with its own attributes only, and its object characters are kept
    // even without an attachment.
    insertText(cursor, text, false);
    setUndoRedoEnabled(undo);
    // Shows the start of a long text.
    setTextCursor(QTextCursor(document()));
    programmatic_ = false;
    shown_ = text;
    shownIsCurrent_ = true;
}

void JNTextView::insertText(QTextCursor &cursor, const AttributedString &text, bool pasted)
{
    // Typing attributes: those of the character before the insertion point.
    const QVariantMap typing = TokenTextObject::attributesOf(cursor.charFormat(), false);
    // The whole insertion is one edit block, which makes it a single undo step.
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    const QString &chars = text.string();
    qsizetype start = 0;
    for (const AttributedString::Run &run : text.runs()) {
        const QString piece = chars.mid(start, run.length);
        start += run.length;
        // Pasted text takes the typing attributes under its own.
        QVariantMap attributes = pasted ? typing : QVariantMap();
        // The run's own attributes override the typing ones key by key.
        attributes.insert(run.attributes);
        // Checked once per run, because all characters of a run share its attributes.
        const bool attached = run.attributes.value(AttributedString::kAttachmentAttributeName)
                                  .value<TextAttachmentPtr>() != nullptr;
        // A run without object characters goes in as one piece.
        if (!piece.contains(kObjectCharacter)) {
            cursor.insertText(piece, TokenTextObject::formatFor(attributes, false));
            continue;
        }
        // One character at a time around object characters: only U+FFFC
        // carries the attachment. A pasted one without an attachment would be
        // an invisible character and is left out; a stored one is kept.
        QString rest;
        auto flush = [&] {
            if (!rest.isEmpty())
                cursor.insertText(rest, TokenTextObject::formatFor(attributes, false));
            rest.clear();
        };
        for (QChar ch : piece) {
            if (ch != kObjectCharacter) {
                rest.append(ch);
                continue;
            }
            if (pasted && !attached)
                continue;
            flush();
            cursor.insertText(QString(ch), TokenTextObject::formatFor(attributes, true));
        }
        flush();
    }
    cursor.endEditBlock();
}

// The token takes the typing attributes at the cursor plus its attachment and goes in as one undo
// step; the cursor ends up after it.
void JNTextView::insertToken(const QString &key)
{
    QTextCursor cursor = textCursor();
    QVariantMap attributes = TokenTextObject::attributesOf(cursor.charFormat(), false);
    attributes.insert(AttributedString::kAttachmentAttributeName,
                      QVariant::fromValue(tokens::tokenAttachmentWithString(key)));
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    cursor.insertText(QString(kObjectCharacter), TokenTextObject::formatFor(attributes, true));
    cursor.endEditBlock();
    setTextCursor(cursor);
}

void JNTextView::setEnforceTextAttributes(const std::optional<QVariantMap> &attributes)
{
    enforceTextAttributes_ = attributes;
}

QVariantMap JNTextView::textAttributes() const
{
    return {{AttributedString::kFontAttributeName, font()},
            {AttributedString::kForegroundColorAttributeName, palette().color(QPalette::Text)}};
}

bool JNTextView::holdsLineBreak(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar ch) {
        return ch == u'\n' || ch == u'\r' || ch == QChar::LineSeparator || ch == QChar::ParagraphSeparator
            || ch == u'\uFDD0' || ch == u'\uFDD1';
    });
}

// The range is not looked at; only the replacement decides. A refusal also ends editing, so
// pasting or typing a line break both rejects the change and finishes the edit.
bool JNTextView::shouldChangeTextInRange(qsizetype, qsizetype, const QString &replacement)
{
    if (!holdsLineBreak(replacement))
        return true;
    endEditing();
    return false;
}

// With types {text/html, text/plain} and no delegate preference, the wanted order is ours, then
// plain text, so the result is text/plain. With none of them it is empty, and nothing is pasted.
QString JNTextView::preferredPasteboardTypeFromArray(const QStringList &types, const QStringList &restrictedTo)
{
    QStringList candidates = types;
    if (!restrictedTo.isEmpty())
        candidates.removeIf([&](const QString &type) { return !restrictedTo.contains(type); });
    QStringList wanted;
    if (delegate_) {
        if (const std::optional<QStringList> preferred = delegate_->preferredPasteboardTypesForTextView(this))
            wanted = *preferred;
    }
    wanted.append(QString::fromLatin1(kTokenTextMimeType));
    wanted.append(kPlainTextType);
    for (const QString &type : std::as_const(wanted)) {
        if (candidates.contains(type))
            return type;
    }
    return {};
}

std::shared_ptr<JNTokenAttachmentCell> JNTextView::textAttachmentCellForTextAttachment(
    const TextAttachmentPtr &attachment)
{
    if (delegate_) {
        // A null cell from the delegate falls through to the default cell for the attachment.
        if (auto cell = delegate_->textAttachmentCellForTextAttachment(this, attachment))
            return cell;
    }
    return JNTokenAttachmentCell::textAttachmentCellWithTextAttachment(attachment);
}

qsizetype JNTextView::charIndexForPoint(const QPoint &point) const
{
    // Adds the scroll offsets to convert viewport coordinates into document coordinates.
    const QPointF documentPoint = point + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    // The hit test gives a cursor position between characters, so the characters on both sides of
    // it are tried.
    const int hit = document()->documentLayout()->hitTest(documentPoint, Qt::FuzzyHit);
    if (hit < 0)
        return -1;
    for (int index : {hit - 1, hit}) {
        const QTextBlock block = document()->findBlock(std::max(index, 0));
        const int inBlock = index - block.position();
        // Skips positions before the document and a block's end separator, which has no box of its
        // own.
        if (index < 0 || inBlock < 0 || inBlock >= block.length() - 1 || !block.layout())
            continue;
        const QTextLine line = block.layout()->lineForTextPosition(inBlock);
        if (!line.isValid())
            continue;
        const qreal x1 = line.cursorToX(inBlock), x2 = line.cursorToX(inBlock + 1);
        const QRectF box = QRectF(std::min(x1, x2), line.y(), std::abs(x2 - x1), line.height())
                               .translated(block.layout()->position());
        // Clicking on the right half of character 3 gives hit 4; the box of character 3 holds the
        // point, so 3 is returned.
        if (box.contains(documentPoint))
            return index;
    }
    return -1;
}

bool JNTextView::setString(const QString &text, bool isUserInitiated)
{
    // Programmatic text skips the line-break check and the undo step, and is not counted as an
    // edit.
    if (!isUserInitiated) {
        setAttributedString(AttributedString(text));
        return true;
    }
    if (!shouldChangeTextInRange(0, attributedString().length(), text))
        return false;
    QTextCursor cursor(document());
    // Selects the whole document from end to start, so the inserted text replaces all of it.
    cursor.movePosition(QTextCursor::End);
    cursor.movePosition(QTextCursor::Start, QTextCursor::KeepAnchor);
    // Treated as a paste, so it is one undo step, goes through `documentContentsChanged` as a user
    // edit, and afterwards the cursor sits after the new text.
    insertText(cursor, AttributedString(text), true);
    setTextCursor(cursor);
    return true;
}

QSize JNTextView::sizeHint() const
{
    ensurePolished();
    const QFontMetrics metrics(font());
    const int chrome = 2 * int(kDocumentMargin) + 2 * frameWidth();
    return {17 * metrics.horizontalAdvance(u'x') + chrome, std::max(metrics.height(), kMinimumLineHeight) + 1 + chrome};
}

QSize JNTextView::minimumSizeHint() const
{
    const QSize hint = sizeHint();
    // Lets layouts shrink the field to 40 pixels wide but never below one line in height.
    return {std::min(hint.width(), 40), hint.height()};
}

void JNTextView::keyPressEvent(QKeyEvent *event)
{
    if (isReturnKey(event)) {
        event->accept();
        endEditing();
        return;
    }
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        event->accept();
        // Only an unshifted Tab moves forward; Backtab and Shift+Tab move back.
        focusNextPrevChild(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
        return;
    }
    const QString text = event->text();
    if (!text.isEmpty()) {
        const QTextCursor cursor = textCursor();
        // Catches key text holding a line break that the Return test did not match.
        if (!shouldChangeTextInRange(cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart(),
                                     text)) {
            event->accept();
            return;
        }
        // A typed object character would become a token without an attachment, so it is swallowed.
        if (text.contains(kObjectCharacter)) {
            event->accept();
            return;
        }
    }
    QTextEdit::keyPressEvent(event);
}

void JNTextView::inputMethodEvent(QInputMethodEvent *event)
{
    const QTextCursor cursor = textCursor();
    if (!shouldChangeTextInRange(cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart(),
                                 event->commitString())) {
        // Drop the composition too.
        QInputMethodEvent cleared;
        QTextEdit::inputMethodEvent(&cleared);
        event->accept();
        return;
    }
    QTextEdit::inputMethodEvent(event);
}

void JNTextView::mousePressEvent(QMouseEvent *event)
{
    // The delegate hears of every press before QTextEdit moves the cursor.
    if (delegate_)
        delegate_->mouseDownOutsideTokenInTextView(this);
    QTextEdit::mousePressEvent(event);
}

bool JNTextView::focusLeftForOwnPopup(const QFocusEvent *event) const
{
    if (event->reason() != Qt::PopupFocusReason)
        return false;
    // Walks from the active popup up its parents, since a context menu made by the view has the
    // view as an ancestor.
    for (const QWidget *w = QApplication::activePopupWidget(); w; w = w->parentWidget()) {
        if (w == this)
            return true;
    }
    return false;
}

void JNTextView::focusOutEvent(QFocusEvent *event)
{
    // The base class runs first so its own focus-out handling is done before editing can finish.
    QTextEdit::focusOutEvent(event);
    if (focusLeftForOwnPopup(event))
        return;
    // Losing focus without an edit or an end request sends nothing.
    if (endRequested_ || userEdited_)
        finishEditing();
}

void JNTextView::endEditing()
{
    // Set before clearing focus, because `focusOutEvent` runs during `clearFocus` and calls
    // `finishEditing`, which resets the flag.
    endRequested_ = true;
    if (hasFocus())
        clearFocus(); // focusOutEvent finishes
    // Still set only if no focus-out came (the view had no focus), so `editingFinished` is sent
    // exactly once either way.
    if (endRequested_)
        finishEditing();
}

void JNTextView::finishEditing()
{
    endRequested_ = false;
    userEdited_ = false;
    Q_EMIT editingFinished();
}

QMimeData *JNTextView::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    const qsizetype start = cursor.selectionStart(), end = cursor.selectionEnd();
    AttributedString selected = attributedString();
    // The tail is cut first so start still indexes the same characters. Length 10 with selection
    // 3–7 drops 7–10, then 0–3, which leaves 4 characters.
    selected.replace(end, selected.length() - end, {});
    selected.replace(0, start, {});
    return TokenTextMimeData::create(selected);
}

bool JNTextView::canInsertFromMimeData(const QMimeData *source) const
{
    if (!source)
        return false;
    // `preferredPasteboardTypeFromArray` is not const, but it only reads state and asks the
    // delegate.
    auto *self = const_cast<JNTextView *>(this);
    return !self->preferredPasteboardTypeFromArray(source->formats()).isEmpty()
        || (source->hasText() && !source->formats().contains(kPlainTextType));
}

void JNTextView::insertFromMimeData(const QMimeData *source)
{
    if (!source)
        return;
    QStringList types = source->formats();
    // Text offered only under another text type (text/plain;charset=...).
    if (source->hasText() && !types.contains(kPlainTextType))
        types.append(kPlainTextType);
    const QString type = preferredPasteboardTypeFromArray(types);
    if (type.isEmpty())
        return;
    QTextCursor cursor = textCursor();
    // Taken before anything changes, so the delegate learns which range the paste will replace.
    const qsizetype start = cursor.selectionStart(), length = cursor.selectionEnd() - start;
    std::optional<AttributedString> text;
    if (delegate_)
        text = delegate_->attributedStringFromPasteboard(this, *source, type, start, length);
    if (!text)
        text = TokenTextMimeData::read(*source, type);
    // Our own data that cannot be read: the plain text beside it.
    if (!text && type != kPlainTextType)
        text = TokenTextMimeData::read(*source, kPlainTextType);
    if (!text)
        return;
    // Pasted text goes through the same line-break check as typing, so multi-line text is refused
    // and ends editing.
    if (!shouldChangeTextInRange(start, length, text->string()))
        return;
    insertText(cursor, *text, true);
    setTextCursor(cursor);
    ensureCursorVisible();
}

void JNTextView::documentContentsChanged()
{
    // Changes the view makes itself are not edits.
    if (programmatic_)
        return;
    shownIsCurrent_ = false;
    userEdited_ = true;
    // Lays the attributes before `didChangeText`, so subclasses and listeners see the text already
    // corrected.
    if (const std::optional<QVariantMap> attributes = attributesLaidOverEdits())
        layAttributes(*attributes);
    didChangeText();
}

// Gathers the changed spans first and edits afterwards, because merging formats splits and joins
// the fragments being walked.
void JNTextView::layAttributes(const QVariantMap &attributes)
{
    struct Span
    {
        int position, length;
        QVariantMap attributes;
    };
    QList<Span> spans;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QVariantMap old = fragment.charFormat().property(TokenTextObject::kAttributesProperty).toMap();
            QVariantMap merged = old;
            merged.insert(attributes);
            // Only fragments whose attribute map actually changes are touched, so a text that
            // already has the attributes causes no further document change.
            if (merged != old)
                spans.append({fragment.position(), fragment.length(), merged});
        }
    }
    if (spans.isEmpty())
        return;
    const bool wasProgrammatic = programmatic_;
    // Keeps the format change from re-entering `documentContentsChanged` through
    // `contentsChanged`; the earlier value is restored, not cleared.
    programmatic_ = true;
    QTextCursor cursor(document());
    // Joined to the user's last edit block, so one undo removes both the edit and the attributes
    // laid over it.
    cursor.joinPreviousEditBlock();
    for (const Span &span : std::as_const(spans)) {
        cursor.setPosition(span.position);
        cursor.setPosition(span.position + span.length, QTextCursor::KeepAnchor);
        QTextCharFormat delta;
        delta.setProperty(TokenTextObject::kAttributesProperty, span.attributes);
        // Only the attributes property is merged in; the object type and other format properties
        // stay as they were.
        cursor.mergeCharFormat(delta);
    }
    cursor.endEditBlock();
    programmatic_ = wasProgrammatic;
    // The text's attributes changed, so the cached text no longer matches the document.
    shownIsCurrent_ = false;
}

void JNTextView::cleanTypingFormat(const QTextCharFormat &format)
{
    // Text typed after a token takes its attributes, not its attachment.
    if (format.objectType() != TokenTextObject::kObjectType && !format.hasProperty(TokenTextObject::kAttachmentProperty))
        return;
    // With a selection the format describes selected text, not the typing position, so it is left
    // alone.
    if (textCursor().hasSelection())
        return;
    // Rebuilds the typing format from the token's attributes without the attachment, starting from
    // the current format as the base.
    setCurrentCharFormat(TokenTextObject::formatFor(TokenTextObject::attributesOf(format, false), false, format));
}

} // namespace quillon
