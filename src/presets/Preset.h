#pragma once

#include "engine/RenamingRule.h"
#include "platform/KeyedCoding.h"

#include <QString>
#include <QUrl>
#include <QVariant>

#include <memory>
#include <optional>

namespace quillon {

// The stored form of a rule list: one keyed archive per preset whose root is
// a Preset with "rules", "comments" and "presetVersion".
class Preset : public KeyedCoding
{
public:
    static constexpr qint64 kCurrentVersion = 1;

    Preset() = default;

    // initWithRules:comments: a new list holding the same rule objects; no
    // comments give the empty text; version 1.
    static std::shared_ptr<Preset> initWithRules(const RuleList &rules,
                                                 const std::optional<QString> &comments = std::nullopt);
    // The preset the file holds, or null: no file, not a keyed archive, a
    // class we do not have, or a root that is not a preset.
    static std::shared_ptr<Preset> initFromFile(const QString &path);
    static std::shared_ptr<Preset> initFromFile(const QUrl &url);
    static std::shared_ptr<Preset> fromArchiveData(const QByteArray &data);

    // Written to a temporary file beside the target and renamed over it, so
    // a failed write leaves an old file as it was.
    bool saveToFile(const QString &path) const;
    bool saveToFile(const QUrl &url) const;

    const RuleList &rules() const { return rules_; }
    void setRules(const RuleList &rules) { rules_ = rules; }
    const QString &comments() const { return comments_; }
    void setComments(const QString &comments) { comments_ = comments; }
    // Absent when the archive had none.
    const QVariant &presetVersion() const { return presetVersion_; }
    void setPresetVersion(const QVariant &version) { presetVersion_ = version; }
    // The version for comparisons: an absent one counts as 0.
    qint64 presetVersionNumber() const;

    QString archiveClassName() const override { return QStringLiteral("Preset"); }
    void encodeWithCoder(KeyedArchiver &coder) const override;
    static std::shared_ptr<Preset> initWithCoder(KeyedUnarchiver &coder);
    // Preset and every rule kind.
    static KeyedClassTable archiveClasses();

private:
    RuleList rules_;
    QString comments_ = QStringLiteral("");
    QVariant presetVersion_;
};

using PresetPtr = std::shared_ptr<Preset>;

} // namespace quillon
