#include "support/ArchiveFixtures.h"

#include "platform/ArchivedObject.h"

namespace quillon::testing {

namespace {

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
    if (v.typeId() == QMetaType::QFont)
        return QStringLiteral("<NSFont>");
    return v.toString();
}

} // namespace

QString describe(const AttributedString &text)
{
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
