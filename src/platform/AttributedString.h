#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>

namespace quillon {

// A file wrapper as a text attachment carries it. Only regular files are
// modelled; a wrapper read from elsewhere keeps its serialized form so that
// it can be written back unchanged.
struct FileWrapper
{
    QString preferredFilename;
    QByteArray regularFileContents;
    QByteArray serializedRepresentation; // as read from an archive; empty for new wrappers

    bool operator==(const FileWrapper &) const = default;
};

using FileWrapperPtr = std::shared_ptr<FileWrapper>;

// A text attachment: the value of the attachment attribute on its U+FFFC.
class TextAttachment
{
public:
    TextAttachment() = default;
    explicit TextAttachment(std::shared_ptr<FileWrapper> wrapper) : fileWrapper_(std::move(wrapper)) {}

    const std::shared_ptr<FileWrapper> &fileWrapper() const { return fileWrapper_; }
    void setFileWrapper(std::shared_ptr<FileWrapper> wrapper) { fileWrapper_ = std::move(wrapper); }

private:
    std::shared_ptr<FileWrapper> fileWrapper_;
};

using TextAttachmentPtr = std::shared_ptr<TextAttachment>;

// Text with runs of attributes (UTF-16, positions in code units). U+FFFC
// marks an attachment, held under kAttachmentAttributeName in its run.
// Attribute values are QVariants; values read from archives that we do not
// interpret (fonts, colours, paragraph styles) stay opaque.
class AttributedString
{
public:
    static constexpr char16_t kAttachmentCharacter = u'\uFFFC';
    static inline const QString kAttachmentAttributeName = QStringLiteral("NSAttachment");
    // A QFont.
    static inline const QString kFontAttributeName = QStringLiteral("NSFont");
    // A QColor: the text colour.
    static inline const QString kForegroundColorAttributeName = QStringLiteral("NSColor");
    // An int: 1 single, 2 thick single.
    static inline const QString kUnderlineStyleAttributeName = QStringLiteral("NSUnderline");
    static constexpr int kUnderlineThick = 2;

    struct Run
    {
        qsizetype length = 0;
        QVariantMap attributes;
        bool operator==(const Run &) const = default;
    };

    AttributedString() = default;
    explicit AttributedString(const QString &text, const QVariantMap &attributes = {});

    // A one-character text holding the attachment.
    static AttributedString withAttachment(const TextAttachmentPtr &attachment);

    const QString &string() const { return string_; }
    qsizetype length() const { return string_.size(); }
    bool isEmpty() const { return string_.isEmpty(); }

    // Runs cover the whole text in order; adjacent runs differ in attributes.
    const QList<Run> &runs() const { return runs_; }
    // Builds from text and runs; runs are merged and fitted to the text.
    static AttributedString fromRuns(const QString &text, const QList<Run> &runs);

    QVariantMap attributesAt(qsizetype index) const;
    // The attachment on the character at index, or null.
    TextAttachmentPtr attachmentAt(qsizetype index) const;

    void append(const AttributedString &other);
    void append(const QString &text, const QVariantMap &attributes = {});
    // Replaces [start, start + length) by the replacement (clamped to the text).
    void replace(qsizetype start, qsizetype length, const AttributedString &replacement);

    bool operator==(const AttributedString &other) const;

private:
    void normalize();

    QString string_;
    QList<Run> runs_;
};

} // namespace quillon

Q_DECLARE_METATYPE(quillon::FileWrapperPtr)
Q_DECLARE_METATYPE(quillon::TextAttachmentPtr)
Q_DECLARE_METATYPE(quillon::AttributedString)
