#pragma once

#include "history/widgets/RenamingLogWindowController.h"
#include "util/RtfWriter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <functional>

namespace quillon::testing {

// While it lives, answers every application-modal renaming log (its text is
// kept, then it is closed) and every alert (its texts are kept, then it is
// confirmed). Any other modal window is left to the test.
class ModalCloser
{
public:
    ModalCloser()
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal && beforeAnswer)
                beforeAnswer(modal);
            if (auto *log = qobject_cast<RenamingLogWindowController *>(modal)) {
                logs.append(plainTextFromAttributedString(log->textViewContentString()));
                if (events)
                    events->append(QStringLiteral("log"));
                log->close();
            } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                alerts.append(box->text() + QStringLiteral("\n") + box->informativeText());
                if (events)
                    events->append(QStringLiteral("alert"));
                if (!box->buttons().isEmpty())
                    box->buttons().first()->click();
            }
        });
        timer_.start();
    }

    QStringList logs;
    QStringList alerts;
    // When set, "log" or "alert" is appended as each is answered.
    QStringList *events = nullptr;
    // Called with each modal window before it is answered.
    std::function<void(QWidget *)> beforeAnswer;

private:
    QTimer timer_;
};

} // namespace quillon::testing
