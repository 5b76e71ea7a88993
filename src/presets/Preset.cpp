/*
 * Converts a Preset to and from a keyed archive: loading unarchives a file or bytes with a class
 * table of Preset plus every rule kind, which builds the root through initWithCoder, and saving
 * encodes this object as the root through encodeWithCoder. Decoding is strict about types: a
 * present key of the wrong kind, or any rule that does not decode, gives no preset at all, while
 * an absent key keeps its default.
 */
#include "presets/Preset.h"

#include "platform/FileNameCodec.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "util/KVFileUtil.h"

namespace quillon {

namespace {

const QString kRulesKey = QStringLiteral("rules");
const QString kCommentsKey = QStringLiteral("comments");
const QString kVersionKey = QStringLiteral("presetVersion");

} // namespace

std::shared_ptr<Preset> Preset::initWithRules(const RuleList &rules, const std::optional<QString> &comments)
{
    auto preset = std::make_shared<Preset>();
    preset->rules_ = rules;
    preset->comments_ = comments.value_or(QStringLiteral(""));
    // A new preset records the current version, so its saved file carries presetVersion 1.
    preset->presetVersion_ = QVariant::fromValue(kCurrentVersion);
    return preset;
}

std::shared_ptr<Preset> Preset::initFromFile(const QString &path)
{
    const QVariant root = KeyedUnarchiver::unarchiveObjectWithFile(path, archiveClasses());
    // A root that is not an archived object gives null; dynamic_pointer_cast also gives null for
    // an object of another class.
    if (root.metaType() != QMetaType::fromType<KeyedCodingPtr>())
        return nullptr;
    return std::dynamic_pointer_cast<Preset>(root.value<KeyedCodingPtr>());
}

std::shared_ptr<Preset> Preset::initFromFile(const QUrl &url)
{
    // Only local file URLs are read; any other URL gives null.
    return url.isLocalFile() ? initFromFile(pathOfFileUrl(url)) : nullptr;
}

std::shared_ptr<Preset> Preset::fromArchiveData(const QByteArray &data)
{
    const QVariant root = KeyedUnarchiver::unarchiveObjectWithData(data, archiveClasses());
    if (root.metaType() != QMetaType::fromType<KeyedCodingPtr>())
        return nullptr;
    return std::dynamic_pointer_cast<Preset>(root.value<KeyedCodingPtr>());
}

bool Preset::saveToFile(const QString &path) const
{
    // A shared_ptr to this object for the archive's root, owning nothing.
    const KeyedCodingPtr self(std::shared_ptr<void>(), const_cast<Preset *>(this));
    const QByteArray bytes = KeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(self));
    // An empty archive counts as a failure, and then nothing is written.
    return !bytes.isEmpty() && KVFileUtil::writeDataAtomically(path, bytes);
}

bool Preset::saveToFile(const QUrl &url) const
{
    return url.isLocalFile() && saveToFile(pathOfFileUrl(url));
}

qint64 Preset::presetVersionNumber() const
{
    return RenamingRule::integerValue(presetVersion_);
}

void Preset::encodeWithCoder(KeyedArchiver &coder) const
{
    QVariantList rules;
    rules.reserve(rules_.size());
    for (const RenamingRulePtr &rule : rules_)
        rules.append(QVariant::fromValue<KeyedCodingPtr>(rule));
    coder.encodeObject(rules, kRulesKey);
    coder.encodeObject(comments_, kCommentsKey);
    coder.encodeObject(presetVersion_, kVersionKey);
}

std::shared_ptr<Preset> Preset::initWithCoder(KeyedUnarchiver &coder)
{
    auto preset = std::make_shared<Preset>();
    const QVariant rules = coder.decodeObjectForKey(kRulesKey);
    const QVariant comments = coder.decodeObjectForKey(kCommentsKey);
    const QVariant version = coder.decodeObjectForKey(kVersionKey);
    // All three keys are decoded before this check, so a failure in any of them rejects the whole
    // preset.
    if (coder.failed())
        return nullptr;
    if (rules.isValid()) {
        if (rules.typeId() != QMetaType::QVariantList)
            return nullptr;
        for (const QVariant &item : rules.toList()) {
            RenamingRulePtr rule = RenamingRule::fromArchivedValue(item);
            if (!rule)
                return nullptr;
            preset->rules_.append(rule);
        }
    }
    if (comments.isValid()) {
        if (comments.typeId() != QMetaType::QString)
            return nullptr;
        preset->comments_ = comments.toString();
    }
    if (version.isValid()) {
        const int id = version.typeId();
        // Integers, doubles and booleans are kept unchanged for presetVersionNumber to read; any
        // other type rejects the preset.
        if (id != QMetaType::LongLong && id != QMetaType::Double && id != QMetaType::Bool)
            return nullptr;
        preset->presetVersion_ = version;
    }
    return preset;
}

KeyedClassTable Preset::archiveClasses()
{
    KeyedClassTable table = RenamingRule::archiveClasses();
    // The factory returns initWithCoder's result, so a damaged preset comes back as null.
    table.insert(QStringLiteral("Preset"), [](KeyedUnarchiver &coder) -> KeyedCodingPtr { return initWithCoder(coder); });
    return table;
}

} // namespace quillon
