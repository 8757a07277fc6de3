/*
 * Draws icons and pixmaps with QPainter on transparent square canvases, with every coordinate a
 * fraction of the side, so one drawing scales to any size. Key and Connect paint a single pixmap
 * at the requested size; when disabled they paint in grey and add a diagonal stroke through
 * CrossOut. The other Artwork functions hand a drawing lambda to Drawn, which renders it at
 * several sizes into one QIcon. Page supplies the sheet outline with a cut corner that several
 * icons share.
 */
#include "app/Artwork.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// The fill is needed because a new QPixmap's contents are uninitialised; without it the area
// outside the drawing would not be transparent.
QPixmap Canvas(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// The pen grows with the size: at 16 it is 16 / 10 + 1 = 2.6 pixels wide. The stroke runs from
// bottom left to top right and keeps a 15% margin at each end.
void CrossOut(QPainter& p, int size)
{
    p.setPen(QPen(QColor(0xC0, 0x20, 0x20), size / 10.0 + 1, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(size * 0.15, size * 0.85), QPointF(size * 0.85, size * 0.15));
}

// The same lambda is called once for each size, 16, 24, 32 and 48, so it must derive every
// coordinate from the size it is given.
QIcon Drawn(const std::function<void(QPainter&, int)>& draw)
{
    QIcon icon;
    for (int size : {16, 24, 32, 48}) {
        QPixmap pixmap = Canvas(size);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p, size);
        icon.addPixmap(pixmap);
    }
    return icon;
}

// m is 18% of the size. At 32 it is 5.76, so the sheet spans x 5.76 to 26.24 and y 2.88 to 29.12.
// The top right corner is cut between (21.63, 2.88) and (26.24, 7.49).
void Page(QPainter& p, int size, const QColor& colour)
{
    const qreal m = size * 0.18;
    QPainterPath page;
    page.moveTo(m, m * 0.5);
    page.lineTo(size - m * 1.8, m * 0.5);
    page.lineTo(size - m, m * 1.3);
    page.lineTo(size - m, size - m * 0.5);
    page.lineTo(m, size - m * 0.5);
    page.closeSubpath();
    p.setPen(QPen(QColor(0x50, 0x50, 0x50), 1));
    p.setBrush(colour);
    p.drawPath(page);
}

}  // namespace

namespace Artwork {

// Ring, shaft and tooth are filled in one colour, and then a white hole is drawn inside the ring,
// a little left of its centre. r is 22% of the size, so at 32 the ring has radius 7.04 around
// (9.6, 16).
QPixmap Key(int size, bool enabled)
{
    QPixmap pixmap = Canvas(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor gold = enabled ? QColor(0xD4, 0xA0, 0x17) : QColor(0x9A, 0x9A, 0x9A);
    p.setPen(QPen(gold.darker(140), 1));
    p.setBrush(gold);
    const qreal r = size * 0.22;
    p.drawEllipse(QPointF(size * 0.3, size * 0.5), r, r);
    p.drawRect(QRectF(size * 0.45, size * 0.44, size * 0.45, size * 0.12));
    p.drawRect(QRectF(size * 0.75, size * 0.5, size * 0.08, size * 0.16));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(size * 0.26, size * 0.5), r * 0.35, r * 0.35);
    if (!enabled)
        CrossOut(p, size);
    return pixmap;
}

// Two outlined rounded rectangles overlap between 40% and 60% of the width, so they form two
// interlocking links.
QPixmap Connect(int size, bool enabled)
{
    QPixmap pixmap = Canvas(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor blue = enabled ? QColor(0x20, 0x60, 0xC0) : QColor(0x9A, 0x9A, 0x9A);
    p.setPen(QPen(blue, size / 8.0));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(size * 0.1, size * 0.35, size * 0.5, size * 0.3), size * 0.15, size * 0.15);
    p.drawRoundedRect(QRectF(size * 0.4, size * 0.35, size * 0.5, size * 0.3), size * 0.15, size * 0.15);
    if (!enabled)
        CrossOut(p, size);
    return pixmap;
}

// A white page with two crossing strokes over its lower part.
QIcon DeleteFile()
{
    return Drawn([](QPainter& p, int size) {
        Page(p, size, Qt::white);
        p.setPen(QPen(QColor(0xC0, 0x20, 0x20), size / 8.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(size * 0.35, size * 0.4), QPointF(size * 0.65, size * 0.75));
        p.drawLine(QPointF(size * 0.65, size * 0.4), QPointF(size * 0.35, size * 0.75));
    });
}

// A white page with a circle and a short handle drawn over it.
QIcon ShowFile()
{
    return Drawn([](QPainter& p, int size) {
        Page(p, size, Qt::white);
        p.setPen(QPen(QColor(0x20, 0x60, 0xC0), size / 12.0 + 0.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(size * 0.45, size * 0.55), size * 0.14, size * 0.14);
        p.drawLine(QPointF(size * 0.55, size * 0.65), QPointF(size * 0.7, size * 0.8));
    });
}

// A filled circle with a white cross; no page is drawn under it.
QIcon Cancel()
{
    return Drawn([](QPainter& p, int size) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xC0, 0x30, 0x30));
        p.drawEllipse(QRectF(size * 0.12, size * 0.12, size * 0.76, size * 0.76));
        p.setPen(QPen(Qt::white, size / 9.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(size * 0.35, size * 0.35), QPointF(size * 0.65, size * 0.65));
        p.drawLine(QPointF(size * 0.65, size * 0.35), QPointF(size * 0.35, size * 0.65));
    });
}

// A tinted page with a filled triangle that points right.
QIcon Start()
{
    return Drawn([](QPainter& p, int size) {
        Page(p, size, QColor(0xFF, 0xF4, 0xD0));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x20, 0x90, 0x40));
        QPolygonF arrow;
        arrow << QPointF(size * 0.35, size * 0.35) << QPointF(size * 0.7, size * 0.57)
              << QPointF(size * 0.35, size * 0.79);
        p.drawPolygon(arrow);
    });
}

}  // namespace Artwork
