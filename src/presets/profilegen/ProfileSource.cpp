/*
 * Turns one JSON source of shipped profiles into validated entries, then into renaming rules and
 * their archived bytes. readFromFile checks the top-level shape and kind, then hands each profile
 * object to EntryReader. EntryReader rejects unknown keys and bad values and loads AppleScript
 * text from a file beside the JSON. The resulting source holds the kind and the entries in file
 * order. makeRule builds a RegEx or AppleScript rule from one entry, writing its name, description
 * and examples into the rule, and archiveData wraps that rule in the profile archive format.
 */
#include "presets/profilegen/ProfileSource.h"

#include "engine/RuleRegistry.h"
#include "engine/rules/RenamingRuleAppleScript.h"
#include "engine/rules/RenamingRuleRegEx.h"
#include "presets/RuleProfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace quillon {

namespace {

// Appended to each profile's name in the RegEx description title and in the script's first comment
// line.
const QString kAuthor = QStringLiteral(" - by: Quillon");

// Nothing is returned only when the file cannot be opened.
std::optional<QByteArray> readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// Reads one profile object; false with `error` set when it is unusable.
class EntryReader
{
public:
    // baseFolder is the folder of the JSON file, against which script paths are resolved.
    EntryReader(ProfileKind kind, const QString &baseFolder) : kind_(kind), baseFolder_(baseFolder) {}

    bool read(const QJsonObject &object, ProfileSourceEntry &entry, QString &error) const
    {
        // These are the keys each kind may use. Any other key, even a misspelt optional one, fails
        // the entry.
        const QStringList allowed = kind_ == ProfileKind::RegEx
            ? QStringList{u"name"_qs, u"description"_qs, u"examples"_qs, u"pattern"_qs, u"replacement"_qs,
                          u"caseSensitive"_qs, u"ignoreExtension"_qs}
            : QStringList{u"name"_qs, u"description"_qs, u"examples"_qs, u"script"_qs};
        for (const QString &key : object.keys()) {
            if (!allowed.contains(key)) {
                error = QStringLiteral("unknown key \"%1\"").arg(key);
                return false;
            }
        }
        if (!text(object, u"name"_qs, entry.name, error) || !text(object, u"description"_qs, entry.description, error))
            return false;
        // A name becomes a file name, so surrounding spaces, a slash or a leading dot are refused:
        // "Trim" passes, while " Trim" and ".Trim" fail.
        if (entry.name.trimmed() != entry.name || entry.name.contains(u'/') || entry.name.startsWith(u'.')) {
            error = QStringLiteral("the name \"%1\" is no file name").arg(entry.name);
            return false;
        }
        if (entry.description.isEmpty()) {
            error = QStringLiteral("\"%1\" has no description").arg(entry.name);
            return false;
        }
        if (!examples(object, entry, error))
            return false;
        if (kind_ == ProfileKind::RegEx)
            return regEx(object, entry, error);
        QString scriptPath;
        if (!text(object, u"script"_qs, scriptPath, error))
            return false;
        // The script path is relative to the JSON file's folder; an absolute path is kept as it
        // stands by QDir::filePath.
        const std::optional<QByteArray> bytes = readBytes(QDir(baseFolder_).filePath(scriptPath));
        if (!bytes) {
            error = QStringLiteral("cannot read the script \"%1\"").arg(scriptPath);
            return false;
        }
        // The script is read as UTF-8, and one holding only white space is refused like an empty
        // one.
        entry.script = QString::fromUtf8(*bytes);
        if (entry.script.trimmed().isEmpty()) {
            error = QStringLiteral("the script of \"%1\" is empty").arg(entry.name);
            return false;
        }
        return true;
    }

private:
    // Takes a string value; a missing key or a non-string fails. Empty text fails unless
    // mayBeEmpty is set, and the message says which rule applied: "\"pattern\" must be a non-empty
    // text" versus "\"replacement\" must be a text".
    static bool text(const QJsonObject &object, const QString &key, QString &out, QString &error, bool mayBeEmpty = false)
    {
        const QJsonValue value = object.value(key);
        if (!value.isString() || (!mayBeEmpty && value.toString().isEmpty())) {
            error = QStringLiteral("\"%1\" must be a%2 text").arg(key, mayBeEmpty ? QString() : u" non-empty"_qs);
            return false;
        }
        out = value.toString();
        return true;
    }

