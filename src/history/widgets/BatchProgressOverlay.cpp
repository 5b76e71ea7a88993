/*
 * Turns a batch's step callbacks into changes on a progress overlay: a determinate bar while items
 * are done, then a spinning indicator while the report is made.
 */
#include "history/widgets/BatchProgressOverlay.h"

#include "platform/widgets/ProgressOverlay.h"

#include <QCoreApplication>

namespace quillon {

BatchProgress progressOnOverlay(ProgressOverlay *hud, const QString &workingLabel)
{
    // With no overlay the callback is empty, so the batch reports no progress.
    if (!hud)
        return {};
    return [hud, workingLabel](BatchStep step, float fraction) {
        switch (step) {
        case BatchStep::Started:
            // The bar goes back to zero before determinate mode shows, so a reused overlay starts
            // empty.
            hud->setProgress(0.0f);
            hud->setLabelText(workingLabel);
            hud->setMode(ProgressOverlay::Mode::Determinate);
            break;
        case BatchStep::ItemDone:
            hud->setProgress(fraction);
            break;
        case BatchStep::GeneratingReport:
            hud->setLabelText(QCoreApplication::translate("BatchProgress", "Generating Report"));
            hud->setMode(ProgressOverlay::Mode::Indeterminate);
            break;
        }
    };
}

} // namespace quillon
