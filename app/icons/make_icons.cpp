// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the tool bar icons of the workstation. Run once from this folder:
//   g++ -std=c++17 -fPIC make_icons.cpp $(pkg-config --cflags --libs Qt5Gui) -o make_icons
//   QT_QPA_PLATFORM=offscreen ./make_icons
// and commit the PNG and ICO files it writes next to itself.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace {
// Shared colours of the icons: kInk for outlines and strokes, kBlue for accents, kPaper for page
// fills and the gear's hub hole.
const QColor kInk(40, 62, 92);
const QColor kBlue(52, 120, 198);
const QColor kPaper(250, 250, 246);

// Renders one 32 by 32 icon. The image starts fully transparent, so only what draw paints is
// opaque, and antialiasing smooths the fractional coordinates. The painter is ended before saving
// so every stroke is in the image. A name ending in .ico is written as ICO and any other name as
// PNG. The first file that cannot be written stops the whole run with qFatal.
void save(const QString &name, const std::function<void(QPainter &)> &draw)
{
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    p.end();
    const QString format = name.endsWith(QLatin1String(".ico")) ? QStringLiteral("ICO") : QStringLiteral("PNG");
    if (!img.save(name, qPrintable(format)))
        qFatal("cannot write %s", qPrintable(name));
}

// A document sheet: paper fill inside a 1.5 px ink outline. Callers draw the sheet's content over
// it afterwards.
void page(QPainter &p, const QRectF &r)
{
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(kPaper);
    p.drawRect(r);
}

// Magnifying glass shared by zoom-in.ico and zoom.png. The handle is drawn first so the lens disc
// covers its inner end. A horizontal bar then crosses the lens centre at (13, 13), and with plus a
// vertical bar turns it into a plus sign.
void magnifier(QPainter &p, bool plus)
{
    p.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(19, 19), QPointF(28, 28));
    p.setPen(QPen(kInk, 2));
    p.setBrush(QColor(220, 235, 250));
    p.drawEllipse(QPointF(13, 13), 9, 9);
    p.setPen(QPen(kBlue, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9, 13), QPointF(17, 13));
    if (plus)
        p.drawLine(QPointF(13, 9), QPointF(13, 17));
}

void gear(QPainter &p, const QPointF &c, double r)
{
    QPainterPath path;
    // Eight teeth, one every 45 degrees. Each is a 4 by 6 rectangle above the origin, rotated and
    // then moved to c. For r = 5.5 a tooth spans from 2.5 to 8.5 px from the centre, so it sticks
    // 3 px out of the rim.
    for (int i = 0; i < 8; ++i) {
        QTransform t;
        t.translate(c.x(), c.y());
        t.rotate(i * 45);
        path.addPolygon(t.map(QPolygonF(QRectF(-2, -r - 3, 4, 6))));
    }
    path.addEllipse(c, r, r);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    // The path's default odd-even fill would leave the overlaps of the teeth and the disc empty.
    // simplified() merges them into one outline first.
    p.drawPath(path.simplified());
    // The hub hole: a paper disc of radius r / 2.5 (2.2 px for r = 5.5) painted over the solid
    // gear.
    p.setBrush(kPaper);
    p.drawEllipse(c, r / 2.5, r / 2.5);
}
} // namespace

