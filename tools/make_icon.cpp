// Draws the game's icon from its own block tiles: PNGs at the usual hicolor
// sizes and a scalable SVG. Usage: make_icon OUTDIR NAME
// Writes OUTDIR/NxN/apps/NAME.png for each size and
// OUTDIR/scalable/apps/NAME.svg, as the hicolor theme lays them out.

#include "Artwork.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTextStream>

using namespace pelmora::artwork;

namespace {

QString Hex(QRgb c) { return QColor(c).name(); }

// Builds the picture as text in two parts: one diagonal gradient for each colour, then four tiles
// that refer to those gradients by id.
QString Svg()
{
    QString svg;
    QTextStream out(&svg);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"60\" height=\"60\" viewBox=\"0 0 60 60\">\n<defs>\n";
    // Indices into BlockColours, in the order top left, top right, bottom left, bottom right. They
    // also name the gradients, so they must differ from one another.
    const int colours[4] = {1, 2, 5, 3};
    for (int k : colours) {
        out << "  <linearGradient id=\"g" << k << "\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\">\n";
        for (int s : {0, 5, 10, 20, 26, 30, 40, 45, 50}) {
            // The shade moves each channel from the base colour towards white: 0 leaves it alone,
            // 1 gives 255, and 0.5 takes 100 to 178. Positions run to 50, so s = 5 becomes the
            // offset 0.1.
            const double f = TileShade(s);
            const QRgb base = BlockColours[k];
            const QColor c(qRound(qRed(base) + (255 - qRed(base)) * f), qRound(qGreen(base) + (255 - qGreen(base)) * f),
                           qRound(qBlue(base) + (255 - qBlue(base)) * f));
            out << "    <stop offset=\"" << s / 50.0 << "\" stop-color=\"" << c.name() << "\"/>\n";
        }
        out << "  </linearGradient>\n";
    }
    out << "</defs>\n";
    for (int i = 0; i < 4; ++i) {
        // Tiles are 30 units apart: i = 2 lands at x 0, y 30.
        const int x = (i % 2) * 30, y = (i / 2) * 30;
        // The outline is centred on its path, so it covers 1 to 2 and 28 to 29 within the tile,
        // and the 26-unit gradient square starting at 2 exactly fills what it encloses.
        out << "<rect x=\"" << x + 1.5 << "\" y=\"" << y + 1.5 << "\" width=\"27\" height=\"27\" rx=\"0.5\" fill=\""
            << Hex(qRgb(255, 255, 255)) << "\" stroke=\"#000000\" stroke-width=\"1\"/>\n"
            << "<rect x=\"" << x + 2 << "\" y=\"" << y + 2 << "\" width=\"26\" height=\"26\" fill=\"url(#g" << colours[i]
            << ")\"/>\n";
    }
    out << "</svg>\n";
    return svg;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s OUTDIR NAME\n", argv[0]);
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        // Both uses of %2 take the size, as in 16x16.
        const QString sub = QString("%1/%2x%2/apps").arg(dir).arg(size);
        QDir().mkpath(sub);
        if (!RenderIcon(size).save(sub + "/" + name + ".png"))
            return 1;
    }
    QDir().mkpath(dir + "/scalable/apps");
    QFile svg(dir + "/scalable/apps/" + name + ".svg");
    if (!svg.open(QIODevice::WriteOnly))
        return 1;
    svg.write(Svg().toUtf8());
    return 0;
}
