#pragma once

#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QHBoxLayout;

namespace quillon {

// A row of segments of which exactly one is selected.
class SegmentedControl : public QWidget
{
    Q_OBJECT

public:
    explicit SegmentedControl(QWidget *parent = nullptr);

    void setSegments(const QStringList &titles);
    int segmentCount() const;
    int selectedSegment() const;
    void setSelectedSegment(int index);

Q_SIGNALS:
    // The user chose a segment.
    void segmentClicked(int index);

private:
    QButtonGroup *group_;
    QHBoxLayout *layout_;
};

} // namespace quillon
