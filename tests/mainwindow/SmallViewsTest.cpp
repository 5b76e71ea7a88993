/*
 * Unit tests for small parts of the main window. They cover the table view's delete-key
 * notification, the replacement-character formatter, the nil-to-empty transformer and the white
 * view's fill. They also cover the new-name tint and the name columns of the files model, and the
 * notification center's threading and observer lifetime.
 */
#include "mainwindow/FilesTableModel.h"
#include "mainwindow/MyCustomTableView.h"
#include "mainwindow/NilToEmptyValueTransformer.h"
#include "mainwindow/ReplacementCharacterFormatter.h"
#include "mainwindow/WhiteNSView.h"
#include "platform/NotificationCenter.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QThread>

#include <thread>

using namespace quillon;

namespace {

// One key press and whether it must post the delete notification.
struct KeyCase {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    bool posts;
};

class DeleteKey : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P(DeleteKey, PostsByKeyNotByText)
{
    // The observer is owned by a local object, so it goes at the end of each case and the next
    // case starts with only its own.
    MyCustomTableView table;
    table.setTag(10);
    QObject owner;
    QList<QObject *> posted;
    NotificationCenter::defaultCenter().addObserver(QString::fromLatin1(notifications::kTableViewDeleteKey), &owner,
                                                    [&](QObject *object) { posted.append(object); });
    const KeyCase &c = GetParam();
    QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, c.text);
    QCoreApplication::sendEvent(&table, &press);
    // The notification carries the table itself as its object.
    EXPECT_EQ(posted.size(), c.posts ? 1 : 0);
    if (c.posts) {
        EXPECT_EQ(posted.first(), &table);
    }
}

// Backspace and Delete post with any modifier listed, whatever their text, while other keys never
// do; the choice rests on the key code.
INSTANTIATE_TEST_SUITE_P(
    Keys, DeleteKey,
    ::testing::Values(KeyCase{Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"), true},
                      KeyCase{Qt::Key_Backspace, Qt::ShiftModifier, QString(), true},
                      KeyCase{Qt::Key_Backspace, Qt::ControlModifier, QString(), true},
                      // XKB gives forward Delete the text U+007F; both delete rows here.
                      KeyCase{Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7f)), true},
                      KeyCase{Qt::Key_Delete, Qt::ShiftModifier, QString(), true},
                      // U+007F as text on another key is no delete.
                      KeyCase{Qt::Key_unknown, Qt::NoModifier, QString(QChar(0x7f)), false},
                      KeyCase{Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), false},
                      KeyCase{Qt::Key_Down, Qt::NoModifier, QString(), false}));

