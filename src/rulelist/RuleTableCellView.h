#pragma once

#include "engine/RenamingRule.h"
#include "platform/widgets/ControlBackdrop.h"
#include "rulelist/MetaMenuItem.h"
#include "rulelist/PopMetaMenuMode.h"

#include <QWidget>

#include <functional>
#include <memory>

class QAbstractButton;
class QLabel;
class QMenu;

namespace quillon {

class JNTextView;
class RuleOptionBinder;

// The editor view of one rule row: a header line (disclosure button, rule
// name, result label, delete button) above the kind's controls. The view is
// laid out at its expanded height; the table's row height shows the header
// alone (25) or the whole editor.
class RuleTableCellView : public QWidget, public ControlBackdrop
{
    Q_OBJECT

public:
    static constexpr int kCollapsedHeight = 25;

    explicit RuleTableCellView(QWidget *parent = nullptr);
    ~RuleTableCellView() override;

    // The row's rule (the view holds it weakly). Setting it refreshes every
    // control from the rule without writing anything back.
    RenamingRulePtr objectValue() const;
    void setObjectValue(const RenamingRulePtr &rule);

    QAbstractButton *disclosureBtn() const;
    QLabel *ruleResultLabel() const;
    QLabel *ruleNameLabel() const;
    QAbstractButton *deleteRuleBtn() const;
    // Where a kind's controls go, below the header. They keep their natural
    // height, top-aligned, whatever the row's height; the area is shown
    // while the rule's row is expanded.
    QWidget *editorArea() const;

    // Height of the whole view when the row is expanded (the kind's); the
    // base alone has no controls and stays at the collapsed height.
    int expandedHeight() const;
    void setExpandedHeight(int height);

    // The bindings of the kind's controls to the rule's options.
    RuleOptionBinder &binder() const;

    // Model-to-view refresh of the header (name, disclosure state, whether
    // the rule is enabled) and of every bound control; writes nothing.
    virtual void refreshFromRule();
    // A preview pass has run the rule; shows what the pass left in its
    // run-time state (options a pass sets without notifying).
    virtual void passDidFinish() {}

    // The table's selection highlight never changes the editor's colours.
    void setBackgroundStyle(int) {}

    // Pops up the token menu of the mode over the button; a chosen item is
    // handed to `selection`. The menu deletes itself when it closes.
    QMenu *popMetaContextMenuForButton(QAbstractButton *button,
                                       std::function<void(const MetaMenuItem &)> selection, quint32 popMetaMenuMode);
    // Pops the menu up below the button, or at the pointer when it is over
    // the button (at the pointer without a button); the menu deletes itself
    // when it closes.
    static QMenu *popUpMenuForButton(QMenu *menu, QAbstractButton *button);
    // What a chosen token item does in a text view: a metadata or sequence
    // item becomes a token, a group reference plain text, at the insertion
    // point, replacing any selection.
    static void insertMetaMenuItem(JNTextView *textView, const MetaMenuItem &item);
    // Token buttons never take the focus, so the text view keeps it and a
    // chosen token goes to the view being edited.
    static void prepareTokenButton(QAbstractButton *button);

    // Writes the state of every button of the radio's group into the rule
    // (the radio buttons' shared click action; the binder calls it).
    void propagateBtnStateForRadioGroupOfRadioButton(QAbstractButton *radio);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // What lies under the controls: the table's row colour, or the grey fill.
    QColor controlBackdrop() const override;

Q_SIGNALS:
    void disclosureBtnClicked(quillon::RuleTableCellView *view);
    void deleteRuleBtnClicked(quillon::RuleTableCellView *view);

protected:
    // A row whose disclosure button is disabled is drawn on a grey fill.
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showDisclosureState();
    void layoutParts();

    struct Private;
    std::unique_ptr<Private> d_;
};

} // namespace quillon
