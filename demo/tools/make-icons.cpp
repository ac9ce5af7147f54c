// SPDX-License-Identifier: BSD-3-Clause
// Draws the demo's five item icons as PNG files, once, into the folder given as
// the only argument (demo/resources/fileSystem). The PNGs are kept in the tree;
// rebuild them with the target "demo-icons" after changing a drawing.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cstdio>
#include <functional>

namespace {

// Side of the square icons in pixels. The drawing functions use coordinates in this 32 by 32 space
// without scaling, so another size needs new coordinates or a painter scale.
constexpr int iconSize = 32;

// Outline colour for a shape: darker(170) divides the fill's brightness by 1.7 and keeps its hue.
QColor ink(const QColor &fill) { return fill.darker(170); }

// The gradient is fixed in painter coordinates, not relative to the shape, so rect has to be the
// area of the shape that is filled with it.
QLinearGradient vertical(const QRectF &rect, const QColor &top, const QColor &bottom)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    return gradient;
}

void drawStar(QPainter &p)
{
    QPainterPath star;
    const QPointF centre(16, 17);
    // Ten corners, 36 degrees apart, alternate between the outer and the inner radius. The first
    // angle is -90 degrees, which points up because y grows downwards: corner 0 lies at (16, 2.5),
    // and corner 1, at -54 degrees on the inner radius, at about (19.6, 12).
    for (int i = 0; i < 10; ++i) {
        const qreal radius = (i % 2 == 0) ? 14.5 : 6.2;
        const qreal angle = qDegreesToRadians(-90.0 + i * 36.0);
        const QPointF point = centre + QPointF(radius * qCos(angle), radius * qSin(angle));
        i == 0 ? star.moveTo(point) : star.lineTo(point);
    }
    star.closeSubpath();
    const QColor gold(0xf5, 0xb8, 0x1c);
    p.setPen(QPen(ink(gold), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(vertical(star.boundingRect(), gold.lighter(135), gold));
    p.drawPath(star);
}

// Returns with no pen set and the wallpaper gradient as brush. drawDesktop() relies on the missing
// pen to fill its shortcuts and the stand's neck without outlines.
void drawScreen(QPainter &p, const QRectF &frame, const QColor &wallpaper)
{
    const QColor bezel(0x3a, 0x40, 0x48);
    p.setPen(QPen(bezel.darker(140), 1.2));
    p.setBrush(bezel);
    p.drawRoundedRect(frame, 2.5, 2.5);
    // Leaves a bezel of 2.5 on each side: the desktop's frame (2, 4, 28, 19) gives a glass of
    // (4.5, 6.5, 23, 14), and the shortcuts must stay inside it.
    const QRectF glass = frame.adjusted(2.5, 2.5, -2.5, -2.5);
    p.setPen(Qt::NoPen);
    p.setBrush(vertical(glass, wallpaper.lighter(140), wallpaper));
    p.drawRect(glass);
}

void drawDesktop(QPainter &p)
{
    const QRectF frame(2, 4, 28, 19);
    drawScreen(p, frame, QColor(0x2e, 0x86, 0xde));
    // Two little shortcuts on the wallpaper say "desktop" rather than "monitor".
    p.setBrush(QColor(0xff, 0xe0, 0x8a));
    p.drawRect(QRectF(6.5, 8.5, 4, 3.5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(6.5, 14, 4, 3.5));
    const QColor stand(0x5a, 0x62, 0x6c);
    p.setBrush(stand);
    // The neck starts at 23, the frame's lower edge (4 + 19), and ends at 26.5, where the foot
    // begins. Moving the frame means moving both.
    p.drawRect(QRectF(13.5, 23, 5, 3.5));
    p.setPen(QPen(stand.darker(140), 1));
    p.drawRoundedRect(QRectF(8.5, 26.5, 15, 3), 1.5, 1.5);
}

void drawComputer(QPainter &p)
{
    drawScreen(p, QRectF(1.5, 3, 20, 15), QColor(0x1f, 0xa5, 0x7a));
    // Tower case beside the screen.
    const QColor beige(0xd9, 0xd4, 0xc7);
    // Begins one unit to the right of the screen frame, which ends at 21.5.
    const QRectF tower(22.5, 6, 8, 23);
    p.setPen(QPen(ink(beige), 1.2));
    p.setBrush(vertical(tower, beige.lighter(110), beige.darker(110)));
    p.drawRoundedRect(tower, 1.5, 1.5);
    p.setPen(QPen(ink(beige), 1));
    p.drawLine(QPointF(24.5, 10), QPointF(28.5, 10));
    p.drawLine(QPointF(24.5, 13), QPointF(28.5, 13));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3c, 0xd0, 0x4a));
    p.drawEllipse(QPointF(26.5, 25), 1.3, 1.3);
    // Keyboard.
    const QRectF keyboard(1.5, 22.5, 19, 6);
    p.setPen(QPen(ink(beige), 1.1));
    p.setBrush(beige);
    p.drawRoundedRect(keyboard, 1.5, 1.5);
    p.setPen(QPen(ink(beige), 1));
    // Draws five keys, at 4.5, 7.5, 10.5, 13.5 and 16.5; the next, 19.5, would touch the
    // keyboard's right edge at 20.5.
    for (qreal x = 4.5; x < 19; x += 3)
        p.drawPoint(QPointF(x, 25.5));
}

void drawDisk(QPainter &p)
{
    const QColor metal(0xa8, 0xb0, 0xba);
    const QRectF body(2, 9, 28, 15);
    p.setPen(QPen(ink(metal), 1.3));
    p.setBrush(vertical(body, metal.lighter(125), metal.darker(115)));
    p.drawRoundedRect(body, 3, 3);
    // Front plate, activity light and vents.
    const QRectF plate(4.5, 17, 23, 4.5);
    p.setPen(Qt::NoPen);
    p.setBrush(metal.darker(135));
    p.drawRoundedRect(plate, 1.2, 1.2);
    p.setBrush(QColor(0x4c, 0xe0, 0x5a));
    p.drawEllipse(QPointF(24.5, 19.25), 1.4, 1.4);
    p.setPen(QPen(metal.lighter(150), 1.2));
    // Five vents, from 7 to 17. Steps of 2.5 are exact in floating point, so the last one is
    // reliably included, and the row stays clear of the light, which begins at 23.1.
    for (qreal x = 7; x <= 17; x += 2.5)
        p.drawLine(QPointF(x, 18), QPointF(x, 20.5));
    p.setPen(QPen(Qt::white, 1.2));
    p.drawLine(QPointF(5.5, 11.5), QPointF(26.5, 11.5));
}

void drawFolder(QPainter &p)
{
    const QColor manila(0xf2, 0xc1, 0x4e);
    QPainterPath back;
    // The tab is the raised part on the left, at 7.5; from x = 11 its edge slopes down to the
    // folder's top at 10.5.
    back.moveTo(2, 7.5);
    back.lineTo(11, 7.5);
    back.lineTo(14, 10.5);
    back.lineTo(30, 10.5);
    back.lineTo(30, 27);
    back.lineTo(2, 27);
    back.closeSubpath();
    p.setPen(QPen(ink(manila), 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(manila.darker(112));
    p.drawPath(back);
    // A sheet peeking out, then the front flap.
    p.setPen(QPen(QColor(0xb8, 0xb8, 0xb8), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(5, 11.5, 22, 8));
    // Painted last, over the lower part of the sheet: the sheet starts at 11.5 and the flap at 14,
    // so a strip of 2.5 stays visible. The flap ends at 27, level with the back.
    const QRectF front(2, 14, 28, 13);
    p.setPen(QPen(ink(manila), 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(vertical(front, manila.lighter(125), manila));
    p.drawRoundedRect(front, 1.5, 1.5);
}

bool writeIcon(const QString &path, const std::function<void(QPainter &)> &draw)
{
    QImage image(iconSize, iconSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so without this the area around the drawing would
    // hold random colours.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    // Finishes painting before the image is read for saving; the painter would otherwise stay
    // active on it until the function returns.
    painter.end();
    return image.save(path, "PNG");
}

} // namespace

int main(int argc, char *argv[])
{
    // Comes before the argument check because it removes the options Qt knows from argc and argv:
    // with "-platform offscreen out", only the folder is left to count.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-icons OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // Creates the output folder itself with any missing parents, and also succeeds when it already
    // exists.
    if (!out.mkpath(QStringLiteral(".")))
        return 1;
    // Stops at the first icon that cannot be written: those before it stay on disk, those after it
    // are not drawn, and the exit code is 1.
    const bool ok = writeIcon(out.filePath(QStringLiteral("favorites.png")), drawStar)
            && writeIcon(out.filePath(QStringLiteral("desktop.png")), drawDesktop)
            && writeIcon(out.filePath(QStringLiteral("computer.png")), drawComputer)
            && writeIcon(out.filePath(QStringLiteral("disk.png")), drawDisk)
            && writeIcon(out.filePath(QStringLiteral("folder.png")), drawFolder);
    return ok ? 0 : 1;
}
