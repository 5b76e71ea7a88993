#pragma once

#include <QAbstractButton>
#include <QMetaMethod>
#include <QObject>

namespace quillon {

// The save, browse and share buttons of a RegEx or AppleScript row: each
// click is sent as the view's signal of that name, and each button stays off
// until its signal has a receiver, so an unconnected one never looks as if
// it did something. The refresh button is the view's own.
template <typename View>
class ProfileButtons
{
public:
    using Signal = void (View::*)(QAbstractButton *);

    ProfileButtons(View *view, QAbstractButton *save, QAbstractButton *browse, QAbstractButton *share)
        : seams_{{&View::saveProfileRegExAppleScriptBtnClicked, save},
                 {&View::browseProfilesRegExAppleScriptBtnClicked, browse},
                 {&View::shareProfileRegExAppleScriptBtnClicked, share}}
    {
        for (const Seam &seam : seams_) {
            QAbstractButton *button = seam.button;
            const Signal signal = seam.signal;
            button->setEnabled(false);
            QObject::connect(button, &QAbstractButton::clicked, view,
                             [view, button, signal] { Q_EMIT(view->*signal)(button); });
        }
    }

    // From the view's connectNotify.
    void signalConnected(const QMetaMethod &signal) const
    {
        for (const Seam &seam : seams_) {
            if (signal == QMetaMethod::fromSignal(seam.signal))
                seam.button->setEnabled(true);
        }
    }

private:
    struct Seam
    {
        Signal signal;
        QAbstractButton *button;
    };
    Seam seams_[3];
};

} // namespace quillon
