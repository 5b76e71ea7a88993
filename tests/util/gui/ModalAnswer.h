#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <functional>

// Answers the next application-modal window once it is open: polls from the
// event loop that the modal window runs, then hands the window to `answer`.
// The polling ends with `context`, so an answer that found no window cannot
// outlive what it writes to.
inline void answerNextModal(std::function<void(QWidget *)> answer, int attempts = 200, QObject *context = qApp)
{
    QTimer::singleShot(10, context, [answer = std::move(answer), attempts, context]() mutable {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            answer(modal);
            return;
        }
        if (attempts > 0)
            answerNextModal(std::move(answer), attempts - 1, context);
    });
}

namespace quillon::testing {

// What an alert showed; `shown` stays false when none opened.
struct SeenAlert {
    bool shown = false;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text;
    QString informative;
};

// What an open alert shows, read before its button is pressed.
inline SeenAlert readAlert(QMessageBox *box)
{
    return {true, box->icon(), box->text(), box->informativeText()};
}

} // namespace quillon::testing
