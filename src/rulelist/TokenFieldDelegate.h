#pragma once

#include <QString>
#include <QStringList>

class QMimeData;

namespace quillon {

// How a token field draws one token.
enum class TokenStyle {
    Default = 0, // as Rounded
    PlainText = 1, // the text alone, no capsule
    Rounded = 2,
};

// What the owner of a token field decides about its tokens. Every answer has
// a default, so a field works without a delegate.
class TokenFieldDelegate
{
public:
    virtual ~TokenFieldDelegate() = default;

    virtual TokenStyle styleForRepresentedObject(const QString &token)
    {
        (void)token;
        return TokenStyle::Default;
    }
    // The text drawn for a token.
    virtual QString displayStringForRepresentedObject(const QString &token) { return token; }
    // Of the tokens about to be added at index (typed, pasted or dropped),
    // the ones to add, in their order.
    virtual QStringList shouldAddObjects(const QStringList &tokens, int index)
    {
        (void)index;
        return tokens;
    }
    // Writes the plain-text form of tokens that leave the field (copy, cut,
    // drag); false leaves the field's own form.
    virtual bool writeRepresentedObjects(const QStringList &tokens, QMimeData *data)
    {
        (void)tokens;
        (void)data;
        return false;
    }
};

} // namespace quillon
