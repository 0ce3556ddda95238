/*
 * Paints the program's artwork with QPainter: the command icons, the logo and the About picture.
 * Each command picture maps to a colour and a sign. A tile pixmap is drawn on a painter scaled so
 * the tile is a unit square, so every sign uses coordinates from 0 to 1 and is stroked in white
 * over a rounded gradient tile. Icons carry the same drawing at seven pixel sizes. The logo fills
 * the largest square centred in any rectangle, and the About picture scales a layout designed for
 * a height of 241 pixels.
 */
#include "app/Artwork.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>
#include <cmath>
#include <functional>

namespace plr {

namespace {

// Signs are drawn in a unit square, white on the tile.
using Sign = void (*)(QPainter&);

// `d` is the unit direction of the shaft and `normal` is perpendicular to it. The two barbs lie
// 0.13 back from the tip and 0.13 to either side. For example, from (0.5,0.2) to (0.5,0.62) gives
// d=(0,1), normal=(-1,0) and barbs at (0.37,0.49) and (0.63,0.49).
void Arrow(QPainter& p, QPointF from, QPointF to) {
    p.drawLine(from, to);
    const QPointF d = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
    const QPointF normal(-d.y(), d.x());
    const double head = 0.13;
    p.drawPolyline(
        std::array<QPointF, 3>{to - d * head + normal * head, to, to - d * head - normal * head}
            .data(),
        3);
}

// An open-topped tray whose sides rise to 0.6.
void Tray(QPainter& p) {
    p.drawPolyline(
        std::array<QPointF, 4>{QPointF(0.24, 0.6), {0.24, 0.76}, {0.76, 0.76}, {0.76, 0.6}}.data(),
        4);
}

void MoneyIn(QPainter& p) {
    Tray(p);
    // The arrow ends at 0.62, just below the tray's rim at 0.6, so it reads as going in;
    // `MoneyOut` runs the same shaft the other way.
    Arrow(p, {0.5, 0.2}, {0.5, 0.62});
}

void MoneyOut(QPainter& p) {
    Tray(p);
    Arrow(p, {0.5, 0.62}, {0.5, 0.2});
}

// Three rows, each a dot followed by a line.
void List(QPainter& p) {
    for (double y : {0.32, 0.5, 0.68}) {
        p.drawPoint(QPointF(0.27, y));
        p.drawLine(QPointF(0.4, y), QPointF(0.76, y));
    }
}

// A folder outline with its tab raised on the upper left.
void FolderSign(QPainter& p) {
    QPainterPath path;
    path.moveTo(0.2, 0.3);
    path.lineTo(0.42, 0.3);
    path.lineTo(0.49, 0.37);
    path.lineTo(0.8, 0.37);
    path.lineTo(0.8, 0.74);
    path.lineTo(0.2, 0.74);
    path.closeSubpath();
    p.drawPath(path);
}

// A page on the right, with an arrow from the left that ends inside it.
void ImportSign(QPainter& p) {
    p.drawRoundedRect(QRectF(0.46, 0.24, 0.32, 0.52), 0.04, 0.04);
    Arrow(p, {0.16, 0.5}, {0.62, 0.5});
}

void Percent(QPainter& p) {
    p.drawEllipse(QPointF(0.33, 0.33), 0.08, 0.08);
    p.drawEllipse(QPointF(0.67, 0.67), 0.08, 0.08);
    p.drawLine(QPointF(0.72, 0.26), QPointF(0.28, 0.74));
}

void Page(QPainter& p) {
    p.drawRoundedRect(QRectF(0.26, 0.18, 0.48, 0.64), 0.04, 0.04);
}

// Three bars standing on y=0.7 at x=0.38, 0.50 and 0.62, drawn inside a page.
void BarReport(QPainter& p) {
    Page(p);
    const std::array<double, 3> heights{0.16, 0.3, 0.22};
    for (std::size_t i = 0; i < heights.size(); ++i) {
        const double x = 0.38 + 0.12 * static_cast<double>(i);
        p.drawLine(QPointF(x, 0.7), QPointF(x, 0.7 - heights[i]));
    }
}

// Two axes and a rising line plotted over them.
void ProfitChart(QPainter& p) {
    p.drawPolyline(std::array<QPointF, 3>{QPointF(0.22, 0.2), {0.22, 0.78}, {0.8, 0.78}}.data(), 3);
    p.drawPolyline(
        std::array<QPointF, 4>{QPointF(0.3, 0.64), {0.46, 0.5}, {0.58, 0.58}, {0.78, 0.32}}.data(),
        4);
}

// An open book. The path ends by running down the spine at x=0.5.
void Book(QPainter& p) {
    QPainterPath path;
    path.moveTo(0.5, 0.32);
    path.cubicTo(0.4, 0.24, 0.28, 0.24, 0.18, 0.28);
    path.lineTo(0.18, 0.74);
    path.cubicTo(0.28, 0.7, 0.4, 0.7, 0.5, 0.78);
    path.cubicTo(0.6, 0.7, 0.72, 0.7, 0.82, 0.74);
    path.lineTo(0.82, 0.28);
    path.cubicTo(0.72, 0.24, 0.6, 0.24, 0.5, 0.32);
    path.lineTo(0.5, 0.78);
    p.drawPath(path);
}

// A disk outline with its upper right corner cut off, a shutter at the top and a label below it.
void Disk(QPainter& p) {
    QPainterPath path;
    path.moveTo(0.22, 0.2);
    path.lineTo(0.68, 0.2);
    path.lineTo(0.8, 0.32);
    path.lineTo(0.8, 0.8);
    path.lineTo(0.22, 0.8);
    path.closeSubpath();
    p.drawPath(path);
    p.drawRect(QRectF(0.34, 0.2, 0.3, 0.18));
    p.drawRect(QRectF(0.32, 0.56, 0.38, 0.24));
}

void Undo(QPainter& p) {
    QPainterPath path;
    path.moveTo(0.3, 0.42);
    path.lineTo(0.6, 0.42);
    path.cubicTo(0.86, 0.42, 0.86, 0.78, 0.6, 0.78);
    path.lineTo(0.36, 0.78);
    p.drawPath(path);
    p.drawPolyline(std::array<QPointF, 3>{QPointF(0.42, 0.28), {0.28, 0.42}, {0.42, 0.56}}.data(),
                   3);
}

// A lid over an open box. The archive sign adds a handle, and the de-archive sign adds an arrow
// rising out of the box.
void Box(QPainter& p) {
    p.drawRect(QRectF(0.18, 0.24, 0.64, 0.14));
    p.drawPolyline(
        std::array<QPointF, 4>{QPointF(0.24, 0.38), {0.24, 0.78}, {0.76, 0.78}, {0.76, 0.38}}
            .data(),
        4);
}

void ArchiveSign(QPainter& p) {
    Box(p);
    p.drawLine(QPointF(0.42, 0.5), QPointF(0.58, 0.5));
}

void DeArchiveSign(QPainter& p) {
    Box(p);
    Arrow(p, {0.5, 0.72}, {0.5, 0.46});
}

void Cycle(QPainter& p) {
    const QRectF circle(0.24, 0.24, 0.52, 0.52);
    // Arc angles are in sixteenths of a degree. Two 140-degree arcs start at 20 and 200 degrees,
    // leaving two 40-degree gaps where the arrowheads sit.
    p.drawArc(circle, 20 * 16, 140 * 16);
    p.drawArc(circle, 200 * 16, 140 * 16);
    p.drawPolyline(std::array<QPointF, 3>{QPointF(0.8, 0.3), {0.75, 0.43}, {0.62, 0.38}}.data(), 3);
    p.drawPolyline(std::array<QPointF, 3>{QPointF(0.2, 0.7), {0.25, 0.57}, {0.38, 0.62}}.data(), 3);
}

// Two arrows pressing in on a line from above and below.
void PackSign(QPainter& p) {
    p.drawLine(QPointF(0.22, 0.5), QPointF(0.78, 0.5));
    Arrow(p, {0.5, 0.14}, {0.5, 0.4});
    Arrow(p, {0.5, 0.86}, {0.5, 0.6});
}

void Bin(QPainter& p) {
    p.drawLine(QPointF(0.2, 0.3), QPointF(0.8, 0.3));
    p.drawLine(QPointF(0.42, 0.22), QPointF(0.58, 0.22));
    p.drawPolyline(
        std::array<QPointF, 4>{QPointF(0.28, 0.3), {0.33, 0.8}, {0.67, 0.8}, {0.72, 0.3}}.data(),
        4);
    p.drawLine(QPointF(0.44, 0.42), QPointF(0.45, 0.68));
    p.drawLine(QPointF(0.56, 0.42), QPointF(0.55, 0.68));
}

void UpgradeSign(QPainter& p) {
    p.drawLine(QPointF(0.28, 0.2), QPointF(0.72, 0.2));
    Arrow(p, {0.5, 0.8}, {0.5, 0.32});
}

// An arrow that turns back over the top, from the right to the left.
void UndoSign(QPainter& p) {
    // The top half of a circle, from 0 to 180 degrees, with a downward arrowhead at its left end.
    p.drawArc(QRectF(0.26, 0.3, 0.5, 0.5), 0, 180 * 16);
    p.drawPolyline(std::array<QPointF, 3>{QPointF(0.15, 0.44), {0.26, 0.57}, {0.37, 0.44}}.data(),
                   3);
}

// A command picture's tile colour and the sign drawn on the tile.
struct PictureLook {
    QColor colour;
    Sign sign;
};

PictureLook LookOf(Picture picture) {
    switch (picture) {
    case Picture::Income:
        return {QColor(0x2e, 0x7d, 0x32), MoneyIn};
    case Picture::IncomeAccounts:
        return {QColor(0x00, 0x89, 0x7b), List};
    case Picture::Folders:
        return {QColor(0xe6, 0x8a, 0x00), FolderSign};
    case Picture::ExpenseAccounts:
        return {QColor(0xd8, 0x43, 0x15), List};
    case Picture::Expenses:
        return {QColor(0xc6, 0x28, 0x28), MoneyOut};
    case Picture::Import:
        return {QColor(0x39, 0x49, 0xab), ImportSign};
    case Picture::RateChange:
        return {QColor(0xf5, 0x7c, 0x00), Percent};
    case Picture::ExpenseReports:
        return {QColor(0xc6, 0x28, 0x28), BarReport};
    case Picture::IncomeReports:
        return {QColor(0x2e, 0x7d, 0x32), BarReport};
    case Picture::ProfitReports:
        return {QColor(0x6a, 0x1b, 0x9a), ProfitChart};
    case Picture::GeneralLedger:
        return {QColor(0x15, 0x65, 0xc0), Book};
    case Picture::Backup:
        return {QColor(0x45, 0x5a, 0x64), Disk};
    case Picture::Restore:
        return {QColor(0x45, 0x5a, 0x64), Undo};
    case Picture::Archive:
        return {QColor(0x6d, 0x4c, 0x41), ArchiveSign};
    case Picture::DeArchive:
        return {QColor(0x6d, 0x4c, 0x41), DeArchiveSign};
    case Picture::ReIndex:
        return {QColor(0x02, 0x77, 0xbd), Cycle};
    case Picture::Pack:
        return {QColor(0x02, 0x77, 0xbd), PackSign};
    case Picture::EraseData:
        return {QColor(0xb7, 0x1c, 0x1c), Bin};
    case Picture::Upgrade:
        return {QColor(0x55, 0x8b, 0x2f), UpgradeSign};
    case Picture::Undo:
        return {QColor(0x5e, 0x35, 0xb1), UndoSign};
    }
    // A value that matches no case gets a dark grey tile with the list sign.
    return {Qt::darkGray, List};
}

void PaintTile(QPainter& painter, const QColor& colour) {
    // The gradient runs from y=0 to y=1 because it is used on the unit-scaled painter: 25% lighter
    // at the top and 10% darker at the bottom.
    QLinearGradient fill(0, 0, 0, 1);
    fill.setColorAt(0, colour.lighter(125));
    fill.setColorAt(1, colour.darker(110));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(0.02, 0.02, 0.96, 0.96), 0.2, 0.2);
}

QPixmap TilePixmap(const PictureLook& look, int size) {
    QPixmap pixmap(size, size);
    // The transparent fill keeps the area outside the rounded corners clear.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // After scaling, one unit is the whole pixmap, so the tile, the sign and the 0.075 pen width
    // all scale with it; for example, at 32 pixels the stroke is 2.4 pixels wide.
    painter.scale(size, size);
    PaintTile(painter, look.colour);
    painter.setPen(QPen(Qt::white, 0.075, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    look.sign(painter);
    return pixmap;
}

// One pixmap is added at each size, so the icon can use the nearest one wherever it is drawn.
QIcon IconAtSizes(const std::function<QPixmap(int)>& paint) {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 96, 128})
        icon.addPixmap(paint(size));
    return icon;
}

} // namespace

