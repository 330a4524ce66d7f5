// The keyboard legend that the roll can draw at its own left edge.
#include "pianoroll/PianoRollDrawing.h"

#include "pianoroll/DrawingSupport.h"
#include "pianoroll/NotePalette.h"
#include "pianoroll/PitchNames.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>

using notePalette::white;

namespace pianoRollDrawing {

namespace {

// Takes the key in y-up roll points. The gradient is built on the converted screen rectangle, so
// it runs across exactly this key's width: a black key reaches its right-hand grey at 0.61 of the
// legend, a white one at its full width.
void fillKey(QPainter &painter, const PianoRollGeometry &geometry, const QRectF &key, double radius,
             double leftWhite, double rightWhite, double edgeWhite)
{
    const QRectF onScreen = geometry.toScreen(key);
    QLinearGradient gradient(onScreen.topLeft(), onScreen.topRight());
    gradient.setColorAt(0, white(leftWhite));
    gradient.setColorAt(1, white(rightWhite));
    painter.setBrush(gradient);
    painter.setPen(drawingSupport::flatPen(white(edgeWhite, 0.95), 0.55));
    painter.drawRoundedRect(onScreen, radius, radius);
}

} // namespace

// The order of painting matters: the background goes first, then each key with its label on top,
// and the edge line and shadow last so that they lie over the keys.
void drawKeyboard(QPainter &painter, const PianoRollScene &scene)
{
    const PianoRollGeometry &geometry = scene.geometry;
    const double rowHeight = geometry.rowHeight;
    const double legendWidth = std::max(scene.keyboardLegendWidth, 52.0);
    const double lowest = geometry.lowestVisiblePitch();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(geometry.toScreen(QRectF(0, 0, legendWidth, geometry.height)), white(0.055, 0.97));

    // Drum names need rows of 7 points, octave names only 5. With rows of 6 points a drum kit
    // therefore falls back to naming the rows divisible by 12, and below 5 points the keys carry
    // no text.
    const bool drumLabels = scene.annotationMode && scene.showsDrumLaneNames && rowHeight >= 7;
    const QFont drumFont = drawingSupport::viewFont(6.5, QFont::DemiBold, false, painter.device());
    const QFont octaveFont = drawingSupport::viewFont(6.5, QFont::DemiBold, true, painter.device());
    const QMap<int, QString> &drumNames = pitchNames::drumLaneNames();

    for (int row = geometry.firstPaintedRow(); row <= geometry.lastPaintedRow(); ++row) {
        // The row's bottom edge in y-up. With rows of 20 points a black key starts 3.6 above it
        // and is 12.8 high, leaving 3.6 free at the top, while a white key starts 0.2 above it and
        // is 19.6 high.
        const double base = (row - lowest) * rowHeight;
        const bool black = pitchNames::isBlackKey(row);
        if (black) {
            fillKey(painter, geometry,
                    QRectF(0, base + 0.18 * rowHeight, 0.61 * legendWidth, std::max(0.64 * rowHeight, 1.0)),
                    1.8, 0.19, 0.025, 0.2);
        } else {
            fillKey(painter, geometry, QRectF(0, base + 0.2, legendWidth, std::max(rowHeight - 0.4, 1.0)),
                    1, 0.98, 0.72, 0.34);
        }

        // Centres a text height of 8 points in the row, so a 20-point row lifts the label by 6.
        // Lower rows keep it at their base instead of pushing it into the row below. It starts
        // just right of where black keys end, so a name on a black row falls on the dark
        // background and is drawn in white.
        const QPointF labelOrigin(0.64 * legendWidth, base + std::max((rowHeight - 8) / 2, 0.0));
        if (drumLabels && drumNames.contains(row)) {
            const QString text = pitchNames::noteName(row) + QStringLiteral("  ") + drumNames.value(row);
            drawingSupport::drawTextAt(painter, geometry, labelOrigin, text, drumFont,
                                       black ? white(1) : white(0.12, 0.92));
        } else if (row % 12 == 0 && rowHeight >= 5) {
            drawingSupport::drawTextAt(painter, geometry, labelOrigin, pitchNames::noteName(row),
                                       octaveFont, white(0.16, 0.88));
        }
    }

    // The line spans the full height, so its ends need no flip to screen coordinates.
    painter.setPen(drawingSupport::flatPen(white(0.52, 0.7), 0.8));
    painter.drawLine(QPointF(legendWidth, 0), QPointF(legendWidth, geometry.height));

    // Its shadow fades out to the right of the legend.
    const QRectF shadow = geometry.toScreen(QRectF(scene.keyboardLegendWidth, 0, 26, geometry.height));
    QLinearGradient fade(shadow.topLeft(), shadow.topRight());
    fade.setColorAt(0, QColor::fromRgbF(0, 0, 0, 0.34f));
    fade.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0));
    painter.fillRect(shadow, fade);
}

} // namespace pianoRollDrawing