    static bool flag(const QJsonObject &object, const QString &key, bool &out, QString &error)
    {
        // An absent flag keeps the entry's default, which is true for both flags.
        if (!object.contains(key))
            return true;
        const QJsonValue value = object.value(key);
        if (!value.isBool()) {
            error = QStringLiteral("\"%1\" must be true or false").arg(key);
            return false;
        }
        out = value.toBool();
        return true;
    }

    static bool examples(const QJsonObject &object, ProfileSourceEntry &entry, QString &error)
    {
        // A missing, non-array or empty examples value fails with one message.
        const QJsonValue value = object.value(u"examples"_qs);
        if (!value.isArray() || value.toArray().isEmpty()) {
            error = QStringLiteral("\"%1\" needs at least one example").arg(entry.name);
            return false;
        }
        QSet<QString> inputs;
        for (const QJsonValue &item : value.toArray()) {
            const QJsonObject pair = item.toObject();
            ProfileExample example;
            // Each example must be an object with exactly the keys from and to, both non-empty
            // text. The message from text() is replaced by one naming the entry.
            if (!item.isObject() || pair.size() != 2 || !text(pair, u"from"_qs, example.from, error)
                || !text(pair, u"to"_qs, example.to, error)) {
                error = QStringLiteral("an example of \"%1\" is not {\"from\": ..., \"to\": ...}").arg(entry.name);
                return false;
            }
            // Two examples with the same input fail even when their outputs differ; the comparison
            // is exact, case included.
            if (inputs.contains(example.from)) {
                error = QStringLiteral("\"%1\" has the example \"%2\" twice").arg(entry.name, example.from);
                return false;
            }
            inputs.insert(example.from);
            entry.examples.append(example);
        }
        return true;
    }

    static bool regEx(const QJsonObject &object, ProfileSourceEntry &entry, QString &error)
    {
        // The pattern must be non-empty, but the replacement may be empty, so a profile can delete
        // what it matches. Both flags are optional.
        return text(object, u"pattern"_qs, entry.pattern, error)
            && text(object, u"replacement"_qs, entry.replacement, error, true)
            && flag(object, u"caseSensitive"_qs, entry.caseSensitive, error)
            && flag(object, u"ignoreExtension"_qs, entry.ignoreExtension, error);
    }

    ProfileKind kind_;
    QString baseFolder_;
};

} // namespace

std::optional<ProfileSource> ProfileSource::readFromFile(const QString &path, QString *error)
{
    QString message;
    // Every failure message starts with the path, as in "sets/RegEx.json: holds no profiles". It
    // is written only when the caller passed an error pointer.
    auto fail = [&](const QString &why) -> std::optional<ProfileSource> {
        if (error)
            *error = path + u": "_qs + why;
        return std::nullopt;
    };
    const std::optional<QByteArray> bytes = readBytes(path);
    if (!bytes)
        return fail(u"cannot be read"_qs);
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(QStringLiteral("%1 at offset %2").arg(parseError.errorString()).arg(parseError.offset));
    const QJsonObject root = document.object();
    // The root must have exactly two keys, one of them a profiles array.
    if (!document.isObject() || root.size() != 2 || !root.value(u"profiles"_qs).isArray())
        return fail(u"must be {\"kind\": ..., \"profiles\": [...]}"_qs);

    ProfileSource source;
    const QString kind = root.value(u"kind"_qs).toString();
    // The kind is compared exactly as ProfileKindInfo spells it, case included.
    if (kind == ProfileKindInfo::of(ProfileKind::RegEx).kindWord)
        source.kind_ = ProfileKind::RegEx;
    else if (kind == ProfileKindInfo::of(ProfileKind::AppleScript).kindWord)
        source.kind_ = ProfileKind::AppleScript;
    else
        return fail(u"\"kind\" must be \"RegEx\" or \"AppleScript\""_qs);

    // Scripts are looked up beside the JSON file, whatever the current directory.
    const EntryReader reader(source.kind_, QFileInfo(path).absolutePath());
    QSet<QString> names;
    for (const QJsonValue &item : root.value(u"profiles"_qs).toArray()) {
        ProfileSourceEntry entry;
        if (!item.isObject())
            return fail(u"every profile must be an object"_qs);
        if (!reader.read(item.toObject(), entry, message))
            return fail(message);
        // Names must be unique within one source, compared exactly, because each one gives a
        // profile's file name.
        if (names.contains(entry.name))
            return fail(QStringLiteral("two profiles are named \"%1\"").arg(entry.name));
        names.insert(entry.name);
        source.profiles_.append(entry);
    }
    // An empty profiles array is refused.
    if (source.profiles_.isEmpty())
        return fail(u"holds no profiles"_qs);
    return source;
}

