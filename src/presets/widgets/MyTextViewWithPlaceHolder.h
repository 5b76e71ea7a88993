#pragma once

#include <QColor>
#include <QPlainTextEdit>

#include <functional>

namespace quillon {

// A plain-text view that shows a gray hint while it is empty and does not
// hold its window's keyboard focus. Return, Tab and Shift-Tab go first to a
// command handler, which may take them.
class MyTextViewWithPlaceHolder : public QPlainTextEdit
{
    Q_OBJECT
    Q_PROPERTY(QString placeholder READ placeholder WRITE setPlaceholder)

public:
    enum class Command { InsertNewline, InsertTab, InsertBacktab };
    // True when the command was handled; false leaves it to the view.
    using CommandHandler = std::function<bool(Command)>;

    explicit MyTextViewWithPlaceHolder(QWidget *parent = nullptr);

    const QString &placeholder() const { return placeholder_; }
    void setPlaceholder(const QString &placeholder);
    QColor placeholderColor() const { return placeholderColor_; }

    void setCommandHandler(CommandHandler handler) { commandHandler_ = std::move(handler); }

    // The hint is drawn: the text is empty and the view is not the focus of
    // its window.
    bool drawsPlaceholder() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString placeholder_;
    QColor placeholderColor_;
    CommandHandler commandHandler_;
};

} // namespace quillon
