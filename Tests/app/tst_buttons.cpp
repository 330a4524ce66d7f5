/*
 * Checks the custom buttons at three levels: the computed look, the pixels they paint, and their
 * reaction to mouse events. Painted looks are read by placing a button in a black window and
 * grabbing it; events are either sent straight to the widget or clicked through the window when
 * hit testing matters. ToolButton keeps a settled surface and, apart from it, presented values
 * that running animations change, so tests choose which of the two they read. Changing a flag such
 * as activeAppearance is followed by a call that recomputes the surface. Animation curves are
 * tested as functions of time, without waiting for real frames.
 */
#include "app/ApplicationSetup.h"
#include "app/ButtonKit.h"
#include "app/DarkLook.h"
#include "app/NeutralPopUpButton.h"
#include "app/SidebarToggleButton.h"
#include "app/Symbols.h"
#include "app/ToolButton.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <memory>

namespace {

// A solid window holding one button at (20, 20), so grabbed pixels show the
// button over a known background.
template <typename Button>
struct Placed {
    // Held by value, so the window and the button it adopts are destroyed together with this
    // struct. Variables that a button's callback captures by reference are declared before it and
    // therefore outlive it.
    QWidget window;
    Button *button;

    explicit Placed(Button *made) : button(made)
    {
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, Qt::black);
        window.setPalette(palette);
        window.resize(120, 90);
        // From here the window owns the button, so callers pass in a fresh heap object and never
        // delete it. The button is adopted before the window is shown and so appears along with
        // it.
        button->setParent(&window);
        button->setGeometry(20, 20, 42, 42);
    }

    QColor pixel(QPoint inButton)
    {
        // Grabbing renders the window on demand, so it works even if the window was never shown.
        // The point is used directly as an image index, which holds while one logical unit is one
        // image pixel.
        const QImage image = window.grab().toImage();
        return image.pixelColor(inButton + button->pos());
    }
};

// The result has no parent; passing it to Placed gives it an owner.
ToolButton *iconOnlyToolButton(const QString &symbol = QStringLiteral("play.fill"))
{
    auto *button = new ToolButton(symbol, QStringLiteral("Play"), {});
    button->setButtonType(ToolButton::ButtonType::toggle);
    button->useIconOnlyStyle();
    return button;
}

// A left-button event at a position in the window; Qt's y grows downward.
void sendMouse(QWidget *receiver, QEvent::Type type, QPointF windowPosition)
{
    // The event goes straight to the receiver, with no hit testing, so a release outside the
    // button still arrives as it would during a real press. For a button placed at (20, 20),
    // window position (40, 40) is local (20, 20).
    const QPointF local = receiver->mapFrom(receiver->window(), windowPosition);
    // A move has no button that caused it but still reports the left one as held; a release names
    // the left button but no longer reports it as held. Handlers that look at either value
    // therefore see a consistent sequence.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, windowPosition, receiver->mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(receiver, &event);
}

// The three points are the local, window and global positions. They need not match the real
// pointer, since the event is delivered directly.
void sendEnter(QWidget *widget)
{
    QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(widget, &event);
}

int darkness(const QColor &colour)
{
    // The sum runs from 0 for black to 765 for white, so a larger result means a lighter colour.
    return colour.red() + colour.green() + colour.blue();
}

} // namespace

class ButtonsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { configureApplication(*qApp); }

    void toolButtonLooks_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("armed");
        QTest::addColumn<bool>("recording");
        QTest::addColumn<QColor>("top");
        QTest::addColumn<double>("borderWidth");
        QTest::addColumn<QColor>("shadowColour");
        QTest::addColumn<double>("shadowOpacity");
        QTest::addColumn<double>("shadowRadius");
        QTest::addColumn<QColor>("glyphTint");

        const QColor red = DarkLook::recording();
        // The expected colours get their alpha through QColor itself, so both sides of the
        // comparison carry the same rounding of 0.4 and 0.42.
        QColor redTop = red;
        redTop.setAlphaF(0.4f);
        QColor violetTop = ButtonKit::violet();
        violetTop.setAlphaF(0.42f);
        QTest::newRow("idle") << false << false << false << DarkLook::white(0.16, 0.76) << 0.6 << QColor(Qt::black)
                              << 0.28 << 2.5 << DarkLook::white(0.94, 0.96);
        QTest::newRow("active") << true << false << false << violetTop << 1.0 << QColor(Qt::black) << 0.28 << 2.5
                                << QColor(Qt::white);
        QTest::newRow("armed") << false << true << false << redTop << 1.0 << red << 0.42 << 4.0
                               << QColor(Qt::white);
        QTest::newRow("recording") << false << false << true << redTop << 1.5 << red << 0.65 << 7.0
                                   << QColor(Qt::white);
        // Record states take precedence over the active look: with both set, the row expects
        // exactly the values of "armed".
        QTest::newRow("red wins over active") << true << true << false << redTop << 1.0 << red << 0.42 << 4.0
                                              << QColor(Qt::white);
    }

    void toolButtonLooks()
    {
        QFETCH(bool, active);
        QFETCH(bool, armed);
        QFETCH(bool, recording);
        ToolButton button(QStringLiteral("record.circle"), QStringLiteral("Record"), {});
        // The flag is set first so that the surface computed by setRecordState() takes it into
        // account. In the "active" row both record arguments are false, and the look must still
        // come out violet.
        button.activeAppearance = active;
        button.setRecordState(armed, recording);

        const ToolButton::Surface &surface = button.surface();
        // QTEST compares with the column of that name in the current row, which spares a fetch for
        // each expected value.
        QTEST(surface.gradient[0], "top");
        QTEST(surface.borderWidth, "borderWidth");
        QTEST(surface.shadowColor, "shadowColour");
        QTEST(surface.shadowOpacity, "shadowOpacity");
        QTEST(surface.shadowRadius, "shadowRadius");
        QTEST(surface.glyphTint, "glyphTint");
        // The surface only describes the colours; these two checks show that they were also handed
        // on to the child widgets.
        QCOMPARE(button.glyph->tint(), surface.glyphTint);
        QCOMPARE(button.caption->textColor(), surface.captionColor);
        QCOMPARE(button.isRecordArmedBlinkRunning(), armed);
    }

    void looksShowOnTheGrabbedButton()
    {
        Placed placed(iconOnlyToolButton());
        ToolButton *button = placed.button;
        // Left of the centred glyph, halfway down: the surface between its top stops.
        const QPoint surfacePoint(6, 21);

        const QColor idle = placed.pixel(surfacePoint);
        // Near-equal channels mean a neutral grey. The next check asks for more than 20 levels per
        // channel on average, which the black window alone could not give, so the button really
        // was painted.
        QVERIFY(qAbs(idle.red() - idle.green()) <= 2 && qAbs(idle.green() - idle.blue()) <= 2);
        QVERIFY(darkness(idle) > 3 * 20);

        button->activeAppearance = true;
        button->setChecked(true);
        button->updateSurface();
        const QColor active = placed.pixel(surfacePoint);
        // Violet is recognised by how far blue and red exceed green, not by exact values, because
        // the translucent gradient blends with the window behind it.
        QVERIFY2(active.blue() > active.green() + 60 && active.red() > active.green() + 20,
                 qPrintable(active.name()));

        button->setRecordState(false, true);
        const QColor recording = placed.pixel(surfacePoint);
        QVERIFY2(recording.red() > recording.green() + 80 && recording.red() > recording.blue() + 60,
                 qPrintable(recording.name()));

        button->setRecordState(false, false);
        // activeAppearance was never cleared, so leaving the record state must bring the active
        // look back to the very same pixel.
        QCOMPARE(placed.pixel(surfacePoint), active);
    }

    void hoverBrightensOnlyTheIdleLook()
    {
        Placed placed(iconOnlyToolButton());
        placed.window.show();
        placed.window.activateWindow();
        // Activation arrives asynchronously from the window system, so it is awaited before any
        // look is read.
        QVERIFY(QTest::qWaitForWindowActive(&placed.window));
        ToolButton *button = placed.button;
        const QPoint surfacePoint(6, 21);
        const QColor before = placed.pixel(surfacePoint);

        sendEnter(button);
        QVERIFY(button->pointerInside());
        // Compared with the idle top stop, white(0.16, 0.76), only the brightness rises; the alpha
        // stays the same.
        QCOMPARE(button->surface().gradient[0], DarkLook::white(0.24, 0.76));
        QCOMPARE(button->surface().gradient[2], DarkLook::white(0.39, 0.66));
        QColor hoverBorder = ButtonKit::violet();
        hoverBorder.setAlphaF(0.72f);
        QCOMPARE(button->surface().borderColor, hoverBorder);
        QCOMPARE(button->surface().borderWidth, 1.0);
        const QColor hovered = placed.pixel(surfacePoint);
        // 0.08 brighter under about 0.74 alpha: some 15 levels per channel.
        QVERIFY2(hovered.green() - before.green() >= 12 && hovered.green() - before.green() <= 18,
                 qPrintable(QStringLiteral("%1 -> %2").arg(before.name(), hovered.name())));

        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(button, &leave);
        QVERIFY(!button->pointerInside());
        // Leaving must restore the idle pixel exactly, with no trace of the hover look.
        QCOMPARE(placed.pixel(surfacePoint), before);

        button->activeAppearance = true;
        button->updateSurface();
        // A copy, not a reference: a reference to the live surface would change along with it and
        // the comparison below would always hold.
        const ToolButton::Surface activeLook = button->surface();
        sendEnter(button);
        QCOMPARE(button->surface(), activeLook);
        // The pointer is still inside at this point, so the red look is computed with hover on and
        // must not be altered by a further enter event.
        button->setRecordState(true, false);
        const ToolButton::Surface redLook = button->surface();
        sendEnter(button);
        QCOMPARE(button->surface(), redLook);
    }

    void disabledButtonIsDimmedAndInert()
    {
        int clicks = 0, drags = 0;
        auto *button = new ToolButton(QStringLiteral("doc.fill"), QStringLiteral("Drag n Drop"),
                                      [&clicks](ToolButton *) { ++clicks; });
        button->useIconOnlyStyle();
        button->onDrag = [&drags](QMouseEvent *) { ++drags; };
        Placed placed(button);
        placed.window.show();
        placed.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&placed.window));
        const QPoint surfacePoint(6, 21);
        // Grabbed before the pointer enters, so the later comparison measures the dimming of the
        // idle look and not the loss of the hover look.
        const QColor enabled = placed.pixel(surfacePoint);

        sendEnter(button);
        QVERIFY(button->pointerInside());
        button->setEnabled(false);
        QVERIFY(!button->pointerInside()); // the hover look goes with the pointer
        // Back to the idle width of 0.6 from the hover width of 1.0, which shows that the surface
        // was recomputed and not merely faded.
        QCOMPARE(button->surface().borderWidth, 0.6);
        QCOMPARE(button->presentedOpacity(), ToolButton::disabledOpacity);
        const QColor dimmed = placed.pixel(surfacePoint);
        QVERIFY2(darkness(dimmed) < darkness(enabled) / 2,
                 qPrintable(QStringLiteral("%1 -> %2").arg(enabled.name(), dimmed.name())));

        sendEnter(button);
        QVERIFY(!button->pointerInside());
        // The two releases cover both outcomes of a press: no movement, which would be a click,
        // and 10 points across, which would be a drag. Neither may be reported while the button is
        // disabled.
        for (const QPointF release : {QPointF(40, 40), QPointF(50, 40)}) {
            sendMouse(button, QEvent::MouseButtonPress, QPointF(40, 40));
            sendMouse(button, QEvent::MouseMove, release);
            sendMouse(button, QEvent::MouseButtonRelease, release);
        }
        button->click();
        QCOMPARE(clicks, 0);
        QCOMPARE(drags, 0);

        button->setEnabled(true);
        QCOMPARE(button->presentedOpacity(), 1.0);
        // The enter event sent while disabled was ignored, so the button returns in its idle look,
        // not its hover look.
        QCOMPARE(placed.pixel(surfacePoint), enabled);
    }

    void recordStateBlinksOnlyWhileArmed()
    {
        ToolButton button(QStringLiteral("record.circle"), QStringLiteral("Record"), {});
        button.setRecordState(true, false);
        QVERIFY(button.isRecordArmedBlinkRunning());
        button.setRecordState(false, true);
        QVERIFY(!button.isRecordArmedBlinkRunning());
        // Stopping the blink must also reset the opacity; otherwise the button could stay at
        // whatever dimmed value the animation had reached.
        QCOMPARE(button.presentedOpacity(), 1.0);
        button.setRecordState(true, false);
        button.setRecordState(false, false);
        QVERIFY(!button.isRecordArmedBlinkRunning());
        QCOMPARE(button.surface().gradient[0], DarkLook::white(0.16, 0.76));

        // The blink: dim, a quick rise to full at 8 % of the period, a slow fall.
        const double period = ToolButton::recordArmedBlinkDuration;
        QCOMPARE(ToolButton::recordArmedOpacity(0), 0.46);
        QVERIFY(qAbs(ToolButton::recordArmedOpacity(0.08 * period) - 1) < 1e-3);
        // Halfway up from 0.46 to 1 is 0.73. A linear rise would be there at 4 % of the period, so
        // a larger value shows the fast start of the easing.
        QVERIFY(ToolButton::recordArmedOpacity(0.04 * period) > 0.73); // eased out: past the halfway value
        QVERIFY(qAbs(ToolButton::recordArmedOpacity(period * 0.9999) - 0.46) < 1e-3);
        // Time wraps around: 2.04 periods is the same phase as 0.04. The tolerance absorbs the
        // rounding in the wrap.
        QVERIFY(qAbs(ToolButton::recordArmedOpacity(period * 2.04) - ToolButton::recordArmedOpacity(period * 0.04)) <
                1e-9);
    }

    void readyPulseGlowsUntilStopped()
    {
        ToolButton button(QStringLiteral("doc.fill"), QStringLiteral("Drag n Drop"), {});
        button.useIconOnlyStyle();
        button.startReadyPulse();
        // Starting twice must not stack: the single stop further down has to end the pulse.
        button.startReadyPulse();
        QVERIFY(button.isReadyPulseRunning());
        QColor glowBorder = ButtonKit::violet();
        glowBorder.setAlphaF(0.88f);
        QCOMPARE(button.surface().shadowColor, ButtonKit::violet());
        QCOMPARE(button.surface().borderColor, glowBorder);
        const ToolButton::Surface shown = button.presentedSurface();
        // The moment at which the running animation is sampled is unknown, so only the range
        // between its lowest and highest values can be checked.
        QVERIFY(shown.shadowOpacity >= 0.3 && shown.shadowOpacity <= 0.92);
        QVERIFY(shown.borderWidth >= 0.7 && shown.borderWidth <= 1.7);

        // A repaint takes the look's colours back; the glow keeps animating.
        button.updateSurface();
        // The surface goes back to the ordinary black shadow while the presented radius stays at 3
        // or more, above the idle 2.5, so the animation still overrides that part.
        QCOMPARE(button.surface().shadowColor, QColor(Qt::black));
        QVERIFY(button.isReadyPulseRunning());
        QVERIFY(button.presentedSurface().shadowRadius >= 3);

        button.stopReadyPulse();
        QVERIFY(!button.isReadyPulseRunning());
        QCOMPARE(button.presentedSurface(), button.surface());
        QCOMPARE(button.surface().shadowOpacity, 0.28);
        // A second stop must do nothing: the idle shadow has to stay as the first one left it.
        button.stopReadyPulse();
        QCOMPARE(button.surface().shadowRadius, 2.5);

        const double period = ToolButton::readyPulseDuration;
        // The frame holds shadow opacity, shadow radius and border width, in that order. The extra
        // parentheses keep the commas inside the braces from splitting the macro's arguments.
        QCOMPARE(ToolButton::readyPulseFrame(0), (ToolButton::ReadyPulseFrame{0.3, 3, 0.7}));
        const ToolButton::ReadyPulseFrame peak = ToolButton::readyPulseFrame(period / 2);
        QVERIFY(qAbs(peak.shadowOpacity - 0.92) < 1e-3 && qAbs(peak.shadowRadius - 10) < 1e-2 &&
                qAbs(peak.borderWidth - 1.7) < 1e-3);
        // Eased in and out over the whole period: slow at first, symmetric about the peak.
        const ToolButton::ReadyPulseFrame quarter = ToolButton::readyPulseFrame(period / 4);
        // The radius goes from 3 to 10 in half a period, so a linear pulse would be at 6.5 after a
        // quarter. A smaller value shows the slow start.
        QVERIFY(quarter.shadowRadius > 3 && quarter.shadowRadius < 6.5);
        const ToolButton::ReadyPulseFrame threeQuarters = ToolButton::readyPulseFrame(period * 0.75);
        QVERIFY(qAbs(threeQuarters.shadowRadius - quarter.shadowRadius) < 1e-6);
        QCOMPARE(ToolButton::readyPulseFrame(period * 1.25), quarter);
    }

    void badgeAndSymbolsKeepTheButton()
    {
        Placed placed(new ToolButton(QStringLiteral("doc.fill"), QStringLiteral("Drag n Drop"), {}));
        placed.window.show();
        ToolButton &button = *placed.button;
        button.useIconOnlyStyle();
        button.showMIDIFileBadge();
        // The second call must reuse the badge. The count below searches all descendants for
        // ".mid" captions and would find two if another had been added.
        button.showMIDIFileBadge();
        int badges = 0;
        for (const ButtonCaptionField *field : button.findChildren<ButtonCaptionField *>())
            badges += field->text() == QLatin1String(".mid");
        QCOMPARE(badges, 1);
        QCOMPARE(button.fileBadge()->width(), 18);
        // Converting to QRectF keeps half points that QRect::center() would round away. One point
        // of slack remains, because whole-number geometry cannot always centre one size exactly on
        // another.
        const QPointF badgeCentre = QRectF(button.fileBadge()->geometry()).center();
        const QPointF glyphCentre = QRectF(button.glyph->geometry()).center();
        QVERIFY(qAbs(badgeCentre.x() - glyphCentre.x()) <= 1);
        QVERIFY(qAbs(badgeCentre.y() - (glyphCentre.y() + 2)) <= 1); // 2 points lower

        const ToolButton::Surface surface = button.surface();
        QVERIFY(button.glyph->hasImage());
        // An unknown name must clear the old image, not keep it, and must leave the caption and
        // the surface untouched.
        button.setSymbol(QStringLiteral("no.such.symbol"));
        QVERIFY(!button.glyph->hasImage());
        QCOMPARE(button.caption->text(), QStringLiteral("Drag n Drop"));
        QCOMPARE(button.surface(), surface);
        QVERIFY(Symbols::icon(QStringLiteral("no.such.symbol"), 14, Symbols::Weight::semibold, Qt::white).isNull());
    }

    void iconOnlyStyleCentresTheGlyph()
    {
        Placed placed(new ToolButton(QStringLiteral("play.fill"), QStringLiteral("Play"), {}));
        placed.window.show();
        ToolButton &button = *placed.button;
        const QRect glyph = button.glyph->geometry();
        QCOMPARE(glyph.top(), 7);
        QCOMPARE(glyph.size(), QSize(19, 19));
        QVERIFY(qAbs(QRectF(glyph).center().x() - 21) <= 0.5);
        QVERIFY(!button.caption->isHidden());
        // QRect::bottom() is the last row inside the rectangle, one less than the edge, hence the
        // + 1. The caption ends 5 points above the button's lower edge, at 37, and starts no
        // higher than 7 + 19 + 3 = 29.
        QCOMPARE(button.caption->geometry().bottom() + 1, 42 - 5);
        QVERIFY(button.caption->geometry().top() >= glyph.bottom() + 1 + 3);
        button.useIconOnlyStyle();
        QVERIFY(button.caption->isHidden());
        QVERIFY(qAbs(QRectF(button.glyph->geometry()).center().y() - 21) <= 0.5);
        // Switching to the icon-only style drops the shadow, but only until the surface is next
        // computed: updateSurface() brings back the usual 0.28. Code that changes the order of
        // these calls changes what is shown.
        QCOMPARE(button.surface().shadowOpacity, 0.0);
        button.updateSurface();
        QCOMPARE(button.surface().shadowOpacity, 0.28);
    }

    void clicksOnGlyphAndCaptionReachTheButton()
    {
        int clicks = 0;
        auto *tool = new ToolButton(QStringLiteral("play.fill"), QStringLiteral("Play"), [&clicks](ToolButton *) {
            ++clicks;
        });
        Placed placed(tool);
        placed.window.show();
        // The clicks below go through the native window handle, which exists only once the window
        // has been shown.
        QVERIFY(QTest::qWaitForWindowExposed(&placed.window));
        for (QWidget *part : QList<QWidget *>{tool->glyph, tool->caption}) {
            const QPoint centre = part->geometry().center();
            // The glyph and caption must be transparent to the mouse. childAt() then finds no
            // child at their centres, and the window hands the click to the button itself.
            QCOMPARE(tool->childAt(centre), nullptr);
            // Through the window, which hands the click to the widget under the pointer.
            QTest::mouseClick(placed.window.windowHandle(), Qt::LeftButton, {}, centre + tool->pos());
        }
        QCOMPARE(clicks, 2);

        int toggles = 0;
        auto *toggle = new SidebarToggleButton(QStringLiteral("play.fill"), QStringLiteral("Grid"),
                                               QStringLiteral("Show Beat Grid — G"),
                                               [&toggles](SidebarToggleButton *) { ++toggles; });
        toggle->setParent(&placed.window);
        toggle->setGeometry(70, 20, 28, 34);
        // A child added to a window that is already visible stays hidden until it is shown
        // explicitly, and a hidden button would not get the click.
        toggle->show();
        QTest::mouseClick(placed.window.windowHandle(), Qt::LeftButton, {},
                          toggle->glyph->geometry().center() + toggle->pos());
        QCOMPARE(toggles, 1);
        // The toggle starts checked, so a single click has to switch it off.
        QVERIFY(!toggle->isChecked());
    }

    void dragOutOrClick_data()
    {
        QTest::addColumn<QPointF>("press");
        QTest::addColumn<QPointF>("release");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<int>("drags");

        // Window coordinates; the button spans 20...62 in both directions.
        QTest::newRow("release inside without moving") << QPointF(40, 40) << QPointF(40, 40) << 1 << 0;
        QTest::newRow("release inside after 3 points") << QPointF(40, 40) << QPointF(43, 40) << 1 << 0;
        // The edge of the button is at 62, so 63 is outside. Three points are too few for a drag
        // and the release misses the button, so nothing is reported.
        QTest::newRow("release outside after 3 points") << QPointF(60, 40) << QPointF(63, 40) << 0 << 0;
        QTest::newRow("4 points across drags") << QPointF(40, 40) << QPointF(44, 40) << 0 << 1;
        // Neither axis reaches 4 on its own, yet this is a drag: the distance combines both
        // directions, about 4.24 in a straight line.
        QTest::newRow("3 by 3 diagonally drags") << QPointF(40, 40) << QPointF(43, 43) << 0 << 1;
    }

    void dragOutOrClick()
    {
        QFETCH(QPointF, press);
        QFETCH(QPointF, release);
        int clicks = 0, drags = 0;
        auto *button = new ToolButton(QStringLiteral("doc.fill"), QStringLiteral("Drag n Drop"),
                                      [&clicks](ToolButton *) { ++clicks; });
        button->onDrag = [&drags](QMouseEvent *event) {
            // A failed check returns from the lambda only, so the count is not raised and the
            // comparison of drags fails as well.
            QVERIFY(event);
            ++drags;
        };
        Placed placed(button);
        // Click and drag exclude each other: once the move has started a drag, the release must
        // not also count as a click, even inside the button.
        sendMouse(button, QEvent::MouseButtonPress, press);
        sendMouse(button, QEvent::MouseMove, release);
        sendMouse(button, QEvent::MouseButtonRelease, release);
        QTEST(clicks, "clicks");
        QTEST(drags, "drags");
    }

    void toggleStartsOnAndFollowsItsLabel()
    {
        QWidget window;
        auto *made = new SidebarToggleButton(QStringLiteral("play.fill"), QStringLiteral("Follow"),
                                             QStringLiteral("Centered Playback Follow"), {}, &window);
        made->setGeometry(0, 0, 40, 40);
        window.show();
        SidebarToggleButton &toggle = *made;
        QVERIFY(toggle.isChecked());
        QCOMPARE(toggle.look().background, QColor::fromRgbF(0.49f, 0.22f, 0.82f, 0.24f));
        QCOMPARE(toggle.look().borderWidth, 0.5);
        QCOMPARE(toggle.glyph->tint(), QColor(Qt::white));

        toggle.setActiveAppearance(false);
        // Changing the appearance also changes the checked state, so the two cannot drift apart.
        QVERIFY(!toggle.isChecked());
        QCOMPARE(toggle.look().borderWidth, 0.0);
        QCOMPARE(toggle.glyph->tint(), DarkLook::white(0.67));
        QCOMPARE(toggle.caption->textColor(), DarkLook::white(0.67));

        QCOMPARE(toggle.glyph->geometry().top(), 5);
        toggle.setDrawerLabel(QString());
        // An empty label hides the caption and centres the glyph in the 40-point height, at 20.
        // Setting a label again must restore the first layout, with the glyph back at 5.
        QVERIFY(toggle.caption->isHidden());
        QVERIFY(qAbs(QRectF(toggle.glyph->geometry()).center().y() - 20) <= 0.5);
        toggle.setDrawerLabel(QStringLiteral("Follow"));
        QVERIFY(!toggle.caption->isHidden());
        QCOMPARE(toggle.glyph->geometry().top(), 5);
        QVERIFY(toggle.caption->geometry().top() >= toggle.glyph->geometry().bottom() + 3);
        QCOMPARE(toggle.drawerLabel(), QStringLiteral("Follow"));
    }

    void commandsSetTheLookOfEitherSender()
    {
        ToolButton tool(QStringLiteral("play.fill"), QStringLiteral("Grid"), {});
        tool.setButtonType(ToolButton::ButtonType::toggle);
        // The function takes any QObject as the sender and works out the kind itself, so commands
        // need not know whether a toolbar or a sidebar button called them.
        setToggleAppearance(&tool, true);
        QVERIFY(tool.isChecked());
        QVERIFY(tool.activeAppearance);
        QCOMPARE(tool.surface().glyphTint, QColor(Qt::white));

        SidebarToggleButton toggle(QStringLiteral("play.fill"), QStringLiteral("Grid"), QStringLiteral("Grid"), {});
        setToggleAppearance(&toggle, false);
        QVERIFY(!toggle.isChecked());
        QCOMPARE(toggle.look().borderWidth, 0.0);

        QObject other;
        setToggleAppearance(&other, true); // a menu item or anything else is left alone
    }

    void neutralPopUpDrawsItsChevrons()
    {
        QWidget window;
        auto *popUp = new NeutralPopUpButton(QRect(10, 10, 205, 30), &window);
        popUp->addItems({QStringLiteral("Train"), QStringLiteral("Validation"), QStringLiteral("Test")});
        window.resize(230, 50);
        QCOMPARE(popUp->geometry(), QRect(10, 10, 205, 30));
        QCOMPARE(popUp->currentText(), QStringLiteral("Train"));

        const auto [up, down] = NeutralPopUpButton::chevrons(QSizeF(205, 30));
        // Each chevron is a run of points with its apex at index 1. The apexes lie 5 points above
        // and below the middle of the 30-point height, and 11 points in from the right edge: 205 -
        // 11 = 194.
        QCOMPARE(up[1], QPointF(194, 10));   // the upper apex, above the middle
        QCOMPARE(down[1], QPointF(194, 20)); // the lower one below it
        const QImage image = popUp->grab().toImage();
        const QColor apex = image.pixelColor(194, 10);
        // A point clear of the chevrons and near the top edge, so it shows the plain background:
        // 0.105 of 255 is about 27.
        const QColor panel = image.pixelColor(120, 4);
        QVERIFY2(apex.lightness() > 120, qPrintable(apex.name()));
        QVERIFY2(qAbs(panel.red() - 27) <= 3, qPrintable(panel.name())); // 0.105 white
        QVERIFY(image.pixelColor(194, 15).lightness() < 60);               // nothing drawn on the middle line
    }
};

QTEST_MAIN(ButtonsTest)
#include "tst_buttons.moc"
