/*
 * Builds the editor row for one rule: a 25-high header strip above a body that holds the kind's
 * controls, kept in step with the rule that the binder holds weakly. setObjectValue points the
 * binder at the rule, then refreshFromRule pushes the name, the disclosure state and every bound
 * option into the controls without writing anything back. A click on the disclosure button goes
 * the other way: it stores the mode in the rule, shows or hides the body and tells the table
 * through a signal. The row paints a grey fill while the disclosure button is disabled, and
 * refreshFromRule ties that to whether the rule is enabled.
 */
#include "rulelist/RuleTableCellView.h"

#include "mainwindow/JNTextView.h"
#include "platform/widgets/ThemeColors.h"
#include "rulelist/MetaTokenMenu.h"
#include "rulelist/RuleOptionBinder.h"
#include "util/widgets/CutTextToolTips.h"

#include <QAction>
#include <QCursor>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quillon {

namespace {

// Side of the square disclosure and delete buttons; at 21 they fit inside the 25-high header.
constexpr int kHeaderButtonSize = 21;

} // namespace

struct RuleTableCellView::Private
{
    // Holds the rule (weakly) for the bindings and the view alike.
    RuleOptionBinder binder;
    // Starts at the collapsed height, so a view whose kind never calls setExpandedHeight asks for
    // the header's 25 alone.
    int expandedHeight = kCollapsedHeight;
    QWidget *header = nullptr;
    QToolButton *disclosureBtn = nullptr;
    QLabel *ruleNameLabel = nullptr;
    QLabel *ruleResultLabel = nullptr;
    QToolButton *deleteRuleBtn = nullptr;
    QWidget *body = nullptr;
    QWidget *editorArea = nullptr;
};

