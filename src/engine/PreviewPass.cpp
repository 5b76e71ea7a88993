#include "engine/PreviewPass.h"

#include "engine/PathExistence.h"
#include "platform/PathUtil.h"
#include "platform/TextSearch.h"
#include "platform/UserDefaults.h"
#include "platform/Whitespace.h"

#include <QHash>

#include <algorithm>

#include <vector>

namespace quillon {

namespace {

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
    // While consecutive rules set the extension aside, each works on the
    // previous rule's output and the extension is split off only once.
    QString current = name;
    QString base;
    QString dotExtension; // "." and the extension; empty when not split
    for (const RenamingRulePtr &rule : enabledRules) {
        if (!rule->shouldIgnoreFileExtension()) {
            current = rule->applyRuleWithString(current, file, files);
            dotExtension.clear();
        } else {
            if (dotExtension.isEmpty()) {
                const qsizetype dot = path::extensionDotIndex(current);
                if (dot >= 0) {
                    base = current.first(dot);
                    dotExtension = QStringView(current).sliced(dot).toString();
                } else if (!path::pathExtension(current).isEmpty()) {
                    // A name ending in a slash: split as the path operations do.
                    base = path::deletingPathExtension(current);
                    dotExtension = u'.' + path::pathExtension(current);
                }
            }
            if (dotExtension.isEmpty()) {
                current = rule->applyRuleWithString(current, file, files);
            } else {
                base = rule->applyRuleWithString(base, file, files);
                current = QString();
                current.reserve(base.size() + dotExtension.size());
                current.append(base).append(dotExtension);
            }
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

    // Folders first, so that a folder many items share is listed once.
    // Neighbours in the list usually share their folder: reuse it.
    const qsizetype count = files.size();
    std::vector<QString> folderPaths(count);
    std::vector<PathExistence::Folder *> folders(count);
    PathExistence existence;
    for (qsizetype i = 0; i < count; ++i) {
        files[i]->setListIndexHint(i);
        const QString &itemPath = files[i]->resourceUrlPath();
        const qsizetype slash = itemPath.lastIndexOf(QChar(u'/'));
        if (i > 0 && slash > 0 && QStringView(itemPath).first(slash) == folderPaths[i - 1]) {
            folderPaths[i] = folderPaths[i - 1];
            folders[i] = folders[i - 1];
        } else {
            folderPaths[i] = path::deletingLastPathComponent(itemPath);
            folders[i] = existence.folder(folderPaths[i]);
        }
        // Each item tests its own path and its destination there.
        existence.addExpectedNames(folders[i], 2);
    }
    for (const RenamingRulePtr &rule : enabledRules)
        rule->prepareForPass(files);

    std::vector<bool> gone(count, false);
    std::vector<QString> newNames(count);
    bool anyGone = false;
    for (qsizetype i = 0; i < count; ++i) {
        File &file = *files[i];
        const QString &itemPath = file.resourceUrlPath();
        const QString &current = file.resourceLastComponent();
        if (!existence.exists(folders[i], current, itemPath, false)) {
            gone[i] = true;
            anyGone = true;
            continue;
        }

        QStringList results;
        results.reserve(enabledRules.size() + 1);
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
        const QString destination = path::appendingPathComponent(folderPaths[i], name);
        file.setDestinationPath(destination);
        if (destination == itemPath) {
            state = RenamingState::SkippedSameName;
        } else if (existence.exists(folders[i], name, destination, true)) {
            if (!textsearch::equalsIgnoringCase(destination, itemPath)
                || !caseOnlyDestinationIsOwnItem(itemPath, destination))
                state = RenamingState::SkippedExists;
        }
        file.setRenamingState(state);
        file.setLastRuleResults(results);
        newNames[i] = std::move(name);
    }

    // Destinations shared by two or more items, compared exactly (the same
    // folder and the same name): sort by a hash, then compare within runs.
    std::vector<std::pair<size_t, qsizetype>> byHash;
    byHash.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        if (!gone[i])
            byHash.emplace_back(qHash(newNames[i], size_t(folders[i])), i);
    }
    std::sort(byHash.begin(), byHash.end());
    std::vector<bool> shared(count, false);
    for (size_t run = 0; run < byHash.size();) {
        size_t end = run + 1;
        while (end < byHash.size() && byHash[end].first == byHash[run].first)
            ++end;
        for (size_t a = run; a < end; ++a) {
            for (size_t b = a + 1; b < end; ++b) {
                const qsizetype i = byHash[a].second, j = byHash[b].second;
                if (folders[i] == folders[j] && newNames[i] == newNames[j])
                    shared[i] = shared[j] = true;
            }
        }
        run = end;
    }
    qint64 errors = 0;
    for (qsizetype i = 0; i < count; ++i) {
        if (gone[i])
            continue;
        File &file = *files[i];
        const RenamingState state = file.renamingState();
        if ((state == RenamingState::Ready || state == RenamingState::ReadyCharsReplaced)
            && shared[i])
            file.setRenamingState(RenamingState::SkippedDuplicateName);
        if (isSkipState(file.renamingState()))
            ++errors;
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

    return errors;
}

} // namespace quillon
