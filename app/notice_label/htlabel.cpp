/*
 * Shows a notice in a widget, highlights the link under the mouse and opens a clicked one. Changes
 * to text, size, font, palette or scale only drop the stored layout through Relayout; the next
 * caller that needs it, such as painting, a mouse event or a link query, has Layout build it
 * again. Link numbers index that one layout, so hover and press state are dropped with it. The
 * serial lets outside holders of link numbers notice the change.
 */
#include "notice_label/htlabel.h"

#include "notice/layout.h"
#include "notice/reading_text.h"
#include "notice_label/notice_painter.h"
#include "notice_label/palette_colours.h"
#include "notice_label/qt_font_metrics.h"
#include "opener/shell_addresses.h"

#include <QAccessible>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <optional>

namespace {

constexpr double DefaultSuperSubScriptRatio = 0.6666666666666666;

notice::Rgb ToRgb(const QColor& colour) {
    return notice::Rgb{static_cast<uint8_t>(colour.red()), static_cast<uint8_t>(colour.green()),
                       static_cast<uint8_t>(colour.blue())};
}

} // namespace

struct THTLabel::Private {
    QString text;
    double ratio = DefaultSuperSubScriptRatio;
    LinkOpener opener = [](const QString& target) { QDesktopServices::openUrl(QUrl(target)); };
    notice::QtFontMetrics metrics;
    std::optional<notice::NoticeLayout> layout; // none: to be laid out afresh
    qreal scale = 1;                            // the device pixel ratio it is measured at
    // Both link numbers index the current layout; -1 means none.
    int hoveredLink = -1;
    int pressedLink = -1;
    // Grows with every Relayout; the accessible links compare it with the one they were made for.
    int serial = 0;
};

// Private is made before the body runs, because setFont can send a font change that reaches
// changeEvent and Relayout, which use it.
THTLabel::THTLabel(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>()) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    setFont(font);
    // Without tracking, move events come only while a button is held, and hovering would not be
    // noticed.
    setMouseTracking(true);
    d->scale = devicePixelRatioF();
}

// Defined here, where Private is complete, as unique_ptr needs that to delete it.
THTLabel::~THTLabel() = default;

QString THTLabel::text() const {
    return d->text;
}

void THTLabel::setText(const QString& text) {
    d->text = text;
    // Must come before the events below: a screen reader may ask at once, and the new serial is
    // what makes it get new links.
    Relayout();
    // A screen reader hears the new notice, with its links.
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
    QAccessibleEvent reordered(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reordered);
}

double THTLabel::superSubScriptRatio() const {
    return d->ratio;
}

void THTLabel::setSuperSubScriptRatio(double ratio) {
    d->ratio = ratio;
    Relayout();
}

void THTLabel::setLinkOpener(LinkOpener opener) {
    d->opener = std::move(opener);
}

QString THTLabel::readingText() {
    return QString::fromStdU16String(notice::ReadingText(Layout()));
}

int THTLabel::linkCount() {
    return static_cast<int>(Layout().links.size());
}

QString THTLabel::linkText(int link) {
    return QString::fromStdU16String(notice::LinkText(Layout(), link));
}

QString THTLabel::linkTarget(int link) {
    // A number outside the layout makes at() throw.
    return QString::fromStdU16String(Layout().links.at(link).target);
}

// Gives the first area only; a link has one for each of its runs that reaches into the box. A link
// wholly above or below the box has none and gives an empty rectangle.
QRect THTLabel::linkArea(int link) {
    const std::vector<notice::Rect>& areas = Layout().links.at(link).areas;
    if (areas.empty()) {
        return QRect();
    }
    return QRect(areas[0].x, areas[0].y, areas[0].width, areas[0].height);
}

// Mouse clicks and presses from assistive tools both end here, so the target check stands in one
// place. A refused target or an empty opener does nothing.
void THTLabel::openLink(int link) {
    const std::u16string& target = Layout().links.at(link).target;
    if (IsSafeLinkTarget(target) && d->opener) {
        d->opener(QString::fromStdU16String(target));
    }
}

int THTLabel::layoutSerial() const {
    return d->serial;
}

// Does no layout itself, so several changes in a row cost one layout at the next use.
void THTLabel::Relayout() {
    ++d->serial;
    d->layout.reset();
    d->hoveredLink = -1;
    d->pressedLink = -1;
    unsetCursor();
    update();
}

// The reference holds only until the next Relayout, which destroys the layout behind it.
const notice::NoticeLayout& THTLabel::Layout() {
    // A layout holds for the scale it was measured at; whatever changed the scale (the window
    // moved to another screen, the user set the screen's scale), it is measured afresh.
    if (d->scale != devicePixelRatioF()) {
        d->scale = devicePixelRatioF();
        MeasureAfresh();
    }
    if (!d->layout) {
        const std::u16string text = d->text.toStdU16String();
        notice::NoticeInput input;
        input.text = text;
        // The box is the widget itself, so layout coordinates are widget coordinates and mouse
        // positions can be passed to LinkAt unchanged.
        input.width = width();
        input.height = height();
        input.own =
            notice::Pen{notice::FromQFont(font()), ToRgb(palette().color(foregroundRole()))};
        input.superSubScriptRatio = d->ratio;
        d->layout = notice::LayOutNotice(input, d->metrics, notice::PaletteColours(palette()));
    }
    return *d->layout;
}

void THTLabel::SetHoveredLink(int link) {
    // Moving within one link, or outside links, causes no repaint.
    if (link == d->hoveredLink) {
        return;
    }
    d->hoveredLink = link;
    if (link >= 0) {
        setCursor(Qt::PointingHandCursor);
    } else {
        unsetCursor();
    }
    update();
}

void THTLabel::MeasureAfresh() {
    // Widths remembered at the old scale would otherwise be used again, so the whole store is
    // replaced.
    d->metrics = notice::QtFontMetrics();
    Relayout();
}

bool THTLabel::event(QEvent* event) {
    if (event->type() == QEvent::ScreenChangeInternal)
        MeasureAfresh();
    return QWidget::event(event);
}

void THTLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    notice::PaintNotice(painter, Layout(), d->metrics, d->hoveredLink);
}

// The base class handles the event as well, here and in the other handlers.
void THTLabel::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    SetHoveredLink(notice::LinkAt(Layout(), at.x(), at.y()));
    QWidget::mouseMoveEvent(event);
}

void THTLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const QPoint at = event->position().toPoint();
        d->pressedLink = notice::LinkAt(Layout(), at.x(), at.y());
    }
    QWidget::mousePressEvent(event);
}

void THTLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    const int link = notice::LinkAt(Layout(), at.x(), at.y());
    // A click needs press and release on the same link. A Relayout in between sets pressedLink to
    // -1, so a press on the old notice cannot open a link of the new one.
    const bool clicked = link >= 0 && link == d->pressedLink;
    // Cleared before the opener runs, so code it calls finds no press pending.
    d->pressedLink = -1;
    if (clicked) {
        openLink(link);
    }
    QWidget::mouseReleaseEvent(event);
}

void THTLabel::leaveEvent(QEvent* event) {
    // No move event follows once the mouse has left, so the highlight must be taken off here.
    SetHoveredLink(-1);
    QWidget::leaveEvent(event);
}

void THTLabel::resizeEvent(QResizeEvent* event) {
    // Width decides alignment and clipping, height where the layout stops.
    Relayout();
    QWidget::resizeEvent(event);
}

void THTLabel::changeEvent(QEvent* event) {
    // The label's own font and colour, and the named system colours, are read from these during
    // layout.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) {
        Relayout();
    }
    QWidget::changeEvent(event);
}
