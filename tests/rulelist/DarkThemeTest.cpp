#include "RulesAreaFixture.h"

#include "engine/RuleRegistry.h"
#include "history/UndoManager.h"
#include "history/widgets/RenamingLogWindowController.h"
#include "history/widgets/UndoManagerWindowController.h"
#include "mainwindow/PreferencesWindowController.h"
#include "platform/widgets/ControlOutlineStyle.h"
#include "presets/widgets/AddNewPresetWindowController.h"
#include "presets/widgets/PresetsManagerWindowController.h"
#include "rulelist/ResponsiveNSStepperTableView.h"
#include "rulelist/TokenField.h"
#include "rulelist/RuleTableCellView.h"
#include "rulelist/editors/AppleScriptRuleTableCellView.h"
#include "rulelist/editors/AppleScriptSyntaxHighlighter.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextEdit>

#include <algorithm>
#include <iterator>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quillon::testing {
namespace {

QPalette darkPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(53, 53, 53));
    p.setColor(QPalette::WindowText, QColor(235, 235, 235));
    p.setColor(QPalette::Base, QColor(35, 35, 35));
    p.setColor(QPalette::AlternateBase, QColor(45, 45, 45));
    p.setColor(QPalette::Text, QColor(235, 235, 235));
    p.setColor(QPalette::Button, QColor(60, 60, 60));
    p.setColor(QPalette::ButtonText, QColor(235, 235, 235));
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::white);
    return p;
}

// QApplication::palette() under QT_QPA_PLATFORMTHEME=gtk3 with GTK_THEME=Adwaita:dark
// (Qt 6.4's gtk3 theme, Fusion style): the inactive group equals the active one.
QPalette gtkAdwaitaDarkPalette()
{
    struct Role
    {
        QPalette::ColorRole role;
        const char *active;
        const char *disabled;
    };
    static const Role roles[] = {
        {QPalette::WindowText, "#f0f0f0", "#828282"},   {QPalette::Button, "#323232", "#323232"},
        {QPalette::Light, "#4b4b4b", "#4b4b4b"},        {QPalette::Midlight, "#2a2a2a", "#2a2a2a"},
        {QPalette::Dark, "#212121", "#bebebe"},         {QPalette::Mid, "#262626", "#262626"},
        {QPalette::Text, "#f0f0f0", "#828282"},         {QPalette::BrightText, "#4b4b4b", "#4b4b4b"},
        {QPalette::ButtonText, "#f0f0f0", "#828282"},   {QPalette::Base, "#242424", "#323232"},
        {QPalette::Window, "#323232", "#323232"},       {QPalette::Shadow, "#191919", "#252525"},
        {QPalette::Highlight, "#308cc6", "#919191"},    {QPalette::HighlightedText, "#f0f0f0", "#f0f0f0"},
        {QPalette::Link, "#308cc6", "#308cc6"},         {QPalette::LinkVisited, "#ff00ff", "#ff00ff"},
        {QPalette::AlternateBase, "#2b2b2b", "#2b2b2b"}, {QPalette::ToolTipBase, "#ffffdc", "#ffffdc"},
        {QPalette::ToolTipText, "#000000", "#000000"},  {QPalette::PlaceholderText, "#80f0f0f0", "#80f0f0f0"},
    };
    QPalette p;
    for (const Role &r : roles) {
        p.setColor(QPalette::Active, r.role, QColor(QLatin1String(r.active)));
        p.setColor(QPalette::Inactive, r.role, QColor(QLatin1String(r.active)));
        p.setColor(QPalette::Disabled, r.role, QColor(QLatin1String(r.disabled)));
    }
    return p;
}

// qt6ct's "darker" colour scheme (/usr/share/qt6ct/colors/darker.conf, qt6ct
// 0.8 on Debian 12), which is what QApplication::palette() reads under
// QT_QPA_PLATFORMTHEME=qt6ct with that scheme; its inactive group equals the
// active one.
QPalette qt6ctDarkerPalette()
{
    // In QPalette::ColorRole order, WindowText to PlaceholderText.
    static const char *const active[] = {
        "#ffffff", "#424245", "#979797", "#5e5c5b", "#302f2e", "#4a4947", "#ffffff",
        "#ffffff", "#ffffff", "#3d3d3d", "#222020", "#e7e4e0", "#12608a", "#f9f9f9",
        "#0986d3", "#a70b06", "#5c5b5a", "#ffffff", "#3f3f36", "#ffffff", "#80ffffff",
    };
    static const char *const disabled[] = {
        "#808080", "#424245", "#979797", "#5e5c5b", "#302f2e", "#4a4947", "#808080",
        "#ffffff", "#808080", "#3d3d3d", "#222020", "#e7e4e0", "#12608a", "#808080",
        "#0986d3", "#a70b06", "#5c5b5a", "#ffffff", "#3f3f36", "#ffffff", "#80ffffff",
    };
    static_assert(std::size(active) == QPalette::NColorRoles && std::size(disabled) == QPalette::NColorRoles);
    QPalette p;
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto r = QPalette::ColorRole(role);
        if (r == QPalette::NoRole)
            continue;
        p.setColor(QPalette::Active, r, QColor(QLatin1String(active[role])));
        p.setColor(QPalette::Inactive, r, QColor(QLatin1String(active[role])));
        p.setColor(QPalette::Disabled, r, QColor(QLatin1String(disabled[role])));
    }
    return p;
}

