#pragma once

class QAbstractItemView;
class QLabel;
class QString;
class QRect;
class QFontMetrics;

namespace quillon {

// Tooltips that give a name or path in full where its place cuts it short,
// and stay away where the whole text is in sight.
class CutTextToolTips
{
public:
    CutTextToolTips() = delete;

    // The view's cells show their tooltip only while their text does not fit
    // the cell (the view's item delegate is replaced by one that checks).
    static void installOnItemView(QAbstractItemView *view);

    // The label shows its whole text as its tooltip while the label is too
    // small for it.
    static void installOnLabel(QLabel *label);

    // Whether text drawn with these metrics overflows the rectangle.
    static bool isCut(const QString &text, const QFontMetrics &metrics, const QRect &room);
};

} // namespace quillon