QString ProfileSource::kindName() const
{
    return ProfileKindInfo::of(kind_).kindWord;
}

QString ProfileSource::extension() const
{
    return ProfileKindInfo::of(kind_).extension;
}

QString ProfileSource::fileName(const ProfileSourceEntry &entry) const
{
    // For example, the name "Trim Spaces" with extension "qur" gives "Trim Spaces.qur".
    return entry.name + u'.' + extension();
}

QString ProfileSource::exampleLines(const ProfileSourceEntry &entry)
{
    QStringList lines;
    for (const ProfileExample &example : entry.examples)
        lines.append(QStringLiteral("Example: \"%1\" -> \"%2\"").arg(example.from, example.to));
    return lines.join(u'\n');
}

QString ProfileSource::scriptComment(const ProfileSourceEntry &entry)
{
    // The comment is a first line with name and author, a blank line, then the description, each
    // prefixed with the AppleScript comment marker "--".
    QString comment = u"-- "_qs + entry.name + kAuthor + u"\n\n-- "_qs + entry.description + u'\n';
    // Each example line gets its own marker. With no examples, split yields one empty string, so a
    // single bare "-- " line is written.
    for (const QString &line : exampleLines(entry).split(u'\n'))
        comment += u"-- "_qs + line + u'\n';
    return comment;
}

RenamingRulePtr ProfileSource::makeRule(const ProfileSourceEntry &entry) const
{
    RenamingRulePtr rule;
    if (kind_ == ProfileKind::RegEx) {
        rule = RuleRegistry::shared().create(u"RenamingRuleRegEx"_qs);
        // The pattern and replacement are stored as attributed strings under the rule's option
        // names.
        rule->setOption(u"regExCustomReplaceText"_qs, QVariant::fromValue(AttributedString(entry.pattern)));
        rule->setOption(u"regExCustomWithText"_qs, QVariant::fromValue(AttributedString(entry.replacement)));
        // The description title is the name with the author suffix; its body is the description,
        // then the example lines on a new line.
        rule->setOption(u"regExDescription"_qs,
                        QVariant::fromValue(RenamingRuleRegEx::createDescriptionStringWithTitle(
                            entry.name + kAuthor, entry.description + u'\n' + exampleLines(entry))));
        rule->setOption(u"regExCaseSensitiveCheckBox"_qs, entry.caseSensitive);
        rule->setOption(u"regExIgnoreFileExtensionCheckBox"_qs, entry.ignoreExtension);
    } else {
        rule = RuleRegistry::shared().create(u"RenamingRuleAppleScript"_qs);
        // The generated comment and a blank line come before the script, and the code is made to
        // end with a newline.
        QString code = scriptComment(entry) + u'\n' + entry.script;
        if (!code.endsWith(u'\n'))
            code += u'\n';
        rule->setOption(u"appleScriptCode"_qs, code);
    }
    // Both kinds take the entry's name as the rule name.
    rule->setName(entry.name);
    // The editor row the profile is loaded into stays open.
    rule->setDisclosureBtnMode(true);
    return rule;
}

QByteArray ProfileSource::archiveData(const ProfileSourceEntry &entry) const
{
    return RuleProfile::archivedDataWithRule(makeRule(entry));
}

} // namespace quillon
