/*
 * Edits a list of string tokens drawn as capsules or plain text in a scroll area, with a QLineEdit
 * after the last token for typing. Text that is typed, pasted or dropped is split into tokens at
 * the tokenizing characters and at line breaks. An optional delegate can filter added tokens,
 * supply each token's display text and style, and write its own clipboard data. tokens_, the
 * sorted selected_ indexes and anchor_ are the shared state. Changes to tokens_ are followed by
 * relayout, which recomputes tokenRects_, editorRect_ and the scroll range, and edits made by the
 * user end with tokensEdited. The line edit holds the focus, and its key and focus events pass
 * through eventFilter.
 */
#include "rulelist/TokenField.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>

namespace quillon {

namespace {

// Margin around the content, gap between tokens and between lines, inner padding of rounded and of
// plain tokens, and the narrowest editor allowed before it moves to a new line.
constexpr int kMargin = 3;
constexpr int kSpacing = 4;
constexpr int kRoundedPadding = 7;
constexpr int kPlainPadding = 2;
constexpr int kMinEditorWidth = 60;

const QColor kTokenFill(217, 231, 248);
const QColor kTokenBorder(143, 170, 214);
// The capsule's fill is light under every theme, so its text is always dark.
const QColor kTokenText(0, 0, 0);

bool isLineBreak(QChar c)
{
    // Line breaks always split tokens, whatever the tokenizing set holds.
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// The indexes below size, each once, in their order.
QList<int> validIndexes(const QList<int> &indexes, qsizetype size)
{
    // Keeps the first order given and does not sort: {3, -1, 1, 3, 9} with size 4 gives {3, 1}.
    QList<int> valid;
    for (int i : indexes) {
        if (i >= 0 && i < size && !valid.contains(i))
            valid.append(i);
    }
    return valid;
}

} // namespace

TokenField::TokenField(QWidget *parent) : QAbstractScrollArea(parent)
{
    // Only vertical scrolling is needed, because relayout wraps tokens to the viewport's width.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    // Drag and drop events arrive through the viewport, which forwards them to this area's
    // handlers.
    viewport()->setAcceptDrops(true);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);