QPalette lightPalette()
{
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    return fusion->standardPalette();
}

double luminance(const QColor &c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour that covers most of a rectangle of the picture: what the text sits on.
QColor backgroundIn(const QImage &shot, const QRect &rect)
{
    std::map<QRgb, int> counts;
    const QRect inside = rect.intersected(shot.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[shot.pixel(x, y)];
    QRgb most = 0;
    int best = -1;
    for (const auto &[rgb, n] : counts) {
        if (n > best) {
            best = n;
            most = rgb;
        }
    }
    return QColor::fromRgb(most);
}

// Every enabled, visible label, button and text view of root shows its text
// colour on a background it stands out from.
void expectReadable(QWidget *root, const std::string &where)
{
    const QImage shot = root->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    const qreal scale = shot.devicePixelRatio();
    const auto check = [&](QWidget *w, QWidget *area, QPalette::ColorRole textRole, const QString &what) {
        if (!w->isVisibleTo(root) || !w->isEnabled() || area->width() < 4 || area->height() < 4)
            return;
        const QRect rect(area->mapTo(root, QPoint(0, 0)) * scale, area->size() * scale);
        if (!shot.rect().intersects(rect))
            return;
        const QColor text = w->palette().color(textRole);
        const QColor background = backgroundIn(shot, rect);
        EXPECT_GE(contrast(text, background), 3.0)
            << where << ": " << w->metaObject()->className() << " " << w->objectName().toStdString() << " \""
            << what.left(30).toStdString() << "\" text " << text.name().toStdString() << " on "
            << background.name().toStdString();
    };
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            check(label, label, label->foregroundRole(), label->text());
    }
    // Push buttons are the style's own bevels; check boxes, radios and tool
    // buttons show what lies beneath them.
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
        if (!button->text().isEmpty() && !qobject_cast<QPushButton *>(button))
            check(button, button, button->foregroundRole(), button->text());
    }
    for (QTextEdit *edit : root->findChildren<QTextEdit *>())
        check(edit, edit->viewport(), QPalette::Text, edit->toPlainText());
    for (QPlainTextEdit *edit : root->findChildren<QPlainTextEdit *>())
        check(edit, edit->viewport(), QPalette::Text, edit->toPlainText());
    // Token capsules paint their own fill: their text must stand out from it.
    for (TokenField *field : root->findChildren<TokenField *>()) {
        if (!field->isVisibleTo(root))
            continue;
        const QImage tokens = field->viewport()->grab().toImage();
        const qreal ratio = tokens.devicePixelRatio();
        for (int i = 0; i < field->tokens().size(); ++i) {
            // Inside the capsule's rounded ends and border: only fill and text.
            const QRect token = field->tokenRect(i);
            const int inset = token.height() / 2;
            const QRect rect(QPoint(token.left() + inset, token.top() + 2) * ratio,
                             QPoint(token.right() - inset, token.bottom() - 2) * ratio);
            if (rect.width() < 4 || rect.height() < 4)
                continue;
            const QColor fill = backgroundIn(tokens, rect);
            double best = 1.0;
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                for (int x = rect.left(); x <= rect.right(); ++x)
                    best = std::max(best, contrast(fill, tokens.pixelColor(x, y)));
            EXPECT_GE(best, 3.0) << where << ": token \"" << field->tokens().at(i).toStdString() << "\" on "
                                 << fill.name().toStdString();
        }
    }
}

// The colour most pixels have in the ring two and three pixels
// outside rect: what the control sits on there.
QColor surroundingColour(const QImage &shot, const QRect &rect)
{
    std::map<QRgb, int> counts;
    const QRect outer = rect.adjusted(-3, -3, 3, 3).intersected(shot.rect());
    const QRect inner = rect.adjusted(-1, -1, 1, 1);
    for (int y = outer.top(); y <= outer.bottom(); ++y)
        for (int x = outer.left(); x <= outer.right(); ++x)
            if (!inner.contains(x, y))
                ++counts[shot.pixel(x, y)];
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto &a, const auto &b) { return a.second < b.second; });
    return most == counts.end() ? QColor() : QColor::fromRgb(most->first);
}