QIcon CommandIcon(Picture picture) {
    const PictureLook look = LookOf(picture);
    return IconAtSizes([&](int size) { return TilePixmap(look, size); });
}

void PaintLogo(QPainter& painter, const QRectF& rect) {
    // The logo is drawn in a square as wide as the rectangle's shorter side and centred in it. For
    // example, a rect of 100×60 at the origin gives side 60 and moves the origin to (20,0). `save`
    // and `restore` leave the caller's painter state as it was.
    const double side = std::min(rect.width(), rect.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.center() - QPointF(side / 2, side / 2));
    painter.scale(side, side);

    QLinearGradient fill(0, 0, 0, 1);
    fill.setColorAt(0, QColor(0x14, 0x9c, 0x8f));
    fill.setColorAt(1, QColor(0x0b, 0x5e, 0x57));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(0.03, 0.03, 0.94, 0.94), 0.2, 0.2);

    // A ledger page with its ruled lines.
    painter.setBrush(QColor(0xfb, 0xfa, 0xf5));
    painter.drawRoundedRect(QRectF(0.2, 0.16, 0.5, 0.66), 0.04, 0.04);
    painter.setPen(QPen(QColor(0x9c, 0xb8, 0xb4), 0.03, Qt::SolidLine, Qt::RoundCap));
    for (double y : {0.3, 0.41, 0.52, 0.63})
        painter.drawLine(QPointF(0.28, y), QPointF(0.62, y));

    // Rising bars in front of it.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xf5, 0xb0, 0x29));
    // The bars stand on y=0.84 at x=0.50, 0.61 and 0.72, each 0.08 wide, and grow taller to the
    // right.
    const std::array<double, 3> heights{0.16, 0.26, 0.38};
    for (std::size_t i = 0; i < heights.size(); ++i) {
        const double x = 0.5 + 0.11 * static_cast<double>(i);
        painter.drawRoundedRect(QRectF(x, 0.84 - heights[i], 0.08, heights[i]), 0.015, 0.015);
    }
    painter.restore();
}

