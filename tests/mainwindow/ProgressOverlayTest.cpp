/*
 * Tests ProgressOverlay, which runs a job on a worker thread through showWhileExecuting, and the
 * close button placed in its box. The fixture shows an 800x600 main window whose only content is a
 * line edit. It puts the overlay over that content and gives it a 160x160 minimum box and a
 * delegate that records each callback. The tests cover the grace time, the minimum show time,
 * input blocking while the worker runs, updates made from the worker, and a hide requested before
 * the worker ends.
 */
#include "platform/widgets/ProgressOverlay.h"
#include "util/widgets/ProgressOverlayCloseButton.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QMainWindow>
#include <QTest>
#include <QVBoxLayout>

#include <atomic>
#include <thread>

using namespace quillon;

namespace {

// Counts close clicks and lists each overlay reported as hidden in order, so a test can check that
// the hide was reported exactly once and for which overlay.
class RecordingHudDelegate : public ProgressOverlayDelegate
{
public:
    void hudCloseButtonClicked() override { ++closeClicks; }
    void hudWasHidden(ProgressOverlay *hud) override { hidden.append(hud); }

    int closeClicks = 0;
    QList<ProgressOverlay *> hidden;
};

class ProgressOverlayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.setObjectName(QStringLiteral("overlayTestWindow"));
        auto *content = new QWidget;
        auto *layout = new QVBoxLayout(content);
        edit = new QLineEdit;
        layout->addWidget(edit);
        window.setCentralWidget(content);
        window.resize(800, 600);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
        hud = new ProgressOverlay(content);
        hud->setDelegate(&delegate);
        hud->setMinSize(QSize(160, 160));
    }

    void TearDown() override
    {
        // Waits up to 30 s for any worker before deleting the overlay it runs for.
        if (hud)
            hud->waitForWorker(30000);
        delete hud;
    }

    // True as soon as the delegate has reported any hide; false after 30 s.
    bool waitHidden() { return QTest::qWaitFor([this] { return !delegate.hidden.isEmpty(); }, 30000); }

    QMainWindow window;
    QLineEdit *edit = nullptr;
    ProgressOverlay *hud = nullptr;
    RecordingHudDelegate delegate;
};

TEST(ProgressOverlayCloseButtonPlace, FormulaFromTheBottomLeft)
{
    // Traced: a 160 box in 800x600 leaves margins of 320 and 220. So the box spans x 320 to 480
    // and, counted from the bottom, y 220 to 380. Inset 10 and less the 20-pixel button, the
    // button goes at 480-10-20=450 and 380-10-20=350. Offsets add 5 to x and take 7 from y, giving
    // (455, 343).
    EXPECT_EQ(ProgressOverlayCloseButton::originBottomLeft(QSize(800, 600), QSize(160, 160), QSize(20, 20), 0, 0),
              QPoint(450, 350));
    // Odd remainders round halves away from zero; offsets move the box.
    EXPECT_EQ(ProgressOverlayCloseButton::originBottomLeft(QSize(801, 601), QSize(160, 160), QSize(20, 20), 0, 0),
              QPoint(451, 351));
    EXPECT_EQ(ProgressOverlayCloseButton::originBottomLeft(QSize(800, 600), QSize(160, 160), QSize(20, 20), 5, 7),
              QPoint(455, 343));
}

TEST_F(ProgressOverlayTest, CloseButtonSitsInTheBoxCornerAndCallsTheDelegate)
{
    // A second call returns the same button instead of adding another.
    ProgressOverlayCloseButton *button = ProgressOverlayCloseButton::addCloseButton(hud);
    ASSERT_TRUE(button);
    EXPECT_EQ(ProgressOverlayCloseButton::addCloseButton(hud), button);
    hud->resize(800, 600);
    EXPECT_EQ(button->size(), QSize(20, 20));
    // (450, 350) from the bottom left is (450, 230) from the top left.
    EXPECT_EQ(button->pos(), QPoint(450, 230));
    const QRect box = hud->boxRect();
    EXPECT_EQ(box, QRect(320, 220, 160, 160));
    // The button lies 10 pixels inside the box's right edge: box right+1 is 480, button right+1 is
    // 470.
    EXPECT_EQ(button->geometry().right() + 1, box.right() + 1 - 10);
    EXPECT_EQ(button->geometry().top(), box.top() + 10);

    // Each click reaches the delegate once, so two clicks count 2.
    button->click();
    button->click();
    EXPECT_EQ(delegate.closeClicks, 2);
}