// For each side of rect, the strongest contrast against background among the
// two outermost lines of pixels of that side: the outline the control's edge
// is seen by. The weakest side is returned.
double weakestSideContrast(const QImage &shot, const QRect &rect, const QColor &background)
{
    const QRect bands[] = {
        {rect.left(), rect.top(), 2, rect.height()},
        {rect.right() - 1, rect.top(), 2, rect.height()},
        {rect.left(), rect.top(), rect.width(), 2},
        {rect.left(), rect.bottom() - 1, rect.width(), 2},
    };
    double weakest = 21.0;
    for (const QRect &band : bands) {
        double strongest = 1.0;
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = band.left(); x <= band.right(); ++x)
                strongest = std::max(strongest, contrast(background, shot.pixelColor(x, y)));
        weakest = std::min(weakest, strongest);
    }
    return weakest;
}

// The part of w's rectangle that its ancestors up to root leave in sight, in
// root's coordinates.
QRect shownPart(QWidget *w, QWidget *root)
{
    QRect shown = w->rect();
    for (QWidget *at = w; at != root && at->parentWidget(); at = at->parentWidget())
        shown = shown.translated(at->pos()).intersected(at->parentWidget()->rect());
    return shown;
}

// A control's edge that must stand out: the indicator of a check box or
// radio button, or the whole of a framed field; in the control's coordinates.
struct Edge
{
    QWidget *control;
    QRect rect;
};

QRect indicatorOf(QAbstractButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    const bool radio = qobject_cast<QRadioButton *>(button);
    return button->style()->subElementRect(radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator,
                                           &option, button);
}

// Every check box and radio indicator, every framed field (line edit,
// number field, text and token field) and every pop-up inside scope.
std::vector<Edge> edgesIn(QWidget *scope)
{
    std::vector<Edge> edges;
    for (QWidget *w : scope->findChildren<QWidget *>()) {
        if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            if (qobject_cast<QRadioButton *>(button) || qobject_cast<QCheckBox *>(button))
                edges.push_back({button, indicatorOf(button)});
        } else if (auto *edit = qobject_cast<QLineEdit *>(w); edit && edit->hasFrame()) {
            edges.push_back({edit, edit->rect()});
        } else if (auto *popUp = qobject_cast<QComboBox *>(w); popUp && popUp->hasFrame()) {
            edges.push_back({popUp, popUp->rect()});
        } else if (auto *number = qobject_cast<QAbstractSpinBox *>(w); number && number->hasFrame()) {
            edges.push_back({number, number->rect()});
        } else if (auto *area = qobject_cast<QAbstractScrollArea *>(w);
                   area && area->frameWidth() > 0 && !qobject_cast<QAbstractItemView *>(area)) {
            edges.push_back({area, area->rect()});
        }
    }
    return edges;
}

// How far the weakest side of the edge stands from what lies around it, as
// root shows it now; `background` gets what lies around it.
double edgeContrast(QWidget *root, const Edge &edge, QColor *background = nullptr)
{
    const QImage shot = root->grab().toImage();
    const qreal scale = shot.devicePixelRatio();
    const QRect inRoot(edge.control->mapTo(root, edge.rect.topLeft()), edge.rect.size());
    const QRect rect(inRoot.topLeft() * scale, inRoot.size() * scale);
    const QColor around = surroundingColour(shot, rect);
    if (background)
        *background = around;
    return weakestSideContrast(shot, rect, around);
}

// Every enabled edge of `edges` that shows whole in root, without the focus,
// has an outline of at least 3:1 against what lies around it, on all four
// sides. Answers how many were measured.
int expectOutlined(QWidget *root, const std::vector<Edge> &edges, const std::string &where)
{
    const QImage shot = root->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    const qreal scale = shot.devicePixelRatio();
    int checked = 0;
    for (const auto &[w, edge] : edges) {
        // Only what shows whole; a focused control shows its ring instead.
        const QRect inRoot(w->mapTo(root, edge.topLeft()), edge.size());
        if (!w->isVisibleTo(root) || !w->isEnabled() || w->hasFocus() || edge.width() < 6 || edge.height() < 6
            || !shownPart(w, root).contains(inRoot))
            continue;
        const QRect rect(inRoot.topLeft() * scale, inRoot.size() * scale);
        if (!shot.rect().contains(rect.adjusted(-3, -3, 3, 3)))
            continue;
        ++checked;
        const QColor background = surroundingColour(shot, rect);
        EXPECT_GE(weakestSideContrast(shot, rect, background), 3.0)
            << where << ": " << w->metaObject()->className() << " " << w->objectName().toStdString() << " on "
            << background.name().toStdString();
    }
    return checked;
}