QIcon ProgramIcon() {
    return IconAtSizes([](int size) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        PaintLogo(painter, QRectF(0, 0, size, size));
        return pixmap;
    });
}

void PaintAboutPicture(QPainter& painter, const QRectF& rect) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // The background gradient runs diagonally from the top left corner to the bottom right.
    QLinearGradient sky(rect.topLeft(), rect.bottomRight());
    sky.setColorAt(0, QColor(0x0f, 0x4c, 0x5c));
    sky.setColorAt(1, QColor(0x1b, 0x2f, 0x5e));
    painter.fillRect(rect, sky);

    // Faint ledger ruling across the right-hand side.
    painter.setPen(QPen(QColor(255, 255, 255, 22), 1));
    // The rule lines are 18 pixels apart, starting 24 pixels below the top and 34% of the way
    // across. These spacings do not scale with `unit`.
    for (double y = rect.top() + 24; y < rect.bottom(); y += 18)
        painter.drawLine(QPointF(rect.left() + rect.width() * 0.34, y), QPointF(rect.right(), y));

    // At a height of 241, `unit` is 1 and the numbers below are pixels. For example, a height of
    // 482 gives a unit of 2, placing the logo at (52,92) with a side of 184.
    const double unit = rect.height() / 241.0;
    PaintLogo(painter,
              QRectF(rect.left() + 26 * unit, rect.top() + 46 * unit, 92 * unit, 92 * unit));

    const double textLeft = rect.left() + 138 * unit;
    QFont title = painter.font();
    // Each pixel size is truncated to a whole number.
    title.setPixelSize(static_cast<int>(38 * unit));
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(Qt::white);
    painter.drawText(QPointF(textLeft, rect.top() + 84 * unit), QStringLiteral("Pellory"));

    // The smaller lines copy the current title font and turn off bold.
    QFont line = painter.font();
    line.setBold(false);
    line.setPixelSize(static_cast<int>(14 * unit));
    painter.setFont(line);
    painter.setPen(QColor(0xf5, 0xb0, 0x29));
    painter.drawText(QPointF(textLeft, rect.top() + 108 * unit), QStringLiteral("Version 1.10"));
    painter.setPen(QColor(0xe0, 0xee, 0xec));
    painter.drawText(QPointF(textLeft, rect.top() + 136 * unit),
                     QStringLiteral("Bookkeeping for the small business"));

    line.setPixelSize(static_cast<int>(12 * unit));
    painter.setFont(line);
    painter.setPen(QColor(0xb0, 0xc8, 0xc6));
    painter.drawText(QPointF(textLeft, rect.top() + 158 * unit),
                     QStringLiteral("Income \u00b7 Expenses \u00b7 Folders \u00b7 Reports"));
    painter.restore();
}

} // namespace plr