TEST(ReplacementCharacterFormatter, RefusesColonAndSlashWhole)
{
    struct Case {
        QString text;
        bool valid;
    };
    // isPartialStringValid and validate must agree. An empty string, "-" and "_ ." are valid, and
    // any text holding a colon or a slash is refused whole.
    for (const Case &c : {Case{QString(), true}, Case{QStringLiteral("-"), true}, Case{QStringLiteral("_ ."), true},
                          Case{QStringLiteral("a:b"), false}, Case{QStringLiteral("/"), false},
                          Case{QStringLiteral("pasted text: with colon"), false}}) {
        EXPECT_EQ(ReplacementCharacterFormatter::isPartialStringValid(c.text), c.valid) << c.text.toStdString();
        ReplacementCharacterFormatter formatter;
        QString input = c.text;
        int pos = 0;
        EXPECT_EQ(formatter.validate(input, pos) == QValidator::Acceptable, c.valid);
    }
    // Only a string value gives a string; an integer or a null variant gives nothing.
    EXPECT_EQ(ReplacementCharacterFormatter::stringForObjectValue(QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_FALSE(ReplacementCharacterFormatter::stringForObjectValue(QVariant(3)));
    EXPECT_FALSE(ReplacementCharacterFormatter::stringForObjectValue(QVariant()));

    QString out = QStringLiteral("old");
    // An empty input writes an empty but non-null string; a null output pointer makes the call
    // fail.
    EXPECT_TRUE(ReplacementCharacterFormatter::getObjectValue(&out, QString()));
    EXPECT_TRUE(out.isEmpty());
    EXPECT_FALSE(out.isNull());
    EXPECT_FALSE(ReplacementCharacterFormatter::getObjectValue(nullptr, QStringLiteral("x")));
}

TEST(NilToEmptyValueTransformer, BothDirectionsAlike)
{
    for (auto transform : {&NilToEmptyValueTransformer::transformedValue,
                           &NilToEmptyValueTransformer::reverseTransformedValue}) {
        // Both directions turn null into an empty QString, pass text unchanged and give an invalid
        // variant for a non-string.
        const QVariant fromNil = transform(QVariant());
        EXPECT_EQ(fromNil.typeId(), QMetaType::QString);
        EXPECT_EQ(fromNil.toString(), QString());
        EXPECT_EQ(transform(QStringLiteral("text")).toString(), QStringLiteral("text"));
        EXPECT_FALSE(transform(QVariant(42)).isValid());
    }
    EXPECT_TRUE(NilToEmptyValueTransformer::allowsReverseTransformation());
}

TEST(WhiteNSView, WhiteUnderALightThemeTheBaseColourUnderADarkOne)
{
    QPalette light;
    light.setColor(QPalette::Window, QColor(239, 239, 239));
    light.setColor(QPalette::WindowText, Qt::black);
    light.setColor(QPalette::Base, QColor(250, 250, 240));
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(53, 53, 53));
    dark.setColor(QPalette::WindowText, QColor(235, 235, 235));
    dark.setColor(QPalette::Base, QColor(35, 35, 35));
    const std::pair<QPalette, QColor> cases[] = {{light, Qt::white}, {dark, QColor(35, 35, 35)}};

    WhiteNSView view;
    view.resize(20, 20);
    // The light palette must give pure white, not its off-white Base, while the dark palette must
    // give its Base colour; the centre pixel is sampled.
    for (const auto &[palette, fill] : cases) {
        view.setPalette(palette);
        const QImage image = view.grab().toImage();
        EXPECT_EQ(image.pixelColor(10, 10), fill);
    }
}

TEST(FilesTableModel, NewNameTintByState)
{
    const QColor red = QColor::fromRgbF(1, 0, 0, 0.3f);
    const QColor yellow = QColor::fromRgbF(1, 1, 0, 0.3f);
    const std::pair<RenamingState, std::optional<QColor>> cases[] = {
        {RenamingState::Ready, std::nullopt},
        {RenamingState::ReadyCharsReplaced, yellow},
        {RenamingState::Failed, std::nullopt},
        {RenamingState::SkippedSameName, std::nullopt},
        {RenamingState::SkippedEmptyName, red},
        {RenamingState::SkippedDuplicateName, red},
        {RenamingState::SkippedExists, red},
        {RenamingState::SkippedCancelled, std::nullopt},
    };
    FileList files{File::fromPath(QStringLiteral("/x/a.txt"), false)};
    FilesTableModel model(files);
    // Red marks the skips for an empty, duplicate or existing name, and yellow marks replaced
    // characters, both at alpha 0.3. Every other state has no background.
    for (const auto &[state, tint] : cases) {
        files[0]->setRenamingState(state);
        const QVariant background = model.data(model.index(0, FilesTableModel::NewNameColumn), Qt::BackgroundRole);
        EXPECT_EQ(background.isValid(), tint.has_value()) << int(state);
        if (tint) {
            EXPECT_EQ(background.value<QColor>(), *tint);
        }
    }
    // The current-name cell is never tinted and shows the whole last component.
    files[0]->setRenamingState(RenamingState::SkippedExists);
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::BackgroundRole).isValid());
    EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("a.txt"));
    // The new-name column is empty until a destination is set, then shows its whole last
    // component, so "b.tar.gz" keeps both extensions.
    EXPECT_EQ(model.data(model.index(0, 1), Qt::DisplayRole).toString(), QString());
    files[0]->setDestinationPath(QStringLiteral("/x/b.tar.gz"));
    EXPECT_EQ(model.data(model.index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("b.tar.gz"));
}

TEST(NotificationCenter, PostsOnTheMainThreadByName)
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    const QString name = QStringLiteral("notificationTestOnly");
    QList<Qt::HANDLE> threads;
    {
        QObject owner;
        center.addObserver(name, &owner, [&](QObject *) { threads.append(QThread::currentThreadId()); });
        // The post comes from another thread. The observer must not have run when the thread is
        // joined, and it must run later on the main thread.
        std::thread worker([&] { center.post(name); });
        worker.join();
        EXPECT_TRUE(threads.isEmpty()); // queued, not called on the worker
        EXPECT_TRUE(QTest::qWaitFor([&] { return threads.size() == 1; }, 30000));
        EXPECT_EQ(threads.first(), QThread::currentThreadId());
        center.post(QStringLiteral("notificationOther"));
        EXPECT_EQ(threads.size(), 1);
    }
    // Observers go with their owner.
    center.post(name);
    EXPECT_EQ(threads.size(), 1);
    EXPECT_EQ(center.observerCount(name), 0);
}

} // namespace