// The controls of the rule rows in root.
void expectOutlined(QWidget *root, const std::string &where)
{
    std::vector<Edge> edges;
    for (RuleTableCellView *row : root->findChildren<RuleTableCellView *>()) {
        const std::vector<Edge> more = edgesIn(row->editorArea());
        edges.insert(edges.end(), more.begin(), more.end());
    }
    EXPECT_GT(expectOutlined(root, edges, where), 0) << where << ": no control measured";
}

// Whether a pixel belongs to a focus ring of the palette: near the
// highlight's hue and clearly coloured, where outlines are grey.
bool isRingPixel(const QColor &pixel, const QColor &highlight)
{
    if (pixel.hsvHue() < 0 || pixel.hsvSaturationF() < 0.35 || pixel.valueF() < 0.2)
        return false;
    const int apart = std::abs(pixel.hsvHue() - highlight.hsvHue());
    return std::min(apart, 360 - apart) < 25;
}

// Each side of edge shows the focus ring in its two outermost lines of pixels.
void expectFocusRing(QWidget *control, const QRect &edge, const std::string &where)
{
    ASSERT_TRUE(control->hasFocus()) << where;
    const QImage shot = control->grab().toImage();
    const qreal scale = shot.devicePixelRatio();
    const QRect rect(edge.topLeft() * scale, edge.size() * scale);
    const QRect bands[] = {
        {rect.left(), rect.top(), 2, rect.height()},
        {rect.right() - 1, rect.top(), 2, rect.height()},
        {rect.left(), rect.top(), rect.width(), 2},
        {rect.left(), rect.bottom() - 1, rect.width(), 2},
    };
    const QColor highlight = control->palette().color(QPalette::Highlight);
    int sidesWithRing = 0;
    for (const QRect &band : bands) {
        bool ring = false;
        for (int y = band.top(); y <= band.bottom() && !ring; ++y)
            for (int x = band.left(); x <= band.right() && !ring; ++x)
                ring = isRingPixel(shot.pixelColor(x, y), highlight);
        sidesWithRing += ring;
    }
    EXPECT_EQ(sidesWithRing, 4) << where << ": " << control->metaObject()->className() << " "
                                << control->objectName().toStdString();
}

// Focuses the control as the Tab key does, so that every kind shows its ring.
void focusByKeyboard(QWidget *control)
{
    control->window()->activateWindow();
    control->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    control->setFocus(Qt::TabFocusReason);
    QTest::qWait(10);
}

// The controls of scope that cut their text off: with less room than their
// text needs across or up and down, or cut off by clip (the row or window
// they show in; a part that scrolls is measured against what it scrolls).
// Answers a line for each, and adds to `checked` how many were measured.
std::vector<std::string> clippedIn(QWidget *scope, QWidget *clip, int &checked)
{
    std::vector<std::string> clipped;
    const auto report = [&](QWidget *w, const QString &text, const char *how) {
        clipped.push_back(std::string(w->metaObject()->className()) + " " + w->objectName().toStdString() + " \""
                          + text.left(30).toStdString() + "\": " + how);
    };
    const auto frameOf = [](const QWidget *w) { return w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w); };
    // Room for text in a line edit: its frame and margins aside.
    const auto textRoom = [&](const QLineEdit *edit) {
        const int frame = edit->hasFrame() ? frameOf(edit) : 0;
        const QMargins margins = edit->textMargins();
        return QSize(edit->width() - 2 * frame - 4 - margins.left() - margins.right(),
                     edit->height() - 2 * frame - margins.top() - margins.bottom());
    };
    for (QWidget *w : scope->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(scope))
            continue;
        QString text;
        const QFontMetrics metrics = w->fontMetrics();
        QSize room = w->size();
        if (auto *label = qobject_cast<QLabel *>(w)) {
            // Labels that are meant to cut their text (a rule's result) say so.
            if (label->text().isEmpty() || label->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored)
                continue;
            text = label->text();
            const QSize needed =
                label->wordWrap() ? QSize(0, label->heightForWidth(label->width())) : label->minimumSizeHint();
            room = w->size() - needed + QSize(metrics.horizontalAdvance(text), metrics.height());
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            if (button->text().isEmpty())
                continue;
            text = button->text();
            if (qobject_cast<QPushButton *>(button))
                room = button->size() - 2 * QSize(frameOf(button), frameOf(button));
            else
                room = QSize(button->width() - button->sizeHint().width() + metrics.horizontalAdvance(text),
                             button->height());
        } else if (auto *popUp = qobject_cast<QComboBox *>(w)) {
            QStyleOptionComboBox option;
            option.initFrom(popUp);
            option.editable = popUp->isEditable();
            option.frame = popUp->hasFrame();
            room = popUp->isEditable() ? textRoom(popUp->lineEdit())
                                       : popUp->style()
                                             ->subControlRect(QStyle::CC_ComboBox, &option,
                                                              QStyle::SC_ComboBoxEditField, popUp)
                                             .size()
                        - QSize(2, 0);
            // The widest of its items.
            for (int i = 0; i < popUp->count(); ++i) {
                if (metrics.horizontalAdvance(popUp->itemText(i)) > metrics.horizontalAdvance(text))
                    text = popUp->itemText(i);
            }
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            // Also the one inside a number field.
            text = edit->displayText();
            room = textRoom(edit);
        } else {
            continue;
        }
        ++checked;
        QWidget *within = clip;
        for (QWidget *up = w->parentWidget(); up && up != clip; up = up->parentWidget()) {
            if (auto *scroll = qobject_cast<QScrollArea *>(up); scroll && scroll->widget()->isAncestorOf(w)) {
                within = scroll->widget();
                break;
            }
        }
        if (metrics.horizontalAdvance(text) > room.width() || metrics.height() > room.height())
            report(w, text, "too small for its text");
        else if (!shownPart(w, within).contains(QRect(w->mapTo(within, QPoint(0, 0)), w->size())))
            report(w, text, "cut off");
    }
    return clipped;
}

