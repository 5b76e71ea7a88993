#pragma once

#include <QFont>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace quillon {

// An archived object of a class we do not interpret (fonts, colours,
// paragraph styles in attribute dictionaries from elsewhere), kept as read so
// that it is written back unchanged.
struct ArchivedObject
{
    enum class FieldKind {
        Inline,        // a plain value stored in the object itself
        Reference,     // a reference to another archived value (invalid = absent)
        ReferenceList, // an inline list of references (QVariantList of values)
    };
    struct Field
    {
        QString key;
        QVariant value;
        FieldKind kind = FieldKind::Inline;
        bool operator==(const Field &) const = default;
    };

    QString className;
    QStringList superclasses; // after className, ending in "NSObject"
    QList<Field> fields;      // in archive order

    bool operator==(const ArchivedObject &) const = default;
};

// The font an attribute value stands for: a QFont as it is, or an archived
// NSFont by its name ("Family-Bold" and the like) and size; nullopt for any
// other value.
std::optional<QFont> fontFromAttributeValue(const QVariant &value);

} // namespace quillon

Q_DECLARE_METATYPE(quillon::ArchivedObject)
