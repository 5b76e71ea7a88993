/*
 * Reads archive structure back and renders attributed text as a comparable string. objectKeys
 * parses a binary plist with libplist and lists the keys of one object. describe flattens the
 * text, its runs and their attributes, using describeValue for values that toString cannot show.
 */
#include "support/ArchiveFixtures.h"

#include "platform/ArchivedObject.h"

#include <cstdlib>

namespace quillon::testing {

namespace {

// Attachments show their wrapper's preferred name and contents, so two attachments describe alike
// only when both match; a null pointer and an attachment without a wrapper get separate markers.
QString describeValue(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<TextAttachmentPtr>()) {
        const TextAttachmentPtr a = v.value<TextAttachmentPtr>();
        if (!a)
            return QStringLiteral("<null attachment>");
        if (!a->fileWrapper())
            return QStringLiteral("<attachment>");
        return QStringLiteral("<attachment %1:%2>")
            .arg(a->fileWrapper()->preferredFilename, QString::fromUtf8(a->fileWrapper()->regularFileContents));
    }
    // A font as it was given or as it was read back.
    if (v.metaType() == QMetaType::fromType<ArchivedObject>())
        return QStringLiteral("<%1>").arg(v.value<ArchivedObject>().className);
    // Every font prints as the same marker, so two fonts are not told apart here.
    if (v.typeId() == QMetaType::QFont)
        return QStringLiteral("<NSFont>");
    return v.toString();
}

} // namespace

QStringList objectKeys(const QByteArray &archive, uint32_t index)
{
    plist_t root = nullptr;
    plist_from_bin(archive.constData(), uint32_t(archive.size()), &root);
    plist_t object = plist_array_get_item(plist_dict_get_item(root, "$objects"), index);
    QStringList keys;
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(object, &it);
    for (;;) {
        char *key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(object, it, &key, &value);
        // The iteration ends when a null value comes back.
        if (!value)
            break;
        keys.append(QString::fromUtf8(key));
        // libplist hands out each key as an allocated copy, which the caller frees.
        free(key);
    }
    free(it);
    plist_free(root);
    return keys;
}

QString describe(const AttributedString &text)
{
    // The text comes first and ends at '|', followed by each run as length{key=value;...}; e.g.
    // "ab" in one run with no attributes gives "ab|2{}".
    QString out = text.string() + u'|';
    for (const AttributedString::Run &run : text.runs()) {
        out += QString::number(run.length) + u'{';
        for (auto it = run.attributes.begin(); it != run.attributes.end(); ++it)
            out += it.key() + u'=' + describeValue(it.value()) + u';';
        out += u'}';
    }
    return out;
}

} // namespace quillon::testing