void expectNothingClipped(QWidget *scope, QWidget *clip, const std::string &where)
{
    int checked = 0;
    for (const std::string &line : clippedIn(scope, clip, checked))
        ADD_FAILURE() << where << ": " << line;
    EXPECT_GT(checked, 0) << where << ": nothing measured";
}

// A platform theme may put its own proxy over Fusion in place of the style,
// as qt6ct does.
QStyle *platformProxyOverFusion()
{
    return new QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

// The themes the windows are checked under, with the fill of the rule rows.
struct Theme
{
    const char *name;
    QPalette palette;
    QColor row;
    bool proxied = false;
};

std::vector<Theme> themes()
{
    return {{"Fusion dark", darkPalette(), darkPalette().color(QPalette::Base)},
            {"GTK Adwaita dark", gtkAdwaitaDarkPalette(), gtkAdwaitaDarkPalette().color(QPalette::Base)},
            {"qt6ct darker", qt6ctDarkerPalette(), qt6ctDarkerPalette().color(QPalette::Base), true},
            {"light", lightPalette(), QColor(Qt::white)}};
}

// Fusion with a dark palette for the whole application, put back afterwards.
class DarkThemeTest : public RulesAreaTest
{
protected:
    void SetUp() override
    {
        savedPalette = QApplication::palette();
        savedFont = QApplication::font();
        useTheme(themes().front());
        RulesAreaTest::SetUp();
    }

    void TearDown() override
    {
        RulesAreaTest::TearDown();
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(savedPalette);
        QApplication::setFont(savedFont);
    }

    // The theme's style and palette for the whole application, as the
    // program sets them up at launch.
    static void useTheme(const Theme &theme)
    {
        QApplication::setStyle(theme.proxied ? platformProxyOverFusion()
                                             : QStyleFactory::create(QStringLiteral("Fusion")));
        ControlOutlineStyle::installOnApplication();
        QApplication::setPalette(theme.palette);
    }

    QColor rowPixel(int row)
    {
        // Inside a row, left of its frame: only the row's fill is there.
        ResponsiveNSStepperTableView *table = area->rulesTableView();
        const QRect rect = table->visualRect(table->model()->index(row, 0));
        const QImage shot = table->viewport()->grab().toImage();
        return shot.pixelColor(QPoint(rect.left() + 2, rect.top() + 2) * shot.devicePixelRatio());
    }

    // Shows one expanded rule of the kind as the only row.
    RuleTableCellView *showRule(const QString &kind)
    {
        RenamingRulePtr rule = RuleRegistry::shared().create(kind);
        rule->setDisclosureBtnMode(true);
        rules->setRules({rule});
        QTest::qWait(10);
        return window->findChild<RuleTableCellView *>();
    }

    // Under each theme, calls `check` with one control of each kind that
    // takes the focus, in a rule row and in Preferences, after the window it
    // lies in, then a widget that takes the focus from it and where it is.
    using FocusCheck =
        std::function<void(QWidget *root, QWidget *control, QWidget *away, const std::string &where)>;
    void forEachFocusableControl(const FocusCheck &check);

    QPalette savedPalette;
    QFont savedFont;
};

TEST_F(DarkThemeTest, EveryRuleEditorIsReadableAndOutlinedUnderEachTheme)
{
    installRulesArea();
    window->resize(1100, 800);
    showWindow();
    for (const Theme &theme : themes()) {
        useTheme(theme);
        for (const QString &kind : RuleRegistry::shared().classNames()) {
            showRule(kind);
            // Move Text's range field shows its capsules once it holds a range.
            if (auto *add = window->findChild<QPushButton *>(QStringLiteral("moveTextAddTextRangeToTokenField")))
                add->click();
            // No field holds the focus, so every one shows its resting outline.
            area->rulesTableView()->setFocus();
            QTest::qWait(10);
            const std::string where = std::string(theme.name) + " " + kind.toStdString();
            SCOPED_TRACE(where);
            EXPECT_EQ(rowPixel(0), theme.row);
            expectReadable(window.get(), where);
            expectOutlined(window.get(), where);
        }
        // A disabled rule: its grey fill under the same light labels and outlined controls.
        RenamingRulePtr off = RuleRegistry::shared().create(QStringLiteral("RenamingRuleAddText"));
        off->setDisclosureBtnMode(true);
        off->setEnabled(false);
        rules->setRules({off});
        QTest::qWait(10);
        const std::string where = std::string(theme.name) + " disabled rule";
        expectReadable(window.get(), where);
        expectOutlined(window.get(), where);
    }
}

// Controls a row gains once it has been shown are outlined as its first ones.
TEST_F(DarkThemeTest, ControlsMadeAfterARowIsShownAreOutlined)
{
    installRulesArea();
    window->resize(1100, 800);
    showWindow();
    for (const Theme &theme : themes()) {
        useTheme(theme);
        RuleTableCellView *row = showRule(QStringLiteral("RenamingRuleFixSpaces"));
        ASSERT_NE(row, nullptr);
        auto *layout = qobject_cast<QBoxLayout *>(row->editorArea()->layout());
        ASSERT_NE(layout, nullptr);
        auto *added = new QWidget;
        auto *line = new QHBoxLayout(added);
        line->addWidget(new QCheckBox(QStringLiteral("Later")));
        line->addWidget(new QRadioButton(QStringLiteral("Later too")));
        line->addWidget(new QLineEdit(QStringLiteral("later")));
        line->addWidget(new QSpinBox);
        layout->insertWidget(0, added);
        added->show();
        area->rulesTableView()->setFocus();
        QTest::qWait(10);
        const std::string where = std::string(theme.name) + " added controls";
        EXPECT_EQ(expectOutlined(window.get(), edgesIn(added), where), 4) << where;
    }
}

// One control of each kind that takes the focus in a rule row: a field, a
// number field, an editable and a plain pop-up, a text and a token field, a
// check box and a radio.
const std::pair<const char *, const char *> kFocusableRowControls[] = {
    {"RenamingRuleUserDlgInput", "userDlgInputTitle"},
    {"RenamingRuleAddText", "addTextPlacePositionFromStart"},
    {"RenamingRuleMoveText", "moveTextStartCharacterFrom"},
    {"RenamingRuleAddSequence", "addSequenceType"},
    {"RenamingRuleAddText", "addTextInsertText"},
    {"RenamingRuleConvertCase", "convertPreserveWordsTokens"},
    {"RenamingRuleAddText", "addTextIgnoreFileExtensionCheckBox"},
    {"RenamingRuleConvertCase", "convertCaseCamelCaseRadio"},
};

const char *const kFocusablePreferences[] = {"dateFormatMetaDataTextField",
                                             "searchMediaMetaDataKnownTypesOnlyCheckBox"};

void DarkThemeTest::forEachFocusableControl(const FocusCheck &check)
{
    installRulesArea();
    window->resize(1100, 800);
    showWindow();
    PreferencesWindowController preferences;
    QDialog *dialog = preferences.window();
    ASSERT_NE(dialog, nullptr);
    for (const Theme &theme : themes()) {
        useTheme(theme);
        for (const auto &[kind, name] : kFocusableRowControls) {
            const std::string where = std::string(theme.name) + " " + kind;
            RuleTableCellView *row = showRule(QString::fromLatin1(kind));
            ASSERT_NE(row, nullptr) << where;
            auto *control = row->findChild<QWidget *>(QString::fromLatin1(name));
            ASSERT_NE(control, nullptr) << where << " " << name;
            check(window.get(), control, area->rulesTableView(), where);
        }
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog, 30000));
        for (const char *name : kFocusablePreferences) {
            auto *control = dialog->findChild<QWidget *>(QString::fromLatin1(name));
            ASSERT_NE(control, nullptr) << name;
            check(dialog, control, dialog->findChild<QDialogButtonBox *>(), std::string(theme.name) + " preferences");
        }
        dialog->hide();
    }
}

