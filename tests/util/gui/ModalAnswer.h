#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <functional>

// Answers the next application-modal window once it is open: polls from the
// event loop that the modal window runs, then hands the window to `answer`.
inline void answerNextModal(std::function<void(QWidget *)> answer, int attempts = 200)
{
    QTimer::singleShot(10, qApp, [answer = std::move(answer), attempts]() mutable {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            answer(modal);
            return;
        }
        if (attempts > 0)
            answerNextModal(std::move(answer), attempts - 1);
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