TEST_F(ProgressOverlayTest, WorkEndingInTheGraceTimeNeverShows)
{
    // The empty job ends well inside the 0.5 s grace, so the overlay is never shown, yet the
    // delegate is still told once that it was hidden.
    hud->setGraceTime(0.5);
    hud->showWhileExecuting([] {});
    ASSERT_TRUE(waitHidden());
    EXPECT_FALSE(hud->hasBeenShown());
    EXPECT_EQ(delegate.hidden, QList<ProgressOverlay *>{hud});
    EXPECT_FALSE(hud->isVisible());
}

TEST_F(ProgressOverlayTest, LongWorkShowsAfterGraceAndStaysTheMinimumTime)
{
    std::atomic<bool> release{false};
    // The overlay stays hidden for the 0.05 s grace. The job runs until released, then must stay
    // on screen 0.4 s.
    hud->setGraceTime(0.05);
    hud->setMinShowTime(0.4);
    hud->showWhileExecuting([&] {
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    EXPECT_FALSE(hud->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([this] { return hud->isVisible(); }, 30000));
    QElapsedTimer shown;
    shown.start();
    release = true;
    ASSERT_TRUE(waitHidden());
    // The timer starts only after visibility was seen, later than the real show, so the check
    // allows less than the full 0.4 s.
    EXPECT_GE(shown.elapsed(), 300);
    EXPECT_FALSE(hud->isVisible());
}

TEST_F(ProgressOverlayTest, InputIsHeldFromTheFirstMomentUntilTheWorkerReturns)
{
    std::atomic<bool> release{false};
    // The keys and the click go to the edit while the overlay is still invisible, and none arrive.
    // Once the hide is reported, typing works again.
    hud->setGraceTime(10); // never visible during this test
    edit->setFocus();
    hud->showWhileExecuting([&] {
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    QTest::keyClicks(edit, QStringLiteral("abc"));
    QTest::mouseClick(edit, Qt::LeftButton);
    EXPECT_EQ(edit->text(), QString());
    EXPECT_FALSE(hud->isVisible());
    release = true;
    ASSERT_TRUE(waitHidden());
    QTest::keyClicks(edit, QStringLiteral("ok"));
    EXPECT_EQ(edit->text(), QStringLiteral("ok"));
}

TEST_F(ProgressOverlayTest, ChangesFromTheWorkerReachTheMainThread)
{
    // With no grace time the overlay is visible as soon as showWhileExecuting returns.
    hud->setGraceTime(0);
    std::atomic<bool> release{false};
    hud->showWhileExecuting([&] {
        hud->setLabelText(QStringLiteral("Adding files..."));
        hud->setMode(ProgressOverlay::Mode::Determinate);
        hud->setProgress(0.5f);
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    EXPECT_TRUE(hud->isVisible());
    // Label, mode and progress are set on the worker thread; waiting for the bar to read 500 shows
    // that the 0.5 progress has reached the widget.
    ASSERT_TRUE(QTest::qWaitFor([this] { return hud->findChild<QProgressBar *>()->value() == 500; }, 30000));
    EXPECT_EQ(hud->labelText(), QStringLiteral("Adding files..."));
    EXPECT_TRUE(hud->findChild<QProgressBar *>()->isVisible());
    release = true;
    ASSERT_TRUE(waitHidden());
}

TEST_F(ProgressOverlayTest, HideFromTheMainThreadReportsOnceTheWorkerHasReturned)
{
    hud->setGraceTime(0);
    std::atomic<bool> release{false};
    hud->showWhileExecuting([&] {
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    // hide(true) makes the overlay invisible at once. The report to the delegate waits until the
    // job returns: nothing after 30 ms, then exactly one after release.
    hud->hide(true);
    EXPECT_FALSE(hud->isVisible());
    QTest::qWait(30);
    EXPECT_TRUE(delegate.hidden.isEmpty());
    release = true;
    ASSERT_TRUE(waitHidden());
    EXPECT_EQ(delegate.hidden.size(), 1);
}

} // namespace