// A focused field, number field, editable pop-up, check box or radio of a
// rule row shows the style's focus ring over its outline, as the same control
// in Preferences does; text and token fields show the ring of a line edit.
TEST_F(DarkThemeTest, AFocusedControlShowsItsRingOnTop)
{
    forEachFocusableControl([](QWidget *, QWidget *control, QWidget *, const std::string &where) {
        focusByKeyboard(control);
        auto *button = qobject_cast<QAbstractButton *>(control);
        expectFocusRing(control, button ? indicatorOf(button) : control->rect(), where);
    });
}

// The edge of a control measured without the focus and with it: the ring
// stands 3:1 from what lies under it, and never nearer to it than the
// resting outline does.
void expectRingNoWeakerThanOutline(QWidget *root, QWidget *control, QWidget *away, const std::string &where)
{
    auto *button = qobject_cast<QAbstractButton *>(control);
    const Edge edge{control, button ? indicatorOf(button) : control->rect()};
    away->setFocus();
    QTest::qWait(10);
    ASSERT_FALSE(control->hasFocus()) << where;
    QColor under;
    const double resting = edgeContrast(root, edge, &under);
    focusByKeyboard(control);
    ASSERT_TRUE(control->hasFocus()) << where;
    QColor focusedUnder;
    const double focused = edgeContrast(root, edge, &focusedUnder);
    const std::string what = where + ": " + control->metaObject()->className() + " "
        + control->objectName().toStdString() + " on " + under.name().toStdString();
    EXPECT_EQ(focusedUnder, under) << what;
    EXPECT_GE(focused, 3.0) << what;
    EXPECT_GE(focused, resting) << what;
}

