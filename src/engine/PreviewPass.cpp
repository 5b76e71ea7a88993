#include "engine/PreviewPass.h"

#include "engine/PathExistence.h"
#include "platform/PathUtil.h"
#include "platform/TextSearch.h"
#include "platform/UserDefaults.h"

#include <QHash>

#include <vector>

namespace quillon {

namespace {

// Nothing left after trimming spaces and tabs (line breaks count as text).
bool isEmptyOrWhitespace(const QString &s)
{
    for (QChar c : s) {
        if (c != u' ' && c != u'\t')
            return false;
    }
    return true;
}

bool isSkipState(RenamingState state)
{
    switch (state) {
    case RenamingState::SkippedSameName:
    case RenamingState::SkippedEmptyName:
    case RenamingState::SkippedDuplicateName:
    case RenamingState::SkippedExists:
        return true;
    default:
        return false;
    }
}

// A destination that differs from the item's own path in letter case only is
// no conflict when it names the item itself (a volume that ignores case) or
// nothing at all; on a case-sensitive volume it may be another file.
bool caseOnlyDestinationIsOwnItem(const QString &itemPath, const QString &destination)
{
    const auto destinationId = PathExistence::identity(destination);
    if (!destinationId)
        return true;
    const auto itemId = PathExistence::identity(itemPath);
    return itemId && *itemId == *destinationId;
}

} // namespace

QString PreviewPass::applyRules(const QString &name, const File &file, const FileList &files,
                                const RuleList &enabledRules, QStringList &results)
{
    QString current = name;
    for (const RenamingRulePtr &rule : enabledRules) {
        const QString extension = rule->shouldIgnoreFileExtension() ? path::pathExtension(current) : QString();
        if (!extension.isEmpty()) {
            const QString base = path::deletingPathExtension(current);
            QString applied = rule->applyRuleWithString(base, file, files);
            applied.reserve(applied.size() + 1 + extension.size());
            applied.append(u'.');
            applied.append(extension);
            current = std::move(applied);
        } else {
            current = rule->applyRuleWithString(current, file, files);
        }
        results.append(current);
    }
    return current;
}

qint64 PreviewPass::run(FileList &files, const RuleList &rules)
{
    return run(files, rules, UserDefaults::standard().stringValue(QLatin1String(defaults::kReplaceInvalidCharsWith)));
}

qint64 PreviewPass::run(FileList &files, const RuleList &rules, const QString &replaceInvalidCharsWith)
{
    if (files.isEmpty())
        return 0;

    RuleList enabledRules;
    for (const RenamingRulePtr &rule : rules) {
        if (rule && rule->enabled())
            enabledRules.append(rule);
    }

    // Folders first, so that shared folders are listed once for the pass.
    const qsizetype count = files.size();
    std::vector<QString> folders(count);
    PathExistence existence;
    {
        QHash<QString, int> perFolder;
        for (qsizetype i = 0; i < count; ++i) {
            files[i]->setListIndexHint(i);
            folders[i] = path::deletingLastPathComponent(files[i]->resourceUrlPath());
            ++perFolder[folders[i]];
        }
        for (auto it = perFolder.constBegin(); it != perFolder.constEnd(); ++it)
            existence.expectFolder(it.key(), it.value() * 2);
    }
    for (const RenamingRulePtr &rule : enabledRules)
        rule->prepareForPass(files);

    std::vector<bool> gone(count, false);
    bool anyGone = false;
    for (qsizetype i = 0; i < count; ++i) {
        File &file = *files[i];
        const QString &itemPath = file.resourceUrlPath();
        if (!existence.exists(itemPath)) {
            gone[i] = true;
            anyGone = true;
            continue;
        }

        QStringList results;
        results.reserve(enabledRules.size() + 1);
        const QString current = file.resourceLastComponent();
        results.append(current);
        QString name = applyRules(current, file, files, enabledRules, results);

        RenamingState state = RenamingState::Ready;
        if (name.contains(u':') || name.contains(u'/')) {
            state = RenamingState::ReadyCharsReplaced;
            name.replace(u':', replaceInvalidCharsWith);
            name.replace(u'/', replaceInvalidCharsWith);
        }
        if (isEmptyOrWhitespace(name)) {
            name = kEmptyName;
            state = RenamingState::SkippedEmptyName;
        }
        const QString destination = path::appendingPathComponent(folders[i], name);
        file.setDestinationPath(destination);
        if (destination == itemPath) {
            state = RenamingState::SkippedSameName;
        } else if (existence.exists(destination)) {
            if (!textsearch::equalsIgnoringCase(destination, itemPath)
                || !caseOnlyDestinationIsOwnItem(itemPath, destination))
                state = RenamingState::SkippedExists;
        }
        file.setRenamingState(state);
        file.setLastRuleResults(results);
    }

    if (anyGone) {
        FileList kept;
        kept.reserve(count);
        for (qsizetype i = 0; i < count; ++i) {
            if (!gone[i])
                kept.append(std::move(files[i]));
        }
        files = std::move(kept);
    }

    // Destinations shared by two or more items; compared exactly.
    QHash<QString, int> destinations;
    destinations.reserve(files.size());
    for (const FilePtr &file : std::as_const(files))
        ++destinations[file->destinationPath()];
    qint64 errors = 0;
    for (const FilePtr &file : std::as_const(files)) {
        const RenamingState state = file->renamingState();
        if ((state == RenamingState::Ready || state == RenamingState::ReadyCharsReplaced)
            && destinations.value(file->destinationPath()) > 1)
            file->setRenamingState(RenamingState::SkippedDuplicateName);
        if (isSkipState(file->renamingState()))
            ++errors;
    }
    return errors;
}

} // namespace quillon
