/*
 * Lays a dimmed overlay with a rounded box over a view while one function runs on a worker thread,
 * and holds back input to the covered window until it returns. The text, mode, progress and image
 * setters store their values under `mutex_`, and `scheduleApply` copies them into the child
 * widgets on the overlay's thread, either at once or through one queued `applyState`.
 * `showWhileExecuting` installs an application-wide event filter, starts the worker and the grace
 * timer. The worker's `finished` signal reaches `workerFinished` on the main thread, which waits
 * out the minimum show time before hiding. `finishIfDone` then runs once per run: it removes the
 * filter, calls the delegate and emits `wasHidden`.
 */
#include "platform/widgets/ProgressOverlay.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMetaObject>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QResizeEvent>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace quillon {

// The spinning indicator: twelve spokes, the brightest one turning.
class SpinnerWidget : public QWidget
{
public:
    explicit SpinnerWidget(QWidget *parent) : QWidget(parent)
    {
        // Each tick advances the brightest spoke by one, so a full turn takes 12 × 80 = 960 ms.
        setFixedSize(37, 37);
        timer_.setInterval(80);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            step_ = (step_ + 1) % 12;
            update();
        });
    }

protected:
    // The timer runs only while the spinner is visible, so a hidden spinner causes no repaints.
    void showEvent(QShowEvent *) override { timer_.start(); }
    void hideEvent(QHideEvent *) override { timer_.stop(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(width() / 2.0, height() / 2.0);
        for (int i = 0; i < 12; ++i) {
            // Spoke i is drawn at i × 30°, and its age counts steps behind `step_`: age 0 is
            // opaque, and age 11 has alpha 1 − 11/13 ≈ 0.15.
            const int age = (step_ - i + 12) % 12;
            QColor c(Qt::white);
            c.setAlphaF(1.0 - age / 13.0);
            p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap));
            // From radius 9 to 16 with a 3 px round cap, the stroke reaches 17.5, inside the 18.5
            // half-width of the 37 px widget.
            p.drawLine(QPointF(0, -9), QPointF(0, -16));
            p.rotate(30);
        }
    }

private:
    QTimer timer_;
    int step_ = 0;
};

ProgressOverlay::ProgressOverlay(QWidget *view) : QWidget(view), view_(view)
{
    // `paintEvent` paints its own translucent fill, so the system background is not cleared first.
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_NoMousePropagation);
    setVisible(false);

    box_ = new QWidget(this);
    box_->setAttribute(Qt::WA_TranslucentBackground);
    boxLayout_ = new QVBoxLayout(box_);
    boxLayout_->setContentsMargins(20, 20, 20, 20);
    boxLayout_->setSpacing(8);
    // The layout order is stretch, spinner, bar, image label, label, details, stretch;
    // `setCustomView` relies on this order.
    boxLayout_->addStretch(1);

    spinner_ = new SpinnerWidget(box_);
    boxLayout_->addWidget(spinner_, 0, Qt::AlignHCenter);
    bar_ = new QProgressBar(box_);
    // Thousandths, so `applyState` can map a 0–1 fraction onto whole steps.
    bar_->setRange(0, 1000);
    bar_->setTextVisible(false);
    bar_->setFixedSize(100, 10);
    boxLayout_->addWidget(bar_, 0, Qt::AlignHCenter);
    imageLabel_ = new QLabel(box_);
    boxLayout_->addWidget(imageLabel_, 0, Qt::AlignHCenter);

    label_ = new QLabel(box_);
    label_->setAlignment(Qt::AlignCenter);
    QFont bold = label_->font();
    bold.setBold(true);
    label_->setFont(bold);
    details_ = new QLabel(box_);
    details_->setAlignment(Qt::AlignCenter);
    details_->setWordWrap(true);
    for (QLabel *l : {label_, details_}) {
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        l->setPalette(pal);
    }
    boxLayout_->addWidget(label_);
    boxLayout_->addWidget(details_);
    boxLayout_->addStretch(1);

    graceTimer_ = new QTimer(this);
    graceTimer_->setSingleShot(true);
    connect(graceTimer_, &QTimer::timeout, this, [this] {
        // The overlay appears only if the run is still going, the worker has not returned and no
        // hide was asked for.
        if (running_ && !workerDone_ && !hideRequested_)
            showNow();
    });
    minShowTimer_ = new QTimer(this);
    minShowTimer_->setSingleShot(true);
    connect(minShowTimer_, &QTimer::timeout, this, &ProgressOverlay::hideNow);

    if (view) {
        setGeometry(view->rect());
        // Watching the view's resizes keeps the overlay covering all of it; see `eventFilter`.
        view->installEventFilter(this);
    }
    // Sets the first visibility of the indicators: Indeterminate mode, with both empty labels
    // hidden.
    applyState();
}

ProgressOverlay::~ProgressOverlay()
{
    if (filterInstalled_)
        qApp->removeEventFilter(this);
    // Waits with no real limit while serving events, so the worker's queued `applyState` calls can
    // still run.
    if (worker_ && worker_->isRunning()) {
        // The method may still use this overlay: let it return first.
        waitForWorker(std::numeric_limits<int>::max());
    }
}

