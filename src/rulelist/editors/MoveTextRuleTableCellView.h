#pragma once

#include "rulelist/RuleTableCellView.h"
#include "rulelist/TokenFieldDelegate.h"

#include <memory>

namespace Ui {
class MoveTextRuleTableCellView;
}

namespace quillon {

class TokenField;

// The Move Text row: the list of range strings as tokens, and a builder of
// two radio groups (where a range starts and where it ends) whose Add
// button appends one range string to the list.
class MoveTextRuleTableCellView : public RuleTableCellView, public TokenFieldDelegate
{
    Q_OBJECT

public:
    explicit MoveTextRuleTableCellView(QWidget *parent = nullptr);
    ~MoveTextRuleTableCellView() override;

    TokenField *myTokenField() const;

    // The range string of the builder's controls, their texts as typed.
    QString stringForActiveSettings() const;
    // One side in the occurrence form, from the texts of the anchor, the
    // direction, the occurrence and the shift fields.
    static QString stringForCharText(const QString &charText, const QString &from, const QString &occurence,
                                     const QString &shift);
    // The number with its English ordinal suffix, whatever the locale (the
    // range grammar reads English only): 1st, 2nd, 3rd, 11th, -1st.
    static QString getOrdinalTextFor(qint64 number);
    // Tokens on the clipboard as plain text: "%%" before and after each,
    // with every "%%" taken out of its text.
    static QString pasteboardFormOfTokens(const QStringList &tokens);

    // The Add button: appends the builder's range string to the list.
    void moveTextAddTextRangeToTokenField();

    // TokenFieldDelegate
    TokenStyle styleForRepresentedObject(const QString &token) override;
    QString displayStringForRepresentedObject(const QString &token) override;
    QStringList shouldAddObjects(const QStringList &tokens, int index) override;
    bool writeRepresentedObjects(const QStringList &tokens, QMimeData *data) override;

private:
    void awakeFromNib();
    QString sideForGroup(bool start) const;

    std::unique_ptr<Ui::MoveTextRuleTableCellView> ui_;
};

} // namespace quillon
