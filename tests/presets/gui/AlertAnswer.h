/*
 * Lets tests answer message boxes that open inside a blocking call. A timer polls for the active
 * modal QMessageBox, records it with readAlert, and presses its first button so the call returns.
 */
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QTimer>

#include "util/gui/ModalAnswer.h"

#include <memory>

namespace quillon::testing {

using SeenAlerts = std::shared_ptr<QList<SeenAlert>>;

inline void pollForAlerts(const SeenAlerts &seen, int remaining, int attempts = 200)
{
    // Polls every 10 ms, up to 200 more times per alert. After that it gives up silently, and the
    // test sees fewer alerts than it asked for.
    QTimer::singleShot(10, qApp, [seen, remaining, attempts] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            if (attempts > 0)
                pollForAlerts(seen, remaining, attempts - 1);
            return;
        }
        seen->append(readAlert(box));
        box->buttons().first()->click();
        if (remaining > 1)
            pollForAlerts(seen, remaining - 1);
    });
}

// Reads the next `count` alerts as they open and presses their button.
inline SeenAlerts confirmAlerts(int count = 1)
{
    auto seen = std::make_shared<QList<SeenAlert>>();
    pollForAlerts(seen, count);
    return seen;
}

inline QStringList alertTexts(const SeenAlerts &seen)
{
    QStringList out;
    for (const SeenAlert &alert : *seen)
        out << alert.text;
    return out;
}

} // namespace quillon::testing