void ProgressOverlay::setLabelText(const QString &text)
{
    QMutexLocker lock(&mutex_);
    labelText_ = text;
    // Unlocks before `scheduleApply`, which takes `mutex_` itself, directly or through
    // `applyState`.
    lock.unlock();
    scheduleApply();
}

QString ProgressOverlay::labelText() const
{
    QMutexLocker lock(&mutex_);
    return labelText_;
}

void ProgressOverlay::setDetailsLabelText(const QString &text)
{
    QMutexLocker lock(&mutex_);
    detailsText_ = text;
    lock.unlock();
    scheduleApply();
}

QString ProgressOverlay::detailsLabelText() const
{
    QMutexLocker lock(&mutex_);
    return detailsText_;
}

void ProgressOverlay::setMode(Mode mode)
{
    QMutexLocker lock(&mutex_);
    mode_ = mode;
    lock.unlock();
    scheduleApply();
}

ProgressOverlay::Mode ProgressOverlay::mode() const
{
    QMutexLocker lock(&mutex_);
    return mode_;
}

void ProgressOverlay::setProgress(float progress)
{
    QMutexLocker lock(&mutex_);
    progress_ = progress;
    lock.unlock();
    scheduleApply();
}

float ProgressOverlay::progress() const
{
    QMutexLocker lock(&mutex_);
    return progress_;
}

void ProgressOverlay::setCustomImage(const QImage &image)
{
    QMutexLocker lock(&mutex_);
    customImage_ = image;
    lock.unlock();
    scheduleApply();
}

void ProgressOverlay::setCustomView(QWidget *view)
{
    // Setting the same widget again does nothing; a replaced widget is deleted later.
    if (customView_ == view)
        return;
    if (customView_)
        customView_->deleteLater();
    customView_ = view;
    if (view) {
        view->setParent(box_);
        // Index 4 places the widget after the image label and before the bold label.
        boxLayout_->insertWidget(4, view, 0, Qt::AlignHCenter);
    }
    applyState();
}

void ProgressOverlay::setMinSize(const QSize &size)
{
    minSize_ = size;
    layoutBox();
}

void ProgressOverlay::setOffset(int dx, int dy)
{
    dx_ = dx;
    dy_ = dy;
    layoutBox();
}

void ProgressOverlay::scheduleApply()
{
    if (QThread::currentThread() == thread()) {
        applyState();
        return;
    }
    QMutexLocker lock(&mutex_);
    // Calls from other threads share one queued apply, and it reads the latest values, so the last
    // setter before it wins.
    if (applyPending_)
        return;
    applyPending_ = true;
    lock.unlock();
    QMetaObject::invokeMethod(this, &ProgressOverlay::applyState, Qt::QueuedConnection);
}

void ProgressOverlay::applyState()
{
    QMutexLocker lock(&mutex_);
    // The flag is cleared under the lock before the values are copied, so a later set from another
    // thread queues a fresh apply.
    applyPending_ = false;
    const QString labelText = labelText_;
    const QString detailsText = detailsText_;
    const Mode mode = mode_;
    const float progress = progress_;
    const QImage image = customImage_;
    lock.unlock();

    label_->setText(labelText);
    label_->setVisible(!labelText.isEmpty());
    details_->setText(detailsText);
    details_->setVisible(!detailsText.isEmpty());
    spinner_->setVisible(mode == Mode::Indeterminate);
    bar_->setVisible(mode == Mode::Determinate);
    // For example, 0.4237 becomes 424, 1.5 clamps to 1000 and −0.2 clamps to 0.
    bar_->setValue(qBound(0, int(std::lround(progress * 1000.0f)), 1000));
    const bool custom = mode == Mode::CustomView;
    // A custom view takes precedence over the image, and either shows only in CustomView mode.
    imageLabel_->setVisible(custom && !image.isNull() && !customView_);
    // A null image leaves the previous pixmap in place.
    if (!image.isNull())
        imageLabel_->setPixmap(QPixmap::fromImage(image));
    if (customView_)
        customView_->setVisible(custom);
    layoutBox();
}

QRect ProgressOverlay::boxRect() const
{
    const QSize content = boxLayout_->sizeHint();
    const int w = std::max(content.width(), minSize_.width());
    const int h = std::max(content.height(), minSize_.height());
    // Centred with halves rounded away from zero; y offset points upwards.
    const int x = int(std::lround((width() - w) / 2.0)) + dx_;
    const int yBottomUp = int(std::lround((height() - h) / 2.0)) - dy_;
    const int y = height() - yBottomUp - h;
    return QRect(x, y, w, h);
}

void ProgressOverlay::layoutBox()
{
    box_->setGeometry(boxRect());
    // The rounded box is painted by this widget at `boxRect`, so it must repaint whenever the box
    // moves.
    update();
    Q_EMIT laidOut();
}

void ProgressOverlay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutBox();
}

void ProgressOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A faint dim over the whole view, then a dark 10 px rounded box behind the translucent
    // `box_`.
    p.fillRect(rect(), QColor(0, 0, 0, 30));
    QPainterPath path;
    path.addRoundedRect(QRectF(boxRect()), 10, 10);
    p.fillPath(path, QColor(30, 30, 30, 210));
}

void ProgressOverlay::showWhileExecuting(std::function<void()> method, bool animated)
{
    Q_UNUSED(animated);
    // A call made while a run is going is ignored, and its method never runs.
    if (running_)
        return;
    running_ = true;
    workerDone_ = false;
    finished_ = false;
    hideRequested_ = false;
    // Hold input from the first moment: the worker owns the data now.
    qApp->installEventFilter(this);
    filterInstalled_ = true;

    worker_ = QThread::create(std::move(method));
    // Parenting the thread to the overlay deletes it with the overlay.
    worker_->setParent(this);
    connect(worker_, &QThread::finished, this, &ProgressOverlay::workerFinished);
    worker_->start();

    // For example, a grace time of 0.25 s becomes 250 ms.
    if (graceTime_ > 0)
        graceTimer_->start(int(std::lround(graceTime_ * 1000.0)));
    else
        showNow();
}

void ProgressOverlay::showNow()
{
    if (view_)
        setGeometry(view_->rect());
    shown_ = true;
    everShown_ = true;
    // Starts the clock that `workerFinished` measures against the minimum show time.
    shownFor_.start();
    raise();
    setVisible(true);
    layoutBox();
}

void ProgressOverlay::workerFinished()
{
    workerDone_ = true;
    graceTimer_->stop();
    if (shown_ && !hideRequested_) {
        // For example, a 1.0 s minimum with 300 ms already shown leaves 700 ms on the timer.
        const qint64 remaining = qint64(std::lround(minShowTime_ * 1000.0)) - shownFor_.elapsed();
        if (remaining > 0) {
            minShowTimer_->start(int(remaining));
            return;
        }
    }
    // The overlay hides at once if it was never shown, a hide was requested or the minimum time
    // has passed.
    hideNow();
}

void ProgressOverlay::dispose(ProgressOverlay *hud, QPointer<ProgressOverlay> &held)
{
    if (hud) {
        // Detaching first means the view no longer owns it. `deleteLater` defers the deletion,
        // since this may be called from inside the overlay's own `hudWasHidden`.
        hud->setParent(nullptr);
        hud->deleteLater();
    }
    if (held == hud)
        held = nullptr;
}

void ProgressOverlay::hide(bool animated)
{
    Q_UNUSED(animated);
    // Makes a later `workerFinished` hide at once and stops the grace timer from showing;
    // `finishIfDone` still waits for the worker.
    hideRequested_ = true;
    graceTimer_->stop();
    minShowTimer_->stop();
    hideNow();
}

void ProgressOverlay::hideNow()
{
    shown_ = false;
    setVisible(false);
    finishIfDone();
}

void ProgressOverlay::finishIfDone()
{
    // Runs once per run, and only after the worker has returned. Clearing `running_` allows a new
    // `showWhileExecuting`.
    if (!workerDone_ || finished_)
        return;
    finished_ = true;
    running_ = false;
    if (filterInstalled_) {
        qApp->removeEventFilter(this);
        filterInstalled_ = false;
    }
    if (delegate_)
        delegate_->hudWasHidden(this);
    Q_EMIT wasHidden();
}

bool ProgressOverlay::isWorkerRunning() const
{
    return worker_ && !workerDone_ && running_;
}

bool ProgressOverlay::waitForWorker(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // Alternates up to 20 ms of non-input events with a 10 ms wait on the thread, and returns
    // false once past `timeoutMs`.
    while (worker_ && !worker_->isFinished()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        worker_->wait(10);
    }
    return true;
}

bool ProgressOverlay::blocksInput(QObject *receiver, QEvent *event) const
{
    // Only these input types can be held; all other events pass.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        break;
    default:
        return false;
    }
    QWidget *covered = view_ ? view_->window() : nullptr;
    if (!covered)
        return false;
    // Actions such as shortcuts are held when the covered window is active or no window is.
    if (auto *action = qobject_cast<QAction *>(receiver)) {
        Q_UNUSED(action);
        QWidget *active = QApplication::activeWindow();
        return !active || active == covered;
    }
    auto *widget = qobject_cast<QWidget *>(receiver);
    // Widgets in other windows are never held.
    if (!widget || widget->window() != covered)
        return false;
    // The overlay's own controls (the close button) stay usable once shown.
    if (shown_ && (widget == this || isAncestorOf(widget)))
        return false;
    return true;
}

bool ProgressOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view_ && event->type() == QEvent::Resize) {
        setGeometry(view_->rect());
        return false;
    }
    // The filter was installed on the application, so this sees events for every object; a held
    // event is accepted and swallowed.
    if (filterInstalled_ && blocksInput(watched, event)) {
        event->accept();
        return true;
    }
    return false;
}

} // namespace quillon
