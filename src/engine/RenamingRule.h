#pragma once

#include "engine/File.h"
#include "platform/AttributedString.h"
#include "platform/KeyedCoding.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <memory>

namespace quillon {

// Owner of rules (the rules controller), told of every option change. Rules
// hold it weakly: the handle is cleared when the delegate is destroyed.
class RenamingRuleDelegate
{
public:
    RenamingRuleDelegate();
    virtual ~RenamingRuleDelegate();
    RenamingRuleDelegate(const RenamingRuleDelegate &) = delete;
    RenamingRuleDelegate &operator=(const RenamingRuleDelegate &) = delete;

    virtual void didChangeRuleSettings() = 0;

    using Handle = std::shared_ptr<RenamingRuleDelegate *>;
    const Handle &weakHandle() const { return handle_; }

private:
    Handle handle_;
};

// Base of every renaming rule. A kind declares its own options in one table
// (name, type, default, in declaration order); the base stores, observes and
// archives them. Options whose names begin with "no_observe_" are run-time
// state: neither observed nor archived.
class RenamingRule : public KeyedCoding
{
public:
    enum class OptionType { Flag, Integer, Text, AttributedText, TextList };
    struct OptionSpec
    {
        QString name;
        OptionType type;
        QVariant defaultValue;
    };

    virtual ~RenamingRule();
    RenamingRule(const RenamingRule &) = delete;
    RenamingRule &operator=(const RenamingRule &) = delete;

    // "RenamingRule" followed by the kind's identifier.
    virtual QString className() const = 0;
    // The kind's own options in declaration order ("no_observe_" ones included).
    virtual const QList<OptionSpec> &optionSpecs() const = 0;

    // The new name for `name` (the name so far) of `file` within `files`.
    virtual QString applyRuleWithString(const QString &name, const File &file, const FileList &files) = 0;
    // Whether the extension is set aside before this rule is applied.
    virtual bool shouldIgnoreFileExtension() const;
    // Called once per preview pass before the rule is applied to any item;
    // kinds may cache what stays fixed for the pass. Between prepareForPass
    // and finishPass the rule is applied to several items at once, on
    // several threads: applyRuleWithString must then change nothing but
    // atomics or state of its own thread.
    virtual void prepareForPass(const FileList &files);
    // Called once per preview pass after the rule has been applied to every item.
    virtual void finishPass();
    // The cancel flag of the pass under way, or null; set around
    // prepareForPass and finishPass. Kinds whose work on one item may take
    // long stop it when the flag is set.
    void setPassCancelFlag(const std::atomic<bool> *cancel) { passCancel_ = cancel; }
    const std::atomic<bool> *passCancelFlag() const { return passCancel_; }

    bool enabled() const;
    void setEnabled(bool enabled) { enabled_ = enabled; }
    const QVariant &enabledValue() const { return enabled_; }
    void setEnabledValue(const QVariant &value) { enabled_ = value; }

    bool disclosureBtnMode() const;
    void setDisclosureBtnMode(bool mode) { disclosureBtnMode_ = mode; }
    const QVariant &disclosureBtnModeValue() const { return disclosureBtnMode_; }
    void setDisclosureBtnModeValue(const QVariant &value) { disclosureBtnMode_ = value; }

    const QString &name() const { return name_; }
    void setName(const QString &name) { name_ = name; }

    RenamingRuleDelegate *delegate() const;
    void setDelegate(RenamingRuleDelegate *delegate);

    // Options by name (bindings, archives) and by index (the kinds' hot path).
    int optionIndex(const QString &name) const;
    QVariant option(const QString &name) const;
    void setOption(const QString &name, const QVariant &value);
    const QVariant &optionAt(int index) const;
    void setOptionAt(int index, const QVariant &value);
    static bool isObservedOption(const QString &name);
    QStringList archivedOptionNames() const;

    // Typed reads: an absent or unusable value reads as NO, 0, the empty text
    // or the empty list.
    bool flagAt(int index) const { return flagValue(optionAt(index)); }
    qint64 integerAt(int index) const { return integerValue(optionAt(index)); }
    QString textAt(int index) const { return textValue(optionAt(index)); }
    AttributedString attributedTextAt(int index) const { return attributedTextValue(optionAt(index)); }
    QStringList textListAt(int index) const { return textListValue(optionAt(index)); }

    static bool flagValue(const QVariant &value);
    static qint64 integerValue(const QVariant &value); // saturates at the 64-bit range
    static QString textValue(const QVariant &value);
    static AttributedString attributedTextValue(const QVariant &value);
    static QStringList textListValue(const QVariant &value);

    // Tokens in rule text.
    static AttributedString createAttrStringFromTokens(const QString &plain);
    static QString parseAttrStringWithTokens(const AttributedString &text, const File &file);
    static QString parseAttrStringWithTokens(const QVariant &text, const File &file);

    // Keyed archiving, stored under className(): "disclosureBtnMode",
    // "enabled", "name", then every archived option under its name.
    QString archiveClassName() const override { return className(); }
    QStringList archiveSuperclasses() const override;
    void encodeWithCoder(KeyedArchiver &coder) const override;
    // Reads the archived keys into a rule that holds its defaults: a missing
    // key reads as absent, extra keys are ignored. False when a value has a
    // type the property cannot hold.
    bool initWithCoder(KeyedUnarchiver &coder);
    // The kinds of the registry, for reading archives that hold rules.
    static KeyedClassTable archiveClasses();
    // The rule an unarchived value holds, or null.
    static std::shared_ptr<RenamingRule> fromArchivedValue(const QVariant &value);

    // Position arithmetic; positions are UTF-16 insertion points.
    static qint64 calculatePositionFor(const QString &text, const QVariant &startRadio, const QVariant &endRadio,
                                       const QVariant &posFromStartRadio, const QVariant &posFromEndRadio,
                                       const QVariant &charTextRadio, const QVariant &posFromStart,
                                       const QVariant &posFromEnd, const QVariant &charText,
                                       const QVariant &charTextFrom, const QVariant &charTextOccurence,
                                       const QVariant &charTextShift);
    static qint64 getSubStringPosition(const QString &anchor, const QString &text, qint64 occurence, bool fromEnd);
    static qint64 safePositionForString(const QString &text, qint64 position);

protected:
    RenamingRule();
    // Sets every declared option to its default; kinds call it from their
    // constructor (no delegate is set yet, so nothing is sent).
    void initOptions();

private:
    void notifyChange(int index);

    QVariant enabled_;
    QVariant disclosureBtnMode_;
    QString name_;
    RenamingRuleDelegate::Handle delegate_;
    QList<QVariant> options_;
    const std::atomic<bool> *passCancel_ = nullptr;
};

using RenamingRulePtr = std::shared_ptr<RenamingRule>;
using RuleList = QList<RenamingRulePtr>;

} // namespace quillon