int main(int argc, char **argv)
{
    // Painting into a QImage needs a GUI application object. The offscreen platform named in the
    // header lets it run without a display.
    QGuiApplication app(argc, argv);

    // Each call writes one relative file name, so the files land in the working directory the
    // program is run from.
    save("open.png", [](QPainter &p) { // folder
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(QColor(236, 190, 80));
        p.drawRect(QRectF(3, 8, 26, 19));
        p.setBrush(QColor(250, 214, 120));
        // The front flap: a lighter slanted quadrilateral over the lower part of the folder's
        // back.
        p.drawPolygon(QPolygonF({{3, 27}, {8, 14}, {31, 14}, {26, 27}}));
    });
    save("close.ico", [](QPainter &p) { // red cross
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 50, 50));
        p.drawEllipse(QRectF(3, 3, 26, 26));
        p.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap));
        // The two strokes cross at (16, 16), which is the centre of the disc drawn in QRectF(3, 3,
        // 26, 26).
        p.drawLine(QPointF(11, 11), QPointF(21, 21));
        p.drawLine(QPointF(21, 11), QPointF(11, 21));
    });
    save("save.png", [](QPainter &p) { // disk
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(4, 4, 24, 24), 2, 2);
        p.setBrush(kPaper);
        // The shutter at the top edge and the label lower down, both drawn over the blue body.
        p.drawRect(QRectF(9, 4, 14, 9));
        p.setBrush(QColor(200, 210, 220));
        p.drawRect(QRectF(8, 18, 16, 10));
    });
    save("export.ico", [](QPainter &p) { // page with outgoing arrow
        page(p, QRectF(4, 3, 17, 24));
        p.setPen(QPen(QColor(140, 150, 160), 1.2));
        // Text lines at y = 9, 13, 17 and 21.
        for (int y = 9; y <= 21; y += 4)
            p.drawLine(QPointF(7, y), QPointF(17, y));
        p.setPen(QPen(QColor(30, 140, 70), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The shaft leaves the page to the right, and the head's tip sits at its end (28, 22).
        p.drawLine(QPointF(15, 22), QPointF(28, 22));
        p.drawPolyline(QPolygonF({{23, 17}, {28, 22}, {23, 27}}));
    });
    save("invsetting.png", [](QPainter &p) { // resistivity layers with a gear
        const QColor layers[] = {QColor(230, 200, 120), QColor(200, 140, 80), QColor(150, 90, 60)};
        for (int i = 0; i < 3; ++i) {
            p.setPen(Qt::NoPen);
            p.setBrush(layers[i]);
            // Three 8 px bands stacked from y = 4 to y = 28, lightest on top.
            p.drawRect(QRectF(2, 4 + i * 8, 20, 8));
        }
        gear(p, QPointF(23, 22), 5.5);
    });
    save("tracesetting.png", [](QPainter &p) { // decay curve with channel windows
        p.setPen(QPen(QColor(170, 180, 190), 1));
        // Vertical channel window marks at x = 8, 13, 18, 23 and 28, drawn under the axes and the
        // curve.
        for (int x = 8; x <= 28; x += 5)
            p.drawLine(QPointF(x, 4), QPointF(x, 28));
        p.setPen(QPen(kInk, 1.5));
        p.drawLine(QPointF(4, 3), QPointF(4, 28));
        p.drawLine(QPointF(4, 28), QPointF(30, 28));
        QPainterPath decay(QPointF(5, 5));
        decay.cubicTo(QPointF(9, 22), QPointF(16, 25), QPointF(29, 26));
        p.setPen(QPen(kBlue, 2.5));
        // Without clearing the brush, the open curve would be filled as if closed.
        p.setBrush(Qt::NoBrush);
        p.drawPath(decay);
    });
    save("zoom-in.ico", [](QPainter &p) { magnifier(p, true); });
    save("zoom.png", [](QPainter &p) { magnifier(p, false); });
    save("datasheet.png", [](QPainter &p) { // grid of cells
        page(p, QRectF(3, 4, 26, 24));
        p.setBrush(QColor(190, 215, 240));
        p.setPen(Qt::NoPen);
        // Inset by 0.75 px on each side so the header shading sits inside the 1.5 px page outline.
        p.drawRect(QRectF(3.75, 4.75, 24.5, 5.25));
        p.setPen(QPen(kInk, 1));
        // Row lines at y = 10, 16 and 22. The shaded band above y = 10 is the header row.
        for (int y = 10; y < 28; y += 6)
            p.drawLine(QPointF(3, y), QPointF(29, y));
        // Column lines at x = 11 and 20.
        for (int x = 11; x < 29; x += 9)
            p.drawLine(QPointF(x, 4), QPointF(x, 28));
    });
    save("contours.png", [](QPainter &p) { // nested iso-lines
        const QColor rings[] = {QColor(60, 90, 200), QColor(60, 170, 120), QColor(230, 180, 40),
                                QColor(220, 70, 50)};
        for (int i = 0; i < 4; ++i) {
            p.setPen(QPen(rings[i], 2));
            p.setBrush(Qt::NoBrush);
            // Each ring shrinks by 3 px across and 2.3 px down and shifts right and up, so the
            // rings nest off centre. For i = 3 the radii are 4 and 3.1, centred at (18.4, 14.5).
            const double rx = 13 - i * 3, ry = 10 - i * 2.3;
            p.drawEllipse(QPointF(16 + i * 0.8, 16 - i * 0.5), rx, ry);
        }
    });
    // Curved arrows of the edit history: back (undo) and forward (redo).
    const auto historyArrow = [](QPainter &p, bool back) {
        if (!back) {
            // The forward arrow is the back arrow mirrored: translate by the width, then flip x,
            // so each x maps to 32 - x.
            p.translate(32, 0);
            p.scale(-1, 1);
        }
        QPainterPath arc(QPointF(9, 13));
        arc.cubicTo(QPointF(16, 6), QPointF(29, 9), QPointF(26, 22));
        p.setPen(QPen(kBlue, 3.5, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(arc);
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        // Solid arrowhead around the arc's start at (9, 13), pointing left (right once mirrored).
        p.drawPolygon(QPolygonF({{3, 16}, {12, 6}, {14, 18}}));
    };
    // These lambdas capture historyArrow by reference. save calls them at once, while historyArrow
    // is still alive.
    save("undo.png", [&](QPainter &p) { historyArrow(p, true); });
    save("redo.png", [&](QPainter &p) { historyArrow(p, false); });
    save("figure.png", [](QPainter &p) { // framed plot with a curve
        page(p, QRectF(3, 4, 26, 24));
        p.setPen(QPen(kInk, 1.2));
        p.drawLine(QPointF(7, 8), QPointF(7, 24));
        p.drawLine(QPointF(7, 24), QPointF(26, 24));
        QPainterPath curve(QPointF(8, 9));
        curve.cubicTo(QPointF(11, 20), QPointF(17, 22), QPointF(26, 22));
        p.setPen(QPen(QColor(200, 60, 50), 2.2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(curve);
    });
    // No event loop is started: every file is written synchronously by the calls above.
    return 0;
}