RuleTableCellView::RuleTableCellView(QWidget *parent) : QWidget(parent), d_(std::make_unique<Private>())
{
    d_->header = new QWidget(this);
    d_->disclosureBtn = new QToolButton(d_->header);
    d_->disclosureBtn->setCheckable(true);
    d_->disclosureBtn->setAutoRaise(true);
    d_->disclosureBtn->setArrowType(Qt::RightArrow);
    d_->disclosureBtn->setFixedSize(kHeaderButtonSize, kHeaderButtonSize);
    // Names and results are file names: never read as markup.
    d_->ruleNameLabel = new QLabel(d_->header);
    d_->ruleNameLabel->setTextFormat(Qt::PlainText);
    QFont nameFont = d_->ruleNameLabel->font();
    nameFont.setBold(true);
    d_->ruleNameLabel->setFont(nameFont);
    d_->ruleResultLabel = new QLabel(d_->header);
    d_->ruleResultLabel->setTextFormat(Qt::PlainText);
    // A long result must not widen the row.
    d_->ruleResultLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // A long name or result shows whole in its tooltip.
    CutTextToolTips::installOnLabel(d_->ruleNameLabel);
    CutTextToolTips::installOnLabel(d_->ruleResultLabel);
    d_->deleteRuleBtn = new QToolButton(d_->header);
    d_->deleteRuleBtn->setAutoRaise(true);
    // Uses the theme's remove icon, falling back to the style's close icon where the theme has
    // none.
    d_->deleteRuleBtn->setIcon(
        QIcon::fromTheme(QStringLiteral("list-remove"), style()->standardIcon(QStyle::SP_TitleBarCloseButton)));
    d_->deleteRuleBtn->setFixedSize(kHeaderButtonSize, kHeaderButtonSize);

    auto *header = new QHBoxLayout(d_->header);
    header->setContentsMargins(4, 0, 4, 0);
    header->setSpacing(6);
    header->addWidget(d_->disclosureBtn);
    header->addWidget(d_->ruleNameLabel);
    // Stretch 1 gives the result label all the spare width, which keeps the delete button at the
    // right edge.
    header->addWidget(d_->ruleResultLabel, 1);
    header->addWidget(d_->deleteRuleBtn);

    // The body keeps the kind's controls at their natural height at the top.
    d_->body = new QWidget(this);
    d_->editorArea = new QWidget(d_->body);
    auto *body = new QVBoxLayout(d_->body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(d_->editorArea);
    body->addStretch(1);
    // Hidden until showDisclosureState finds the disclosure button checked.
    d_->body->hide();

    // clicked is sent only for user clicks, not for the setChecked in refreshFromRule, so this is
    // where the user's choice reaches the rule. Without a rule the arrow and body still switch,
    // but nothing is stored.
    connect(d_->disclosureBtn, &QToolButton::clicked, this, [this](bool checked) {
        if (RenamingRulePtr rule = objectValue())
            rule->setDisclosureBtnMode(checked);
        showDisclosureState();
        Q_EMIT disclosureBtnClicked(this);
    });
    // The fill follows the button whoever switches it.
    d_->disclosureBtn->installEventFilter(this);
    connect(d_->deleteRuleBtn, &QToolButton::clicked, this, [this] { Q_EMIT deleteRuleBtnClicked(this); });
    layoutParts();
}

RuleTableCellView::~RuleTableCellView() = default;

RenamingRulePtr RuleTableCellView::objectValue() const
{
    return d_->binder.rule();
}

void RuleTableCellView::setObjectValue(const RenamingRulePtr &rule)
{
    // The rule is set first so that refreshFromRule and the binder's refresh both read the new
    // rule.
    d_->binder.setRule(rule);
    refreshFromRule();
}

QAbstractButton *RuleTableCellView::disclosureBtn() const { return d_->disclosureBtn; }
QLabel *RuleTableCellView::ruleResultLabel() const { return d_->ruleResultLabel; }
QLabel *RuleTableCellView::ruleNameLabel() const { return d_->ruleNameLabel; }
QAbstractButton *RuleTableCellView::deleteRuleBtn() const { return d_->deleteRuleBtn; }
QWidget *RuleTableCellView::editorArea() const { return d_->editorArea; }
RuleOptionBinder &RuleTableCellView::binder() const { return d_->binder; }

int RuleTableCellView::expandedHeight() const
{
    return d_->expandedHeight;
}

void RuleTableCellView::setExpandedHeight(int height)
{
    // Clamped to the header height: a request of 10 gives 25, and one of 140 stays 140. The body
    // is laid out again at once, and updateGeometry tells the layout that the size hint changed.
    d_->expandedHeight = std::max(height, kCollapsedHeight);
    layoutParts();
    updateGeometry();
}

void RuleTableCellView::refreshFromRule()
{
    const RenamingRulePtr rule = objectValue();
    // Without a rule the controls keep whatever they showed last.
    if (!rule)
        return;
    d_->ruleNameLabel->setText(rule->name());
    {
        // Blocks the button's signals, such as toggled, so a change coming from the model reaches
        // none of the button's listeners.
        const QSignalBlocker blocker(d_->disclosureBtn);
        d_->disclosureBtn->setChecked(rule->disclosureBtnMode());
    }
    // Disabling the button for a disabled rule also brings in the grey fill, through eventFilter
    // and paintEvent.
    d_->disclosureBtn->setEnabled(rule->enabled());
    showDisclosureState();
    // The header is set before the binder shows every bound option; neither step writes to the
    // rule.
    d_->binder.refresh();
    update();
}

void RuleTableCellView::showDisclosureState()
{
    const bool expanded = d_->disclosureBtn->isChecked();
    d_->disclosureBtn->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    // Collapsed, the controls are out of sight: keep them out of the focus chain too.
    d_->body->setVisible(expanded);
}

QMenu *RuleTableCellView::popMetaContextMenuForButton(QAbstractButton *button,
                                                      std::function<void(const MetaMenuItem &)> selection,
                                                      quint32 popMetaMenuMode)
{
    QMenu *menu = MetaTokenMenu::build(popMetaMenuMode, this);
    // The callback is moved into one shared copy that every action's slot captures. An empty
    // callback makes the slots do nothing.
    const auto choose = std::make_shared<std::function<void(const MetaMenuItem &)>>(std::move(selection));
    const QList<QAction *> actions = menu->findChildren<QAction *>();
    for (QAction *action : actions) {
        // Actions for which itemForAction gives no item get no slot.
        if (const std::optional<MetaMenuItem> item = MetaTokenMenu::itemForAction(action)) {
            connect(action, &QAction::triggered, this, [choose, item = *item] {
                if (*choose)
                    (*choose)(item);
            });
        }
    }
    return popUpMenuForButton(menu, button);
}

QMenu *RuleTableCellView::popUpMenuForButton(QMenu *menu, QAbstractButton *button)
{
    // deleteLater on hide frees the menu however it closes, so a caller must not use the returned
    // pointer after that.
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    // The default position is the button's bottom-left corner in screen coordinates, so the menu
    // drops below it; without a button it is the pointer.
    QPoint at = button ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos();
    // When the pointer is over the button, the menu opens right at the pointer instead.
    if (button && button->rect().contains(button->mapFromGlobal(QCursor::pos())))
        at = QCursor::pos();
    menu->popup(at);
    return menu;
}

void RuleTableCellView::insertMetaMenuItem(JNTextView *textView, const MetaMenuItem &item)
{
    if (!textView)
        return;
    // A regex group reference goes in as literal text; any other item goes in as a token.
    if (item.tag == MetaMenuItem::RegExGroup)
        textView->insertPlainText(item.key);
    else
        textView->insertToken(item.key);
}

void RuleTableCellView::prepareTokenButton(QAbstractButton *button)
{
    if (button)
        button->setFocusPolicy(Qt::NoFocus);
}

void RuleTableCellView::propagateBtnStateForRadioGroupOfRadioButton(QAbstractButton *radio)
{
    d_->binder.propagateBtnStateForRadioGroupOfRadioButton(radio);
}

QSize RuleTableCellView::sizeHint() const
{
    // The width covers the wider of header and body, and the height is always the expanded height;
    // the table's row height decides how much of it shows.
    const int width = std::max(d_->header->sizeHint().width(), d_->body->sizeHint().width());
    return {width, d_->expandedHeight};
}

QSize RuleTableCellView::minimumSizeHint() const
{
    // Shrinks no further than the header's width and the bare header height, so a collapsed row
    // fits in 25.
    return {d_->header->minimumSizeHint().width(), kCollapsedHeight};
}

QColor RuleTableCellView::controlBackdrop() const
{
    return d_->disclosureBtn->isEnabled() ? ThemeColors::viewBackground(palette())
                                          : ThemeColors::disabledFill(palette());
}

void RuleTableCellView::paintEvent(QPaintEvent *event)
{
    // Only the disabled state paints a fill; enabled rows paint none of their own.
    if (!d_->disclosureBtn->isEnabled()) {
        QPainter painter(this);
        painter.fillRect(event->rect(), controlBackdrop());
    }
    QWidget::paintEvent(event);
}

void RuleTableCellView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

bool RuleTableCellView::eventFilter(QObject *watched, QEvent *event)
{
    // The fill depends on the button's enabled state alone, so each switch of that state, whatever
    // caused it, triggers a repaint.
    if (watched == d_->disclosureBtn && event->type() == QEvent::EnabledChange)
        update();
    return QWidget::eventFilter(watched, event);
}

void RuleTableCellView::layoutParts()
{
    // The header is always the top 25 points; the body is laid out for the
    // expanded height even while the row shows the header alone.
    d_->header->setGeometry(0, 0, width(), kCollapsedHeight);
    // The body runs from below the header to the larger of the expanded height and the real
    // height. With an expanded height of 140 and a collapsed row of 25, the body is 115 high and
    // lies out of sight; in a row stretched to 200 it gets 175.
    const int bodyHeight = std::max(d_->expandedHeight, height()) - kCollapsedHeight;
    d_->body->setGeometry(0, kCollapsedHeight, width(), bodyHeight);
}

} // namespace quillon
