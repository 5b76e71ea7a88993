/*
 * Builds shared inputs for the text-rule benchmarks. One is a listing of camera-style file names
 * in which every item carries the same Title. The other is five renaming rules set through their
 * option keys, in the order add, replace, remove, regex, move. cameraListing returns a reference
 * to the list that testing::benchFolder holds, while fiveTextRules makes new rule objects on every
 * call.
 */
#include "BenchTextRules.h"

#include "engine/rules/RenamingRuleAddText.h"
#include "engine/rules/RenamingRuleMoveText.h"
#include "engine/rules/RenamingRuleRegEx.h"
#include "engine/rules/RenamingRuleRemoveText.h"
#include "engine/rules/RenamingRuleReplaceText.h"
#include "support/BenchFolder.h"

namespace quillon::bench {

// Files named like camera exports, each item with a Title in its metadata.
const FileList &cameraListing(int count, bool accented)
{
    // The accented form writes the word as a base letter followed by the combining accent U+0301,
    // so every name holds a decomposed character; %1 takes the item's index.
    const QString format = accented ? QStringLiteral("Cafe\u0301 IMG-copy-%1.jpg") : QStringLiteral("Trip IMG-copy-%1.jpg");
    // Every item gets the Title "Holiday", which gives the add rule's :Title: token a value to
    // insert.
    return testing::benchFolder(format, count, [](File &file) {
        file.setMeta(MetaDictionary{{QStringLiteral("Title"), QStringLiteral("Holiday")}});
    });
}

RuleList fiveTextRules()
{
    auto add = std::make_shared<RenamingRuleAddText>();
    // The text starts with a space, and the token string is turned into an attributed string, so
    // :Title: is read per file rather than inserted literally.
    add->setOption(QStringLiteral("addTextInsertText"),
                   QVariant::fromValue(RenamingRule::createAttrStringFromTokens(QStringLiteral(" :Title:"))));
    auto replace = std::make_shared<RenamingRuleReplaceText>();
    replace->setOption(QStringLiteral("replaceTextReplacedText"),
                       QVariant::fromValue(AttributedString(QStringLiteral("img"))));
    replace->setOption(QStringLiteral("replaceTextNewText"), QVariant::fromValue(AttributedString(QStringLiteral("Photo"))));
    auto remove = std::make_shared<RenamingRuleRemoveText>();
    remove->setOption(QStringLiteral("removeTextRemovedText"), QVariant::fromValue(AttributedString(QStringLiteral("copy-"))));
    auto regex = std::make_shared<RenamingRuleRegEx>();
    // Leading zeros are dropped from the first digit run, e.g. "0042" with "#$1" becomes "#42";
    // "$1" is the captured digits without the zeros.
    regex->setOption(QStringLiteral("regExCustomReplaceText"),
                     QVariant::fromValue(AttributedString(QStringLiteral("0*([0-9]+)"))));
    regex->setOption(QStringLiteral("regExCustomWithText"), QVariant::fromValue(AttributedString(QStringLiteral("#$1"))));
    auto move = std::make_shared<RenamingRuleMoveText>();
    // Three move expressions are passed as one QStringList; the rule takes them in this order.
    move->setOption(QStringLiteral("moveTextToken"),
                    QStringList{QStringLiteral("{1st '-' from end plus 1 chars --> last}"), QStringLiteral("{first --> 1 chars after start}"),
                                QStringLiteral("{first --> 1st '-' from end}")});
    return {add, replace, remove, regex, move};
}

} // namespace quillon::bench