    lineEdit_ = new QLineEdit(viewport());
    lineEdit_->setObjectName(QStringLiteral("tokenFieldLineEdit"));
    lineEdit_->setFrame(false);
    // Drops land on the field, between tokens.
    lineEdit_->setAcceptDrops(false);
    lineEdit_->installEventFilter(this);
    // Focusing the field focuses the line edit, so every key reaches eventFilter.
    setFocusProxy(lineEdit_);
    // textEdited fires only for user edits and not for setText, so the field's own text changes
    // are not split again.
    connect(lineEdit_, &QLineEdit::textEdited, this, &TokenField::editorTextEdited);
    relayout();
}

TokenField::~TokenField()
{
    // The line edit may lose the focus while it is torn down: end no editing then.
    lineEdit_->removeEventFilter(this);
    // With the filter removed and the signals cut, a focus loss during teardown cannot reach
    // finishEditing.
    disconnect(lineEdit_, nullptr, this, nullptr);
}

void TokenField::setTokens(const QStringList &tokens)
{
    // Replacing the tokens drops the selection and its anchor, and emits no tokensEdited.
    tokens_ = tokens;
    selected_.clear();
    anchor_ = -1;
    relayout();
}

void TokenField::setTokenizingCharacterSet(const QString &characters)
{
    tokenizingCharacters_ = characters;
}

void TokenField::setDelegate(TokenFieldDelegate *delegate)
{
    delegate_ = delegate;
    // The delegate decides display text and style, so the token widths can change.
    relayout();
}

void TokenField::setSelectedIndexes(const QList<int> &indexes)
{
    // Out-of-range and repeated indexes are dropped, then the rest is sorted, and the anchor
    // becomes the lowest index: {2, 0, 2} gives {0, 2} with anchor 0.
    QList<int> valid = validIndexes(indexes, tokens_.size());
    std::sort(valid.begin(), valid.end());
    selected_ = valid;
    anchor_ = selected_.isEmpty() ? -1 : selected_.first();
    viewport()->update();
}

// With the set ",", the text "a, b,,\n c " gives "a", "b", "c". Each piece is trimmed, and empty
// pieces between adjacent separators are skipped.
QStringList TokenField::tokenize(const QString &text) const
{
    QStringList pieces;
    QString piece;
    const auto flush = [&] {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            pieces.append(trimmed);
        piece.clear();
    };
    for (QChar c : text) {
        if (tokenizingCharacters_.contains(c) || isLineBreak(c))
            flush();
        else
            piece.append(c);
    }
    flush();
    return pieces;
}

QMimeData *TokenField::mimeDataForTokens(const QStringList &tokens)
{
    auto *data = new QMimeData;
    QJsonArray array;
    for (const QString &token : tokens)
        array.append(token);
    // The compact JSON array is always written, so another TokenField gets the exact tokens back,
    // separators included.
    data->setData(QString::fromLatin1(kTokensMimeType), QJsonDocument(array).toJson(QJsonDocument::Compact));
    const bool written = delegate_ && delegate_->writeRepresentedObjects(tokens, data);
    if (!written) {
        // When the delegate writes nothing, the plain text joins tokens with the first tokenizing
        // character plus a space (", " for the set ",;"), or with a newline when the set is empty,
        // so tokenize can split it again.
        const QString separator =
            tokenizingCharacters_.isEmpty() ? QStringLiteral("\n") : tokenizingCharacters_.left(1) + u' ';
        data->setText(tokens.join(separator));
    }
    return data;
}

QStringList TokenField::tokensFromMimeData(const QMimeData &data) const
{
    // The field's own format wins; empty strings in it are dropped. Data that does not parse as an
    // array falls back to the text.
    const QString ours = QString::fromLatin1(kTokensMimeType);
    if (data.hasFormat(ours)) {
        const QJsonDocument document = QJsonDocument::fromJson(data.data(ours));
        if (document.isArray()) {
            QStringList list;
            for (const QJsonValue &value : document.array()) {
                if (value.isString() && !value.toString().isEmpty())
                    list.append(value.toString());
            }
            return list;
        }
    }
    return data.hasText() ? tokenize(data.text()) : QStringList();
}

bool TokenField::insertTokens(const QStringList &tokens, int index)
{
    // The index is clamped to 0..size. The delegate may filter or change the tokens, and an empty
    // result inserts nothing and returns false.
    index = std::clamp(index, 0, int(tokens_.size()));
    const QStringList accepted = delegate_ ? delegate_->shouldAddObjects(tokens, index) : tokens;
    if (accepted.isEmpty())
        return false;
    for (int i = 0; i < accepted.size(); ++i)
        tokens_.insert(index + i, accepted[i]);
    selected_.clear();
    anchor_ = -1;
    relayout();
    return true;
}

bool TokenField::moveTokens(const QList<int> &indexes, int index)
{
    // Tokens A B C D E, moving {1, 3} to index 4 (before E): moved is B D and rest is A C E. Each
    // moved index below 4 lowers the target, giving 2, so the result is A C B D E and the
    // selection becomes {2, 3}.
    const QList<int> moving = validIndexes(indexes, tokens_.size());
    if (moving.isEmpty())
        return false;
    index = std::clamp(index, 0, int(tokens_.size()));
    QStringList moved;
    for (int i : moving)
        moved.append(tokens_[i]);
    QStringList rest;
    int target = index;
    for (int i = 0; i < tokens_.size(); ++i) {
        if (moving.contains(i)) {
            if (i < index)
                --target;
        } else {
            rest.append(tokens_[i]);
        }
    }
    QStringList result = rest;
    for (int i = 0; i < moved.size(); ++i)
        result.insert(target + i, moved[i]);
    // A drop that leaves the order as it was keeps the selection and reports no change.
    if (result == tokens_)
        return false;
    tokens_ = result;
    selected_.clear();
    for (int i = 0; i < moved.size(); ++i)
        selected_.append(target + i);
    anchor_ = selected_.first();
    relayout();
    return true;
}

QRect TokenField::tokenRect(int index) const
{
    if (index < 0 || index >= tokenRects_.size())
        return {};
    // tokenRects_ holds content positions; subtracting the scroll value gives viewport positions.
    // An out-of-range index gives an empty rect.
    return tokenRects_[index].translated(0, -verticalScrollBar()->value());
}

int TokenField::tokenAt(const QPoint &viewportPoint) const
{
    for (int i = 0; i < tokenRects_.size(); ++i) {
        if (tokenRect(i).contains(viewportPoint))
            return i;
    }
    return -1;
}

int TokenField::dropIndexAt(const QPoint &viewportPoint) const
{
    // Scans the tokens in order. A point above a token's line, half a gap included, returns that
    // token. On its line and left of its centre, the point also goes before it. A point past every
    // token returns the end, so the editor gets the drop.
    for (int i = 0; i < tokenRects_.size(); ++i) {
        const QRect r = tokenRect(i);
        if (viewportPoint.y() < r.top() - kSpacing / 2)
            return i;
        if (viewportPoint.y() <= r.bottom() + kSpacing / 2 && viewportPoint.x() < r.center().x())
            return i;
    }
    return int(tokens_.size());
}

QSize TokenField::sizeHint() const
{
    const int frame = 2 * frameWidth();
    // Two lines tall; the width has no tie to the tokens.
    return {240, 2 * lineHeight() + kSpacing + 2 * kMargin + frame};
}

QSize TokenField::minimumSizeHint() const
{
    const int frame = 2 * frameWidth();
    return {kMinEditorWidth + 2 * kMargin + frame, lineHeight() + 2 * kMargin + frame};
}

void TokenField::copy()
{
    // With no token selected, copy and cut act on the line edit's selected text, if there is any.
    if (selected_.isEmpty()) {
        if (lineEdit_->hasSelectedText())
            lineEdit_->copy();
        return;
    }
    // The clipboard takes ownership of the new mime data.
    QGuiApplication::clipboard()->setMimeData(mimeDataForTokens(selectedTokens()));
}

void TokenField::cut()
{
    if (selected_.isEmpty()) {
        if (lineEdit_->hasSelectedText())
            lineEdit_->cut();
        return;
    }
    // The tokens leave first, so whoever reads the field while the
    // clipboard is written sees the list without them.
    const QStringList taken = selectedTokens();
    removeSelectedTokens();
    relayout();
    QGuiApplication::clipboard()->setMimeData(mimeDataForTokens(taken));
    Q_EMIT tokensEdited();
}

void TokenField::paste()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return;
    const QStringList pieces = tokensFromMimeData(*data);
    if (pieces.isEmpty())
        return;
    // Pasted tokens take the place of the selected ones.
    const int index = selected_.isEmpty() ? int(tokens_.size()) : selected_.first();
    const QStringList accepted = delegate_ ? delegate_->shouldAddObjects(pieces, index) : pieces;
    if (accepted.isEmpty())
        return;
    removeSelectedTokens();
    for (int i = 0; i < accepted.size(); ++i)
        tokens_.insert(index + i, accepted[i]);
    relayout();
    ensureEditorVisible();
    Q_EMIT tokensEdited();
}

