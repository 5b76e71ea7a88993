/*
 * Checks the shared metadata catalogue: the sizes and order of its lookup tables, a few
 * key-to-label mappings, that the category lists and the label sources agree name for name, and
 * that the same instance comes back on any thread. Every test reads through catalogue(), so all of
 * them look at one shared instance and none of them changes it. The sources are the Cocoa
 * attribute table, the media-library table and the EXIF tokens.
 */
#include "engine/metadata/ExifTokens.h"
#include "engine/metadata/MetadataManager.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QThread>

namespace quillon {
namespace {

// Returns a reference rather than a copy, so the threads test below can compare addresses with the
// one the worker thread got.
const MetadataManager &catalogue()
{
    return MetadataManager::sharedManager();
}

TEST(MetadataManagerTest, TablesHaveTheirSizesAndOrder)
{
    EXPECT_EQ(catalogue().metaCocoaDict().size(), 110);
    EXPECT_EQ(catalogue().cocoaAttributeNames().size(), 110);
    EXPECT_EQ(catalogue().mediaInfoLibDict().size(), 34);
    EXPECT_EQ(catalogue().metaCategories(), QStringList({"Common", "Image", "Audio", "Video", "File"}));
    // Expected lengths of the five category lists, in the order of metaCategories(); together they
    // hold 157 names.
    const int sizes[] = {43, 52, 29, 21, 12};
    ASSERT_EQ(catalogue().metaGroupArrays().size(), 5);
    for (quint32 i = 0; i < 5; ++i)
        EXPECT_EQ(catalogue().arrayForCategory(i).size(), sizes[i]) << i;
    // An index past the last category gives an empty list rather than failing.
    EXPECT_TRUE(catalogue().arrayForCategory(5).isEmpty());

    const QStringList image = catalogue().arrayForCategory(1);
    EXPECT_EQ(image.first(), "Manufacturer");
    EXPECT_EQ(image.last(), "White balance");
    EXPECT_EQ(catalogue().arrayForCategory(4).first(), "Original filename");
    EXPECT_EQ(catalogue().cocoaAttributeNames().first(), "kMDItemDisplayName");
    EXPECT_EQ(catalogue().cocoaAttributeNames().last(), "kMDItemFSSize");
    EXPECT_EQ(catalogue().mediaInfoKeys().first(), "General/Format[1]");
}

TEST(MetadataManagerTest, NamedMappings)
{
    const auto &cocoa = catalogue().metaCocoaDict();
    const auto &media = catalogue().mediaInfoLibDict();
    EXPECT_EQ(cocoa.value("kMDItemFinderComment"), "Comment");
    EXPECT_EQ(cocoa.value("kMDItemComment"), "Internal Comment");
    EXPECT_EQ(cocoa.value("kMDItemPath"), "File path");
    EXPECT_EQ(media.value("General/Comment[1]"), "Comment");
    EXPECT_EQ(media.value("General/Performer[1]"), "Composer");
    EXPECT_EQ(media.value("General/Recorded_date[1]"), "Recording year");
    // value() would give an empty string for an absent key as well, so contains() is what proves
    // these keys have no mapping.
    EXPECT_FALSE(cocoa.contains("kMDItemUserTags"));
    EXPECT_FALSE(media.contains("General/Complete_name[1]"));
}

// Every name a source produces is offered, and every offered name has a source.
TEST(MetadataManagerTest, CategoriesMatchTheSources)
{
    QSet<QString> produced;
    for (const QString &token : catalogue().metaCocoaDict())
        produced.insert(token);
    for (const QString &token : catalogue().mediaInfoLibDict())
        produced.insert(token);
    // Only the token names are used, so a default-constructed record is enough here; the texts are
    // ignored.
    for (const auto &[token, text] : exifTokenValues(ExifRecord{}))
        produced.insert(token);
    // Added by hand to the produced set, so that both labels must appear in some category.
    produced.insert("File path");
    produced.insert("filename (no ext)");

    // Counts how often each name is listed across all categories, so a name listed twice is
    // caught.
    QHash<QString, int> listed;
    for (const QStringList &names : catalogue().metaGroupArrays()) {
        for (const QString &name : names)
            ++listed[name];
    }
    for (const QString &name : produced)
        EXPECT_TRUE(listed.contains(name)) << name.toStdString();
    for (auto it = listed.begin(); it != listed.end(); ++it) {
        EXPECT_TRUE(produced.contains(it.key())) << it.key().toStdString();
        // Each listed name must appear in exactly one category, except "Codec", which must appear
        // in exactly two.
        EXPECT_EQ(it.value(), it.key() == "Codec" ? 2 : 1) << it.key().toStdString();
    }
    // Sequence Index is kept out of every category.
    EXPECT_FALSE(listed.contains("Sequence Index"));
}

TEST(MetadataManagerTest, OneInstanceAcrossThreads)
{
    const MetadataManager *fromWorker = nullptr;
    // QThread::create runs the lambda on the new thread, and wait() joins it before fromWorker is
    // read, so the read does not race the write.
    QThread *worker = QThread::create([&] { fromWorker = &MetadataManager::sharedManager(); });
    worker->start();
    worker->wait();
    delete worker;
    EXPECT_EQ(fromWorker, &catalogue());
}

} // namespace
} // namespace quillon
