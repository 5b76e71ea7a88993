#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QMutex>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QThread;
class QTimer;
class QVBoxLayout;

namespace quillon {

class ProgressOverlay;
class SpinnerWidget;

// Call-backs of the overlay, both on the main thread.
class ProgressOverlayDelegate
{
public:
    virtual ~ProgressOverlayDelegate() = default;
    // The close button was pressed.
    virtual void hudCloseButtonClicked() {}
    // The overlay has hidden itself and its worker has returned.
    virtual void hudWasHidden(ProgressOverlay *hud) { (void)hud; }
};

// A box with a label, details and an indicator laid over a view while one
// method runs on a worker thread. From the moment the method starts until
// it returns, input to the covered window is held back, also during the
// grace time in which the overlay is not yet visible.
class ProgressOverlay : public QWidget
{
    Q_OBJECT

public:
    enum class Mode { Indeterminate, Determinate, CustomView };

    // Covers `view` (a window's content view) as a child of it.
    explicit ProgressOverlay(QWidget *view);
    ~ProgressOverlay() override;

    // These setters may be called from any thread; the change is shown on
    // the main thread.
    void setLabelText(const QString &text);
    QString labelText() const;
    void setDetailsLabelText(const QString &text);
    QString detailsLabelText() const;
    void setMode(Mode mode);
    Mode mode() const;
    // Fraction from 0 to 1 of the determinate indicator.
    void setProgress(float progress);
    float progress() const;
    // Image shown in CustomView mode (any thread).
    void setCustomImage(const QImage &image);

    // Main thread only: a caller's own widget for CustomView mode.
    void setCustomView(QWidget *view);
    void setMinSize(const QSize &size);
    QSize minSize() const { return minSize_; }
    // Seconds before the overlay becomes visible; it shows only when the
    // work still runs then.
    void setGraceTime(double seconds) { graceTime_ = seconds; }
    double graceTime() const { return graceTime_; }
    // Seconds the overlay stays visible at least, once shown.
    void setMinShowTime(double seconds) { minShowTime_ = seconds; }
    double minShowTime() const { return minShowTime_; }
    // Offsets of the box from the centre (x to the right, y upwards).
    void setOffset(int dx, int dy);
    int xOffset() const { return dx_; }
    int yOffset() const { return dy_; }

    // For a delegate's hudWasHidden: detaches `hud` and deletes it later,
    // and clears `held` when it points to it.
    static void dispose(ProgressOverlay *hud, QPointer<ProgressOverlay> &held);

    void setDelegate(ProgressOverlayDelegate *delegate) { delegate_ = delegate; }
    ProgressOverlayDelegate *delegate() const { return delegate_; }

    // Runs `method` on a new worker thread and shows the overlay after the
    // grace time; once the method has returned (and the minimum show time
    // has passed) the overlay hides itself on the main thread.
    void showWhileExecuting(std::function<void()> method, bool animated = true);
    // Hides the overlay now (main thread). hudWasHidden follows once the
    // worker has returned too.
    void hide(bool animated);

    bool isWorkerRunning() const;
    // Waits for the worker to return, keeping the main event loop alive
    // so that the worker's hops to the main thread are served.
    bool waitForWorker(int timeoutMs);

    // The rounded box in this widget's coordinates (origin top left).
    QRect boxRect() const;
    QWidget *box() const { return box_; }
    bool hasBeenShown() const { return everShown_; }

Q_SIGNALS:
    // Emitted after every layout of the box.
    void laidOut();
    // Emitted right after the delegate's hudWasHidden.
    void wasHidden();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyState();
    void scheduleApply();
    void layoutBox();
    void showNow();
    void workerFinished();
    void finishIfDone();
    void hideNow();
    bool blocksInput(QObject *receiver, QEvent *event) const;

    QPointer<QWidget> view_;
    QWidget *box_ = nullptr;
    QVBoxLayout *boxLayout_ = nullptr;
    SpinnerWidget *spinner_ = nullptr;
    QProgressBar *bar_ = nullptr;
    QLabel *imageLabel_ = nullptr;
    QPointer<QWidget> customView_;
    QLabel *label_ = nullptr;
    QLabel *details_ = nullptr;

    mutable QMutex mutex_;
    QString labelText_;
    QString detailsText_;
    Mode mode_ = Mode::Indeterminate;
    float progress_ = 0.0f;
    QImage customImage_;
    bool applyPending_ = false;

    QSize minSize_;
    double graceTime_ = 0.0;
    double minShowTime_ = 0.0;
    int dx_ = 0;
    int dy_ = 0;
    ProgressOverlayDelegate *delegate_ = nullptr;

    QThread *worker_ = nullptr;
    QTimer *graceTimer_ = nullptr;
    QTimer *minShowTimer_ = nullptr;
    QElapsedTimer shownFor_;
    bool running_ = false;
    bool workerDone_ = false;
    bool shown_ = false;
    bool everShown_ = false;
    bool hideRequested_ = false;
    bool finished_ = false;
    bool filterInstalled_ = false;
};

} // namespace quillon
