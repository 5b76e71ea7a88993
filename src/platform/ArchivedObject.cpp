/*
 * Turns an attribute value into a QFont, reading the name and size fields of an archived NSFont
 * and rejecting any other archived class.
 */
#include "platform/ArchivedObject.h"

namespace quillon {

std::optional<QFont> fontFromAttributeValue(const QVariant &value)
{
    if (value.typeId() == QMetaType::QFont)
        return value.value<QFont>();
    if (value.metaType() != QMetaType::fromType<ArchivedObject>())
        return std::nullopt;
    const ArchivedObject object = value.value<ArchivedObject>();
    if (object.className != u"NSFont")
        return std::nullopt;

    QFont font;
    for (const ArchivedObject::Field &field : object.fields) {
        if (field.key == u"NSName" && field.value.typeId() == QMetaType::QString) {
            const QString name = field.value.toString();
            // The last dash splits family from style: "Family-BoldOblique" gives family "Family"
            // and style "BoldOblique". With no dash, or a dash at position 0, the whole name is
            // the family.
            const qsizetype dash = name.lastIndexOf(QLatin1Char('-'));
            const QString family = dash > 0 ? name.left(dash) : name;
            const QString style = dash > 0 ? name.mid(dash + 1) : QString();
            // Names of the platform's own system faces begin with a dot.
            if (!family.startsWith(QLatin1Char('.')))
                font.setFamily(family);
            // A name that ends in Bold sets bold even when it has no dash.
            font.setBold(style.contains(u"Bold") || name.endsWith(u"Bold"));
            font.setItalic(style.contains(u"Italic") || style.contains(u"Oblique"));
        } else if (field.key == u"NSSize" && field.value.canConvert<double>()) {
            const double size = field.value.toDouble();
            // A size outside (0, 1000) is ignored and leaves QFont's default size.
            if (size > 0 && size < 1000)
                font.setPointSizeF(size);
        }
    }
    return font;
}

} // namespace quillon