void TokenField::selectAll()
{
    QList<int> all;
    for (int i = 0; i < tokens_.size(); ++i)
        all.append(i);
    setSelectedIndexes(all);
}

void TokenField::deleteSelected()
{
    if (selected_.isEmpty())
        return;
    removeSelectedTokens();
    relayout();
    Q_EMIT tokensEdited();
}

bool TokenField::commitText()
{
    const QString text = lineEdit_->text();
    if (text.isEmpty())
        return false;
    {
        const QSignalBlocker blocker(lineEdit_);
        lineEdit_->clear();
    }
    // Text the delegate refuses is dropped without a word, as typed.
    if (!insertTokens(tokenize(text), int(tokens_.size())))
        return false;
    ensureEditorVisible();
    // Only reached when at least one piece was accepted, so refused text emits nothing.
    Q_EMIT tokensEdited();
    return true;
}

bool TokenField::eventFilter(QObject *watched, QEvent *event)
{
    // Only line-edit events are looked at. Those not consumed go on to the base class.
    if (watched == lineEdit_) {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (editorKeyPress(static_cast<QKeyEvent *>(event)))
                return true;
            break;
        // Accepting the override makes Qt deliver the key as a KeyPress to the line edit, where
        // editorKeyPress acts on the selection.
        case QEvent::ShortcutOverride: {
            // Keys the field handles itself are not window shortcuts.
            auto *key = static_cast<QKeyEvent *>(event);
            if (!selected_.isEmpty()
                && (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete || key->matches(QKeySequence::Copy)
                    || key->matches(QKeySequence::Cut) || key->matches(QKeySequence::Paste))) {
                event->accept();
                return true;
            }
            break;
        }
        case QEvent::MouseButtonPress:
            // A click into the text goes on typing there.
            setSelectedIndexes({});
            break;
        case QEvent::FocusIn:
            // The frame shows whether the field has the focus.
            update();
            break;
        case QEvent::FocusOut:
            update();
            // A focus loss to a popup, such as the field's own context menu, does not end editing.
            if (static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
                finishEditing();
            break;
        default:
            break;
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

// Returns true when the key was consumed, so the line edit never sees it.
bool TokenField::editorKeyPress(QKeyEvent *event)
{
    const int key = event->key();
    const bool isReturn = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (!selected_.isEmpty()) {
        if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
            deleteSelected();
            return true;
        }
        if (event->matches(QKeySequence::Copy)) {
            copy();
            return true;
        }
        if (event->matches(QKeySequence::Cut)) {
            cut();
            return true;
        }
        if (event->matches(QKeySequence::Paste)) {
            paste();
            return true;
        }
        if (event->matches(QKeySequence::SelectAll)) {
            selectAll();
            return true;
        }
        if (key == Qt::Key_Left) {
            // Left selects the single token before the first selected one, stopping at token 0.
            // Right selects the one after the last selected, or clears the selection past the end,
            // which hands control back to the text.
            setSelectedIndexes({std::max(0, selected_.first() - 1)});
            return true;
        }
        if (key == Qt::Key_Right) {
            const int next = selected_.last() + 1;
            setSelectedIndexes(next < tokens_.size() ? QList<int>{next} : QList<int>{});
            return true;
        }
        if (key == Qt::Key_Escape) {
            setSelectedIndexes({});
            return true;
        }
        // Typing goes on in the line edit; modifier keys alone change nothing.
        if (!event->text().isEmpty() && event->text().at(0).isPrint())
            setSelectedIndexes({});
    }
    if (isReturn) {
        commitText();
        Q_EMIT editingFinished();
        return true;
    }
    // With tokens A B and the cursor at the start of the text, Backspace or Left selects B. A
    // second Backspace then deletes B through the selection branch above.
    const bool atStart = lineEdit_->cursorPosition() == 0 && !lineEdit_->hasSelectedText();
    if ((key == Qt::Key_Backspace || key == Qt::Key_Left) && atStart && !tokens_.isEmpty()) {
        // The first press selects the token before the text; the next removes it.
        setSelectedIndexes({int(tokens_.size()) - 1});
        return true;
    }
    if (event->matches(QKeySequence::Paste)) {
        paste();
        return true;
    }
    // Select All takes the tokens only when there is no text; otherwise the line edit selects its
    // own text.
    if (event->matches(QKeySequence::SelectAll) && lineEdit_->text().isEmpty() && !tokens_.isEmpty()) {
        selectAll();
        return true;
    }
    return false;
}

void TokenField::editorTextEdited(const QString &text)
{
    // Splits at the last separator: with "," typing "a,b,c" leaves "c" in the line edit and adds
    // tokens "a" and "b". Text with no separator stays as typed.
    qsizetype end = -1;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (tokenizingCharacters_.contains(text[i]) || isLineBreak(text[i])) {
            end = i;
            break;
        }
    }
    if (end < 0)
        return;
    {
        const QSignalBlocker blocker(lineEdit_);
        lineEdit_->setText(text.mid(end + 1));
    }
    if (insertTokens(tokenize(text.left(end)), int(tokens_.size()))) {
        ensureEditorVisible();
        Q_EMIT tokensEdited();
    }
}

// Called when the focus leaves. Any leftover text is committed before editingFinished is emitted.
void TokenField::finishEditing()
{
    commitText();
    setSelectedIndexes({});
    Q_EMIT editingFinished();
}

bool TokenField::event(QEvent *event)
{
    switch (event->type()) {
    // A new font or style changes token widths and the line height.
    case QEvent::FontChange:
    case QEvent::StyleChange:
        relayout();
        break;
    default:
        break;
    }
    return QAbstractScrollArea::event(event);
}

bool TokenField::viewportEvent(QEvent *event)
{
    // Showing or hiding the scroll bar resizes the viewport alone.
    if (event->type() == QEvent::Resize)
        relayout();
    return QAbstractScrollArea::viewportEvent(event);
}

void TokenField::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < tokens_.size(); ++i)
        paintToken(painter, tokenRect(i), i, selected_.contains(i));
    // The drop marker is a two-pixel bar in the highlight colour, left of the token at dropIndex_,
    // or left of the editor for a drop at the end.
    if (dropIndex_ >= 0) {
        QRect before;
        if (dropIndex_ < tokens_.size()) {
            const QRect r = tokenRect(dropIndex_);
            before = QRect(r.left() - kSpacing / 2 - 1, r.top(), 2, r.height());
        } else {
            const QRect r = editorRect_.translated(0, -verticalScrollBar()->value());
            before = QRect(r.left() - kSpacing / 2 - 1, r.top(), 2, r.height());
        }
        painter.fillRect(before, palette().color(QPalette::Highlight));
    }
}

