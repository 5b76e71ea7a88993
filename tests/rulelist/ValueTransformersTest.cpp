/*
 * Checks the value transformers through the ValueTransformer wrapper. A table of labelled forward
 * cases runs every transformer kind, including inputs of the wrong type. A second test checks
 * which kinds allow a reverse transformation, and what the token-field kind gives back for lists,
 * strings and non-text values.
 */
#include "rulelist/EnglishToXValueTransformer.h"
#include "rulelist/NumericOrAlphabeticValueTransformer.h"
#include "rulelist/TokenFieldToStringValueTransformer.h"
#include "rulelist/ValueTransformer.h"
#include "rulelist/XToEnglishValueTransformer.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace quillon;

namespace {

// One table row. `what` labels failure messages, and `forward` is the expected result of
// transformedValue; an invalid `forward` means the result must be invalid too.
struct TransformCase {
    const char *what;
    ValueTransformer transformer;
    QVariant input;
    QVariant forward;
};

TEST(ValueTransformers, ForwardTable)
{
    using Words = TokenFieldToStringValueTransformer;
    // The token-field rows pin how "%%" separates pieces: "a%%%%b" splits into "a", "", "b", so
    // empty pieces survive, while a single "%" stays inside its piece, and "%%%" gives an empty
    // first piece followed by "%".
    const QList<TransformCase> cases = {
        {"x to English", ValueTransformer::of<XToEnglishValueTransformer>(), u"Greek"_qs, u"Greek To English"_qs},
        {"x to English, %@ kept literal", ValueTransformer::of<XToEnglishValueTransformer>(), u"%1"_qs,
         u"%1 To English"_qs},
        {"x to English, not text", ValueTransformer::of<XToEnglishValueTransformer>(), 3, QVariant()},
        {"English to x", ValueTransformer::of<EnglishToXValueTransformer>(), u"Thai"_qs, u"English To Thai"_qs},
        {"English to x, absent", ValueTransformer::of<EnglishToXValueTransformer>(), QVariant(), QVariant()},
        {"Numeric", ValueTransformer::of<NumericOrAlphabeticValueTransformer>(), u"Numeric"_qs, true},
        {"Alphabetic", ValueTransformer::of<NumericOrAlphabeticValueTransformer>(), u"Alphabetic"_qs, true},
        {"Roman", ValueTransformer::of<NumericOrAlphabeticValueTransformer>(), u"Roman"_qs, false},
        {"numeric lower case", ValueTransformer::of<NumericOrAlphabeticValueTransformer>(), u"numeric"_qs, false},
        {"style not text", ValueTransformer::of<NumericOrAlphabeticValueTransformer>(), 1, QVariant()},
        {"a%%b", ValueTransformer::of<Words>(), u"a%%b"_qs, QStringList{u"a"_qs, u"b"_qs}},
        {"a%b", ValueTransformer::of<Words>(), u"a%b"_qs, QStringList{u"a%b"_qs}},
        {"%%%", ValueTransformer::of<Words>(), u"%%%"_qs, QStringList{u""_qs, u"%"_qs}},
        {"a%%%%b keeps the empty piece", ValueTransformer::of<Words>(), u"a%%%%b"_qs,
         QStringList{u"a"_qs, u""_qs, u"b"_qs}},
        {"list is not a text", ValueTransformer::of<Words>(), QStringList{u"a"_qs}, QVariant()},
    };
    for (const TransformCase &c : cases) {
        const QVariant out = c.transformer.transformedValue(c.input);
        // Validity is compared first so that an invalid expectation needs no further check; the
        // typeId comparison keeps a value of another type that compares equal from passing.
        EXPECT_EQ(out.isValid(), c.forward.isValid()) << c.what;
        if (c.forward.isValid()) {
            EXPECT_EQ(out.typeId(), c.forward.typeId()) << c.what;
            EXPECT_EQ(out, c.forward) << c.what;
        }
    }
}

// Reversing joins the pieces with "%%" and takes a QStringList or a QVariantList alike; a string
// passes through unchanged, and a number or an invalid value gives an invalid result.
TEST(ValueTransformers, OnlyTheTokenFieldTransformerReverses)
{
    EXPECT_FALSE(ValueTransformer::of<XToEnglishValueTransformer>().allowsReverseTransformation());
    EXPECT_FALSE(ValueTransformer::of<EnglishToXValueTransformer>().allowsReverseTransformation());
    EXPECT_FALSE(ValueTransformer::of<NumericOrAlphabeticValueTransformer>().allowsReverseTransformation());

    const ValueTransformer words = ValueTransformer::of<TokenFieldToStringValueTransformer>();
    // ASSERT rather than EXPECT, so the reverse checks below do not run against a transformer that
    // refuses reversal.
    ASSERT_TRUE(words.allowsReverseTransformation());
    EXPECT_EQ(words.reverseTransformedValue(QStringList{u"a"_qs, u"b"_qs}), QVariant(u"a%%b"_qs));
    EXPECT_EQ(words.reverseTransformedValue(QVariantList{u"a"_qs, u"b"_qs}), QVariant(u"a%%b"_qs));
    EXPECT_EQ(words.reverseTransformedValue(u"a%%b"_qs), QVariant(u"a%%b"_qs));
    EXPECT_FALSE(words.reverseTransformedValue(7).isValid());
    EXPECT_FALSE(words.reverseTransformedValue(QVariant()).isValid());
    // Round trip of a list back to its pieces.
    EXPECT_EQ(words.transformedValue(words.reverseTransformedValue(QStringList{u"x"_qs, u""_qs, u"y"_qs})),
              QVariant(QStringList{u"x"_qs, u""_qs, u"y"_qs}));
}

} // namespace