TEST_F(DarkThemeTest, AFocusRingStandsOutAtLeastAsMuchAsTheOutline)
{
    forEachFocusableControl(expectRingNoWeakerThanOutline);
}

// The check boxes and fields of Preferences, and the tick boxes of the
// history table, ticked or not, on plain and alternate rows and on a
// highlighted one, stand out from what lies under them.
TEST_F(DarkThemeTest, PreferencesAndHistoryTicksAreOutlinedUnderEachTheme)
{
    PreferencesWindowController preferences;
    QDialog *dialog = preferences.window();
    ASSERT_NE(dialog, nullptr);

    QTemporaryDir dbDir;
    ASSERT_TRUE(dbDir.isValid());
    UndoManager store;
    ASSERT_TRUE(store.dbInit(dbDir.filePath(QStringLiteral("quillon.db"))));
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(store.addRecordWithOldFilename(tree.path() + QStringLiteral("/old%1.txt").arg(i),
                                                   tree.path() + QStringLiteral("/new%1.txt").arg(i), 1000 + i / 2,
                                                   false));
    UndoManagerWindowController history(store);
    history.resize(900, 400);
    QTableView *table = history.tableView();
    ASSERT_EQ(table->model()->rowCount(), 4);
    history.selectLastRenamedFilesBtnClicked();
    ASSERT_TRUE(history.undoRecords()[0]->isSelected());
    ASSERT_FALSE(history.undoRecords()[3]->isSelected());
    table->selectRow(2);

    for (const Theme &theme : themes()) {
        useTheme(theme);
        const std::string where = std::string(theme.name) + " ";

        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog, 30000));
        dialog->findChild<QDialogButtonBox *>()->setFocus();
        QTest::qWait(10);
        const std::vector<Edge> preferenceEdges = edgesIn(dialog);
        EXPECT_EQ(expectOutlined(dialog, preferenceEdges, where + "preferences"), 6) << where;
        dialog->hide();

        history.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&history, 30000));
        history.findChild<QPushButton *>(QStringLiteral("reverseSelectedBtn"))->setFocus();
        QTest::qWait(10);
        std::vector<Edge> ticks;
        for (int row = 0; row < 4; ++row) {
            QStyleOptionViewItem option;
            option.initFrom(table);
            option.rect = table->visualRect(table->model()->index(row, 0));
            option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
            option.text = table->model()->index(row, 0).data().toString();
            const QRect indicator =
                table->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, table);
            ticks.push_back({table->viewport(), indicator});
        }
        EXPECT_EQ(expectOutlined(&history, ticks, where + "history ticks"), 4) << where;
        history.hide();
    }
}

// The open list of a pop-up, plain or editable, stands out both from the
// row it opens over and from the base its items lie on.
TEST_F(DarkThemeTest, AnOpenPopUpListIsOutlined)
{
    installRulesArea();
    window->resize(1100, 800);
    showWindow();
    const std::pair<const char *, const char *> popUps[] = {
        {"RenamingRuleAddSequence", "addSequenceType"},
        {"RenamingRuleMoveText", "moveTextStartCharacterFrom"},
    };
    for (const Theme &theme : themes()) {
        useTheme(theme);
        for (const auto &[kind, name] : popUps) {
            const std::string where = std::string(theme.name) + " " + name;
            RuleTableCellView *row = showRule(QString::fromLatin1(kind));
            ASSERT_NE(row, nullptr) << where;
            auto *popUp = row->findChild<QComboBox *>(QString::fromLatin1(name));
            ASSERT_NE(popUp, nullptr) << where;
            popUp->showPopup();
            QWidget *list = popUp->view()->window();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(list, 30000)) << where;
            const QImage shot = list->grab().toImage();
            for (const QColor &under : {theme.row, list->palette().color(QPalette::Base)})
                EXPECT_GE(weakestSideContrast(shot, shot.rect(), under), 3.0)
                    << where << " on " << under.name().toStdString();
            popUp->hidePopup();
        }
    }
}