void TokenField::paintToken(QPainter &painter, const QRect &rect, int index, bool selected) const
{
    const QString text = displayText(index);
    // Every style other than PlainText is drawn as a capsule whose corner radius is half its
    // height. The half-pixel inset keeps the one-pixel border inside the rect.
    const bool rounded = styleOf(index) != TokenStyle::PlainText;
    const int padding = rounded ? kRoundedPadding : kPlainPadding;
    painter.save();
    if (rounded) {
        const QRectF capsule = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
        const qreal radius = capsule.height() / 2;
        QPainterPath path;
        path.addRoundedRect(capsule, radius, radius);
        painter.fillPath(path, selected ? palette().color(QPalette::Highlight) : kTokenFill);
        painter.setPen(QPen(selected ? palette().color(QPalette::Highlight).darker(120) : kTokenBorder, 1));
        painter.drawPath(path);
    } else if (selected) {
        painter.fillRect(rect, palette().color(QPalette::Highlight));
    }
    if (selected)
        painter.setPen(palette().color(QPalette::HighlightedText));
    else
        painter.setPen(rounded ? kTokenText : palette().color(QPalette::Text));
    painter.setFont(font());
    const QRect textRect = rect.adjusted(padding, 0, -padding, 0);
    const QFontMetrics metrics = fontMetrics();
    // relayout caps a token's width at the available width, so a long token is elided here instead
    // of overflowing.
    const bool fits = metrics.horizontalAdvance(text) <= textRect.width();
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                     fits ? text : metrics.elidedText(text, Qt::ElideRight, textRect.width()));
    painter.restore();
}

