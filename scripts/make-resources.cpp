// Draws the application icon and the header wordmark of our own:
// make-resources OUT_DIR writes OUT_DIR/AppIcon.png and OUT_DIR/Wordmark.png.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>

namespace {

// Paints two images in memory and saves them as PNG files in a directory named on the command
// line. Both are built from the same two helpers, which draw grey bars and violet notes at
// whatever size the caller passes. The helpers change the painter's pen and brush and don't
// restore them, so a caller must set its own pen before drawing lines or text afterwards.
const QColor violet = QColor::fromRgbF(0.55f, 0.22f, 0.98f);

QColor grey(double level, double alpha = 1)
{
    return QColor::fromRgbF(float(level), float(level), float(level), float(alpha));
}

// A waveform of vertical bars in [left, right] around the line y = middle, whose
// heights swell and fade like a struck note.
void drawWaveform(QPainter &painter, double left, double right, double middle, double height, double barWidth,
                  double step, const QColor &colour)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    int index = 0;
    // The 0.01 keeps a last bar whose right edge meets the limit but for rounding. With left 86,
    // right 236, width 11 and step 19, eight bars fit, the last from 219 to 230. The step must be
    // positive or the loop won't end.
    for (double x = left; x + barWidth <= right + 0.01; x += step, ++index) {
        const double phase = (x - left) / (right - left);
        const double decay = 0.2 + 0.8 * std::exp(-1.8 * phase);
        // Stays at or below 1, so no bar outgrows the given height through it. The first bar gets
        // 0.45 + 0.55 * sin(0.7), about 0.80.
        const double envelope = decay * (0.45 + 0.55 * std::fabs(std::sin(index * 1.9 + 0.7)));
        // The lower limit keeps a bar at least as tall as it is wide, so its rounded ends still
        // fit.
        const double half = std::max(barWidth / 2, height / 2 * envelope);
        painter.drawRoundedRect(QRectF(x, middle - half, barWidth, 2 * half), barWidth / 2, barWidth / 2);
    }
}

// Piano-roll notes: (start, end, row) in fractions of the given rectangle.
void drawNotes(QPainter &painter, const QRectF &area, double noteHeight, const QColor &colour)
{
    struct Note { double start, end, row; };
    static constexpr Note notes[] = {
        {0.00, 0.42, 0.70}, {0.18, 0.62, 0.42}, {0.48, 0.80, 0.20}, {0.66, 1.00, 0.55}, {0.30, 0.55, 0.92},
    };
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    for (const Note &note : notes) {
        const double x = area.left() + note.start * area.width();
        const double w = (note.end - note.start) * area.width();
        // Scaling by the height left after one note keeps rows 0 to 1 inside the area. In the
        // icon, row 0.70 gives 150 + 0.70 * 182 = 277.4.
        const double y = area.top() + note.row * (area.height() - noteHeight);
        painter.drawRoundedRect(QRectF(x, y, w, noteHeight), noteHeight / 2.6, noteHeight / 2.6);
    }
}

QImage appIcon()
{
    const int size = 512;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so it must be cleared before painting.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRectF tile(24, 24, size - 48, size - 48);
    QPainterPath outline;
    outline.addRoundedRect(tile, 104, 104);
    QLinearGradient fill(tile.topLeft(), tile.bottomLeft());
    fill.setColorAt(0, grey(0.19));
    fill.setColorAt(1, grey(0.075));
    painter.fillPath(outline, fill);
    painter.setPen(QPen(grey(0.34, 0.9), 4));
    // Strokes only, because no brush is set yet; after drawWaveform this call would also fill the
    // tile.
    painter.drawPath(outline);

    drawWaveform(painter, 86, 236, 256, 210, 11, 19, grey(0.86));
    painter.setPen(QPen(violet, 6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(256, 130), QPointF(256, 382));
    drawNotes(painter, QRectF(280, 150, 148, 212), 30, violet);
    return image;
}

QImage wordmark()
{
    // Twice the 170 x 41 points the header shows it at.
    QImage image(340, 82, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    drawWaveform(painter, 4, 40, 41, 52, 4.5, 7.5, grey(0.86));
    drawNotes(painter, QRectF(46, 16, 30, 50), 8, violet);

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    // A pixel size keeps the text independent of screen resolution.
    font.setPixelSize(44);
    font.setLetterSpacing(QFont::PercentageSpacing, 96);
    painter.setFont(font);
    painter.setPen(violet);
    painter.drawText(QRectF(86, 0, 254, 82), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Scoreloom"));
    return image;
}

} // namespace

int main(int argc, char *argv[])
{
    // Must exist before text is drawn, and removes Qt's own options from argc before the count is
    // checked.
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-resources OUT_DIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.path()))
        return 1;
    // If the icon can't be saved, the wordmark is not drawn at all.
    const bool written = appIcon().save(out.filePath(QStringLiteral("AppIcon.png")))
                         && wordmark().save(out.filePath(QStringLiteral("Wordmark.png")));
    if (!written)
        std::fprintf(stderr, "make-resources: could not write the images\n");
    return written ? 0 : 1;
}
