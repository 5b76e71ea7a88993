#pragma once

#include "rulelist/TokenFieldDelegate.h"

#include <QAbstractScrollArea>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QStringList>

class QLineEdit;
class QMimeData;
class QPainter;

namespace quillon {

// A list of texts edited as tokens: each token is drawn as a capsule (or as
// plain text, as the delegate says), the tokens wrap over lines and a line
// edit after the last one takes new text. Typed text becomes tokens at every
// character of the tokenizing set, on Return and when the field loses the
// focus. Tokens are selected with the mouse (Ctrl and Shift extend), removed
// with Backspace or Delete, moved by dragging, and copied, cut and pasted.
// On the clipboard they travel under a type of ours, which keeps every token
// whole, with a plain-text form for other programs.
class TokenField : public QAbstractScrollArea
{
    Q_OBJECT

public:
    static constexpr char kTokensMimeType[] = "application/x-quillon-tokens";

    explicit TokenField(QWidget *parent = nullptr);
    ~TokenField() override;

    QStringList tokens() const { return tokens_; }
    // Replaces the list; no signal. Text being typed stays.
    void setTokens(const QStringList &tokens);

    // The characters that end a token. Line breaks always do.
    QString tokenizingCharacterSet() const { return tokenizingCharacters_; }
    void setTokenizingCharacterSet(const QString &characters);

    // Not owned; the owner clears it before it goes.
    TokenFieldDelegate *delegate() const { return delegate_; }
    void setDelegate(TokenFieldDelegate *delegate);

    // Ascending indexes of the selected tokens.
    QList<int> selectedIndexes() const { return selected_; }
    void setSelectedIndexes(const QList<int> &indexes);

    // Where new text is typed.
    QLineEdit *lineEdit() const { return lineEdit_; }

    // The pieces of text between tokenizing characters, trimmed, empty ones left out.
    QStringList tokenize(const QString &text) const;
    // Clipboard data for tokens: our own type, and the delegate's plain form
    // (else the tokens joined by the first tokenizing character).
    QMimeData *mimeDataForTokens(const QStringList &tokens);
    // The tokens clipboard data holds: our own type when present, else its
    // plain text tokenized.
    QStringList tokensFromMimeData(const QMimeData &data) const;

    // Adds tokens at index, as far as the delegate accepts them; true when
    // any was added. No signal.
    bool insertTokens(const QStringList &tokens, int index);
    // Moves the tokens at indexes (in their order) to stand before the token
    // now at index (the end for size()); true when the order changed. No signal.
    bool moveTokens(const QList<int> &indexes, int index);

    // Token geometry, in viewport coordinates; an empty rect or -1 when none.
    QRect tokenRect(int index) const;
    int tokenAt(const QPoint &viewportPoint) const;
    // Where a drop at the point would insert (0 ... size()).
    int dropIndexAt(const QPoint &viewportPoint) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public Q_SLOTS:
    void copy();
    void cut();
    void paste();
    void selectAll();
    void deleteSelected();
    // Turns the typed text into tokens; true when any was added (the
    // field then sends tokensEdited).
    bool commitText();

Q_SIGNALS:
    // The user changed the list (typing, removal, paste, cut, drop, move).
    void tokensEdited();
    // Return, or the focus left the field.
    void editingFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool editorKeyPress(QKeyEvent *event);
    void editorTextEdited(const QString &text);
    void finishEditing();
    void relayout();
    void ensureEditorVisible();
    void startDrag();
    void paintToken(QPainter &painter, const QRect &rect, int index, bool selected) const;
    QStringList selectedTokens() const;
    // Drops the selected tokens and the selection; no layout, no signal.
    void removeSelectedTokens();
    QString displayText(int index) const;
    TokenStyle styleOf(int index) const;
    int lineHeight() const;
    bool acceptsDrag(const QMimeData *data) const;

    QStringList tokens_;
    QList<int> selected_;
    QString tokenizingCharacters_ = QStringLiteral(",");
    TokenFieldDelegate *delegate_ = nullptr;
    QLineEdit *lineEdit_ = nullptr;
    // Content coordinates (before scrolling).
    QList<QRect> tokenRects_;
    QRect editorRect_;
    int contentHeight_ = 0;
    int anchor_ = -1;
    int pressIndex_ = -1;
    QPoint pressPos_;
    bool pressSelectedAlready_ = false;
    QList<int> dragIndexes_;
    int dropIndex_ = -1;
    bool relayingOut_ = false;
};

} // namespace quillon