void TokenField::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void TokenField::scrollContentsBy(int, int)
{
    // The deltas are not used; the editor's place comes from editorRect_ and the scroll value.
    lineEdit_->setGeometry(editorRect_.translated(0, -verticalScrollBar()->value()));
    viewport()->update();
}

void TokenField::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // The focus goes to the line edit even when a token is clicked, so keys keep passing through
    // eventFilter.
    lineEdit_->setFocus(Qt::MouseFocusReason);
    const int index = tokenAt(event->position().toPoint());
    pressIndex_ = index;
    pressPos_ = event->position().toPoint();
    // Remembers whether the token was already selected. The release can then narrow the selection
    // after a plain click, while a drag carries the whole selection.
    pressSelectedAlready_ = index >= 0 && selected_.contains(index);
    if (index < 0) {
        setSelectedIndexes({});
        lineEdit_->setCursorPosition(int(lineEdit_->text().size()));
        return;
    }
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Ctrl toggles the token. setSelectedIndexes resets the anchor to the lowest index, so the
    // anchor is set again: the token itself when added, the old anchor when removed. A removed
    // token also gets pressIndex_ -1, so no drag starts from it.
    if (mods & Qt::ControlModifier) {
        QList<int> toggled = selected_;
        if (toggled.contains(index))
            toggled.removeAll(index);
        else
            toggled.append(index);
        const int anchor = anchor_;
        setSelectedIndexes(toggled);
        anchor_ = toggled.contains(index) ? index : anchor;
        pressIndex_ = toggled.contains(index) ? index : -1;
    } else if ((mods & Qt::ShiftModifier) && anchor_ >= 0) {
        QList<int> range;
        for (int i = std::min(anchor_, index); i <= std::max(anchor_, index); ++i)
            range.append(i);
        const int anchor = anchor_;
        setSelectedIndexes(range);
        anchor_ = anchor;
    } else if (!pressSelectedAlready_) {
        setSelectedIndexes({index});
    }
}