// qt6ct's font where its configuration names none: 12 points against the
// 9 of Qt's own default.
QFont qt6ctDefaultFont()
{
    return QFont(QStringLiteral("DejaVu LGC Sans"), 12);
}

TEST_F(DarkThemeTest, NoControlClipsItsTextUnderQt6ctsLargerFont)
{
    QApplication::setFont(qt6ctDefaultFont());
    useTheme(themes()[2]);
    installRulesArea();
    window->resize(1100, 800);
    showWindow();
    for (const QString &kind : RuleRegistry::shared().classNames()) {
        RuleTableCellView *row = showRule(kind);
        ASSERT_NE(row, nullptr) << kind.toStdString();
        expectNothingClipped(row->editorArea(), row, kind.toStdString());
    }
    expectNothingClipped(window.get(), window.get(), "main window");

    PreferencesWindowController preferences;
    UndoManagerWindowController history;
    PresetsManagerWindowController presets;
    std::unique_ptr<AddNewPresetWindowController> newPreset(AddNewPresetWindowController::initAsAddPreset());
    const std::pair<const char *, QDialog *> windows[] = {
        {"preferences", preferences.window()},
        {"rename history", &history},
        {"presets manager", &presets},
        {"new preset", newPreset.get()},
    };
    for (const auto &[name, dialog] : windows) {
        ASSERT_NE(dialog, nullptr) << name;
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog, 30000)) << name;
        expectNothingClipped(dialog, dialog, name);
        dialog->hide();
    }
}

TEST_F(DarkThemeTest, SecondaryWindowsAreReadable)
{
    PreferencesWindowController preferences;
    FilePtr renamed = File::fromPath(tree.path() + QStringLiteral("/a.txt"), false);
    renamed->setOldFilename(tree.path() + QStringLiteral("/a.txt"));
    renamed->setDestinationPath(tree.path() + QStringLiteral("/b.txt"));
    RenamingLogWindowController log(QDateTime::currentDateTime());
    log.writeReportWithFilesArray({renamed});
    UndoManagerWindowController history;
    PresetsManagerWindowController presets;
    std::unique_ptr<AddNewPresetWindowController> newPreset(AddNewPresetWindowController::initAsAddPreset());
    const std::pair<const char *, QDialog *> windows[] = {
        {"preferences", preferences.window()}, {"renaming log", &log}, {"rename history", &history},
        {"presets manager", &presets},         {"new preset", newPreset.get()},
    };
    for (const QPalette &palette : {darkPalette(), gtkAdwaitaDarkPalette(), qt6ctDarkerPalette()}) {
        QApplication::setPalette(palette);
        for (const auto &[name, dialog] : windows) {
            ASSERT_NE(dialog, nullptr) << name;
            dialog->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog, 30000)) << name;
            expectReadable(dialog, std::string(name) + " under " + palette.color(QPalette::Window).name().toStdString());
            dialog->hide();
        }
    }
}

// A change of theme while the program runs repaints the rows, the rule text,
// the control outlines and the script colours.
TEST_F(DarkThemeTest, FollowsAPaletteChangeAtRunTime)
{
    installRulesArea();
    RenamingRulePtr replace = RuleRegistry::shared().create(QStringLiteral("RenamingRuleReplaceText"));
    replace->setDisclosureBtnMode(true);
    rules->setRules({replace, RuleRegistry::shared().create(QStringLiteral("RenamingRuleAppleScript"))});
    showWindow();
    auto *script = window->findChild<AppleScriptRuleTableCellView *>();
    ASSERT_NE(script, nullptr);
    const auto keywordContrast = [script] {
        return contrast(script->highlighter()->keywordFormat().foreground().color(),
                        script->codeEditorView()->palette().color(QPalette::Base));
    };

    QApplication::setPalette(QApplication::style()->standardPalette());
    QTest::qWait(10);
    EXPECT_EQ(rowPixel(0), QColor(Qt::white));
    EXPECT_GE(keywordContrast(), 3.0);
    expectReadable(window.get(), "light");
    expectOutlined(window.get(), "light");

    QApplication::setPalette(darkPalette());
    QTest::qWait(10);
    EXPECT_EQ(rowPixel(0), darkPalette().color(QPalette::Base));
    EXPECT_GE(keywordContrast(), 3.0);
    expectReadable(window.get(), "dark again");
    expectOutlined(window.get(), "dark again");
}

} // namespace
} // namespace quillon::testing
