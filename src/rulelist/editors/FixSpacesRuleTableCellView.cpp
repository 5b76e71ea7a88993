/*
 * Builds the Fix Spaces editor from its form and binds each check box in the editor area to the
 * rule flag named by the box's object name.
 */
#include "rulelist/editors/FixSpacesRuleTableCellView.h"

#include "rulelist/RuleOptionBinder.h"
#include "ui_FixSpacesRuleTableCellView.h"

#include <QCheckBox>

namespace quillon {

FixSpacesRuleTableCellView::FixSpacesRuleTableCellView(QWidget *parent)
    : RuleTableCellView(parent), ui_(std::make_unique<Ui::FixSpacesRuleTableCellView>())
{
    // The form is set up inside editorArea(), so the findChildren call below finds its check boxes
    // there.
    ui_->setupUi(editorArea());
    // Each check box is named after the flag it edits.
    const QList<QCheckBox *> boxes = editorArea()->findChildren<QCheckBox *>();
    for (QCheckBox *box : boxes)
        binder().bindFlag(box, box->objectName());
}

FixSpacesRuleTableCellView::~FixSpacesRuleTableCellView() = default;

} // namespace quillon