void TokenField::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || pressIndex_ < 0 || selected_.isEmpty())
        return;
    // The drag starts only after the pointer moves the platform's drag distance. Clearing
    // pressIndex_ keeps the release from narrowing the selection.
    if ((event->position().toPoint() - pressPos_).manhattanLength() < QApplication::startDragDistance())
        return;
    pressIndex_ = -1;
    startDrag();
}

void TokenField::mouseReleaseEvent(QMouseEvent *event)
{
    // A plain click on a token of a wider selection selects it alone.
    if (event->button() == Qt::LeftButton && pressIndex_ >= 0 && pressSelectedAlready_
        && !(event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)))
        setSelectedIndexes({pressIndex_});
    pressIndex_ = -1;
}

void TokenField::contextMenuEvent(QContextMenuEvent *event)
{
    const int index = tokenAt(event->pos());
    // A right-click on an unselected token selects it alone; on a selected token the selection
    // stays.
    if (index >= 0 && !selected_.contains(index))
        setSelectedIndexes({index});
    const bool hasSelection = !selected_.isEmpty();
    const QMimeData *clipboard = QGuiApplication::clipboard()->mimeData();
    QMenu menu(this);
    menu.addAction(tr("Cut"), this, &TokenField::cut)->setEnabled(hasSelection);
    menu.addAction(tr("Copy"), this, &TokenField::copy)->setEnabled(hasSelection);
    // Paste is enabled only when the clipboard yields at least one token.
    menu.addAction(tr("Paste"), this, &TokenField::paste)
        ->setEnabled(clipboard && !tokensFromMimeData(*clipboard).isEmpty());
    menu.addAction(tr("Delete"), this, &TokenField::deleteSelected)->setEnabled(hasSelection);
    menu.addSeparator();
    menu.addAction(tr("Select All"), this, &TokenField::selectAll)->setEnabled(!tokens_.isEmpty());
    menu.exec(event->globalPos());
}

bool TokenField::acceptsDrag(const QMimeData *data) const
{
    return data && (data->hasFormat(QString::fromLatin1(kTokensMimeType)) || data->hasText());
}

void TokenField::dragEnterEvent(QDragEnterEvent *event)
{
    if (!acceptsDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    // The field's own drags move tokens; drags from anywhere else copy them.
    event->setDropAction(event->source() == this ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
}

void TokenField::dragMoveEvent(QDragMoveEvent *event)
{
    if (!acceptsDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    event->setDropAction(event->source() == this ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
    const int index = dropIndexAt(event->position().toPoint());
    if (index != dropIndex_) {
        dropIndex_ = index;
        viewport()->update();
    }
}

void TokenField::dragLeaveEvent(QDragLeaveEvent *)
{
    dropIndex_ = -1;
    viewport()->update();
}

void TokenField::dropEvent(QDropEvent *event)
{
    dropIndex_ = -1;
    viewport()->update();
    const int index = dropIndexAt(event->position().toPoint());
    bool changed = false;
    // A drop from this field's own drag reorders the dragged indexes. Any other source inserts the
    // tokens parsed from its data at the drop index.
    if (event->source() == this && !dragIndexes_.isEmpty()) {
        event->setDropAction(Qt::MoveAction);
        changed = moveTokens(dragIndexes_, index);
    } else if (event->mimeData()) {
        event->setDropAction(Qt::CopyAction);
        changed = insertTokens(tokensFromMimeData(*event->mimeData()), index);
    }
    event->accept();
    if (changed)
        Q_EMIT tokensEdited();
}

void TokenField::startDrag()
{
    // dragIndexes_ is read by dropEvent when the drop lands in this field. exec blocks until the
    // drag ends, so it is cleared afterwards.
    dragIndexes_ = selected_;
    auto *drag = new QDrag(this);
    drag->setMimeData(mimeDataForTokens(selectedTokens()));
    // The drag image shows only the first selected token, drawn selected at the screen's pixel
    // ratio. The hot spot keeps the pressed point under the cursor.
    const QRect first = tokenRect(dragIndexes_.first());
    if (!first.isEmpty()) {
        const qreal ratio = devicePixelRatioF();
        QPixmap pixmap(first.size() * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        paintToken(painter, QRect(QPoint(0, 0), first.size()), dragIndexes_.first(), true);
        painter.end();
        drag->setPixmap(pixmap);
        drag->setHotSpot(pressPos_ - first.topLeft());
    }
    // Tokens dragged elsewhere are copied; only a drop in this field moves them.
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    dragIndexes_.clear();
}

void TokenField::removeSelectedTokens()
{
    // Removing from the back keeps the lower indexes valid, given that selected_ is sorted:
    // dropping {1, 3} from A B C D removes D, then B, leaving A C.
    for (int k = int(selected_.size()) - 1; k >= 0; --k)
        tokens_.removeAt(selected_[k]);
    selected_.clear();
    anchor_ = -1;
}

QStringList TokenField::selectedTokens() const
{
    QStringList list;
    for (int i : selected_)
        list.append(tokens_[i]);
    return list;
}

QString TokenField::displayText(int index) const
{
    const QString &token = tokens_[index];
    return delegate_ ? delegate_->displayStringForRepresentedObject(token) : token;
}

TokenStyle TokenField::styleOf(int index) const
{
    return delegate_ ? delegate_->styleForRepresentedObject(tokens_[index]) : TokenStyle::Default;
}

int TokenField::lineHeight() const
{
    // The line height is the font height plus 6, or the line edit's hint height if that is larger.
    return std::max(fontMetrics().height() + 6, lineEdit_ ? lineEdit_->sizeHint().height() : 0);
}

void TokenField::relayout()
{
    // The flag drops nested calls made while a layout is under way.
    if (relayingOut_)
        return;
    relayingOut_ = true;
    const int height = lineHeight();
    const int available = std::max(1, viewport()->width() - 2 * kMargin);
    const QFontMetrics metrics = fontMetrics();
    tokenRects_.clear();
    int x = kMargin;
    int y = kMargin;
    for (int i = 0; i < tokens_.size(); ++i) {
        const int padding = styleOf(i) == TokenStyle::PlainText ? kPlainPadding : kRoundedPadding;
        // One pixel over the advance: glyphs may reach past it.
        const int width = std::min(metrics.horizontalAdvance(displayText(i)) + 2 * padding + 1, available);
        if (x > kMargin && x + width > kMargin + available) {
            x = kMargin;
            y += height + kSpacing;
        }
        tokenRects_.append(QRect(x, y, width, height));
        x += width + kSpacing;
    }
    // The editor takes the rest of the line. If that is under kMinEditorWidth and tokens are on
    // the line, it moves to a new line at full width: x 160 with 200 available leaves 43.
    int editorWidth = kMargin + available - x;
    if (editorWidth < kMinEditorWidth && x > kMargin) {
        x = kMargin;
        y += height + kSpacing;
        editorWidth = available;
    }
    editorRect_ = QRect(x, y, std::max(editorWidth, 1), height);
    contentHeight_ = y + height + kMargin;

    QScrollBar *bar = verticalScrollBar();
    // The scroll range is how far the content, bottom margin included, runs past the viewport.
    bar->setRange(0, std::max(0, contentHeight_ - viewport()->height()));
    bar->setPageStep(viewport()->height());
    bar->setSingleStep(height + kSpacing);
    lineEdit_->setGeometry(editorRect_.translated(0, -bar->value()));
    viewport()->update();
    relayingOut_ = false;
}

void TokenField::ensureEditorVisible()
{
    QScrollBar *bar = verticalScrollBar();
    // Scrolls only as far as needed: down until the editor's bottom plus the margin fits, or up to
    // the editor's top less the margin.
    const int bottom = editorRect_.bottom() + kMargin - viewport()->height() + 1;
    if (bar->value() < bottom)
        bar->setValue(bottom);
    else if (editorRect_.top() - kMargin < bar->value())
        bar->setValue(std::max(0, editorRect_.top() - kMargin));
}

} // namespace quillon
