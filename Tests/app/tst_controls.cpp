/*
 * Checks small custom widgets by sending them mouse and key events and reading back their values,
 * callbacks, tool tips and pixels. The drag tests go through sendMouse(), which turns a height in
 * the window into an event for the widget, so each drag reads as a list of heights from press to
 * release. Placed holds one control in the middle of a window, and makeKnob() picks the knob for
 * the data-driven test. A drag has to begin with a press, because movement is counted from there
 * on.
 */
#include "app/EditorDividerHandle.h"
#include "app/KnobHandle.h"
#include "app/ReplaceOnClickTextField.h"
#include "app/WordmarkView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <memory>

namespace {

// Sends a mouse event at a window position; Qt's y grows downward.
void sendMouse(QWidget *widget, QEvent::Type type, double windowY, Qt::MouseButtons buttons)
{
    const QPointF scene(20, windowY);
    // The event goes straight to the widget without a hit test, so a drag may run far outside its
    // bounds. For a control placed at y 190, window height 145 becomes local height -45.
    const QPointF local = widget->mapFrom(widget->window(), scene);
    // A move has no button of its own in Qt. The buttons still held travel in the buttons
    // argument, which is empty for a release.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, scene, widget->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A window 400 points high holding one control at its middle height.
template <typename Control>
struct Placed {
    // Declared before control, whose initialiser takes its address. As the parent widget it also
    // deletes the control.
    QWidget window;
    Control *control = new Control(&window);

    Placed()
    {
        window.resize(200, 400);
        control->setGeometry(10, 190, 40, 20);
    }
};

// Any kind other than "gain" gives the zoom knob. The result has the type of the common QWidget
// base, so the caller casts it back to KnobHandle.
std::unique_ptr<QWidget> makeKnob(const QString &kind)
{
    if (kind == QLatin1String("gain"))
        return std::make_unique<WaveformGainHandle>();
    return std::make_unique<PianoRollZoomHandle>();
}

} // namespace

class ControlsTest : public QObject {
    Q_OBJECT

private slots:
    void knobDragScalesFromWhereItBegan_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("rise");
        QTest::addColumn<double>("expected");
        QTest::addColumn<QString>("toolTip");

        // The value follows start * 2^(rise / 55), held within the knob's limits. From 1.0, a rise
        // of 255 would give about 24.9 and stops at 8.
        QTest::newRow("gain 55 up doubles") << "gain" << 55.0 << 2.0 << "Waveform gain 2.0× · drag up or down";
        QTest::newRow("gain 55 down halves") << "gain" << -55.0 << 0.5 << "Waveform gain 0.5× · drag up or down";
        QTest::newRow("gain 255 up stops at 8") << "gain" << 255.0 << 8.0 << "Waveform gain 8.0× · drag up or down";
        QTest::newRow("gain far down stops at 0.5")
            << "gain" << -400.0 << 0.5 << "Waveform gain 0.5× · drag up or down";
        // 2^(20 / 55) is about 1.287. The tool tip rounds to one decimal, hence 1.3 here and 0.6
        // for a zoom of 0.55.
        QTest::newRow("gain 20 up") << "gain" << 20.0 << std::pow(2.0, 20.0 / 55) << "Waveform gain 1.3× · drag up or down";
        QTest::newRow("zoom far up stops at 3")
            << "zoom" << 400.0 << 3.0 << "MIDI note vertical zoom 3.0× · drag up or down";
        QTest::newRow("zoom far down stops at 0.55")
            << "zoom" << -400.0 << 0.55 << "MIDI note vertical zoom 0.6× · drag up or down";
    }

    void knobDragScalesFromWhereItBegan()
    {
        QFETCH(QString, kind);
        QFETCH(double, rise);
        QWidget window;
        window.resize(200, 1000);
        // After release() nothing owns the knob until setParent() hands it to the window.
        auto *knob = static_cast<KnobHandle *>(makeKnob(kind).release());
        knob->setParent(&window);
        knob->setGeometry(10, 490, 40, 20);
        QList<double> reported;
        knob->onChange = [&reported](double value) { reported.append(value); };

        sendMouse(knob, QEvent::MouseButtonPress, 500, Qt::LeftButton);
        // The stop halfway shows that the rise is applied to the value at the press. Applied to
        // the value reached halfway, a rise of 55 would end at 2^1.5, about 2.83, instead of 2.
        sendMouse(knob, QEvent::MouseMove, 500 - rise / 2, Qt::LeftButton);
        sendMouse(knob, QEvent::MouseMove, 500 - rise, Qt::LeftButton);

        QFETCH(double, expected);
        QCOMPARE(knob->value, expected);
        // Both moves report, even when the value already sits at its limit: for -400 the first
        // move, at -200, has reached 0.5.
        QCOMPARE(reported.size(), 2);
        QCOMPARE(reported.last(), expected);
        QTEST(knob->toolTip(), "toolTip");
    }

    void knobClickWithoutDragChangesNothing()
    {
        Placed<WaveformGainHandle> placed;
        bool called = false;
        placed.control->onChange = [&called](double) { called = true; };
        QCOMPARE(placed.control->toolTip(), QStringLiteral("Waveform gain · drag up or down"));
        sendMouse(placed.control, QEvent::MouseButtonPress, 200, Qt::LeftButton);
        sendMouse(placed.control, QEvent::MouseButtonRelease, 200, Qt::NoButton);
        // Moving over the knob without a button held is no drag.
        sendMouse(placed.control, QEvent::MouseMove, 100, Qt::NoButton);
        QCOMPARE(placed.control->value, 1.0);
        QVERIFY(!called);
    }

    void eachKnobDragStartsFromTheCurrentValue()
    {
        Placed<PianoRollZoomHandle> placed;
        sendMouse(placed.control, QEvent::MouseButtonPress, 200, Qt::LeftButton);
        sendMouse(placed.control, QEvent::MouseMove, 145, Qt::LeftButton);
        sendMouse(placed.control, QEvent::MouseButtonRelease, 145, Qt::NoButton);
        QCOMPARE(placed.control->value, 2.0);
        // The press at 300 is far from the last position and must not move the value by itself.
        // Going down 27.5 from there gives 2 * 2^(-0.5), the square root of 2.
        sendMouse(placed.control, QEvent::MouseButtonPress, 300, Qt::LeftButton);
        sendMouse(placed.control, QEvent::MouseMove, 327.5, Qt::LeftButton);
        QCOMPARE(placed.control->value, std::sqrt(2.0));
    }

    void dividerReportsMovementSincePreviousEvent()
    {
        Placed<EditorDividerHandle> placed;
        QList<double> drags;
        int doubleClicks = 0;
        placed.control->onDrag = [&drags](double movement) { drags.append(movement); };
        placed.control->onDoubleClick = [&doubleClicks] { ++doubleClicks; };

        sendMouse(placed.control, QEvent::MouseButtonPress, 200, Qt::LeftButton);
        sendMouse(placed.control, QEvent::MouseMove, 190, Qt::LeftButton);
        sendMouse(placed.control, QEvent::MouseMove, 196, Qt::LeftButton);
        // Upward movement is positive. The second value is 190 - 196 = -6; counted from the press
        // it would be 4. The extra parentheses stop the macro from splitting the list at its
        // comma.
        QCOMPARE(drags, (QList<double>{10, -6}));

        // The second press of a double click only asks to balance.
        drags.clear();
        sendMouse(placed.control, QEvent::MouseButtonRelease, 196, Qt::NoButton);
        sendMouse(placed.control, QEvent::MouseButtonPress, 150, Qt::LeftButton);
        sendMouse(placed.control, QEvent::MouseButtonRelease, 150, Qt::NoButton);
        sendMouse(placed.control, QEvent::MouseButtonDblClick, 120, Qt::LeftButton);
        QCOMPARE(doubleClicks, 1);
        QVERIFY(drags.isEmpty());
        // The 10 is 150 - 140, counted from the first press. The double click at 120 does not
        // become the new origin, which would give -20.
        sendMouse(placed.control, QEvent::MouseMove, 140, Qt::LeftButton);
        QCOMPARE(drags, QList<double>{10});
    }

    void counterClickSelectsAllAndTypingReplaces()
    {
        QWidget window;
        auto *counter = new ReplaceOnClickTextField(QStringLiteral("00:00:00"), &window);
        counter->setGeometry(10, 10, 120, 24);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Puts the cursor inside the text with nothing selected, so the full selection has to come
        // from the click.
        counter->setCursorPosition(2);

        QTest::mouseClick(counter, Qt::LeftButton, Qt::NoModifier, QPoint(30, 12));
        QCOMPARE(counter->selectedText(), QStringLiteral("00:00:00"));
        QTest::keyClicks(counter, QStringLiteral("1:05"));
        QCOMPARE(counter->text(), QStringLiteral("1:05"));
    }

    void counterTextTallerThanTheFieldStartsAtItsTop()
    {
        QCOMPARE(ReplaceOnClickTextField::verticalAlignment(24, 16), Qt::Alignment(Qt::AlignVCenter));
        QCOMPARE(ReplaceOnClickTextField::verticalAlignment(16, 24), Qt::Alignment(Qt::AlignTop));

        ReplaceOnClickTextField counter(QStringLiteral("120"));
        counter.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        counter.resize(60, 14);
        // A visible widget gets its resize event at once, a hidden one not until it is shown, so
        // the later checks need the field on screen.
        counter.show();
        QVERIFY(QTest::qWaitForWindowExposed(&counter));
        QFont large = counter.font();
        large.setPixelSize(30);
        counter.setFont(large);
        // The vertical part changes with the font and the height, while the horizontal centring
        // set above must survive.
        QCOMPARE(counter.alignment(), Qt::AlignHCenter | Qt::AlignTop);
        counter.resize(60, 60);
        QCOMPARE(counter.alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
    }

    void wordmarkStretchesItsImageToTheBounds()
    {
        QImage image(2, 1, QImage::Format_ARGB32);
        image.setPixelColor(0, 0, Qt::red);
        image.setPixelColor(1, 0, Qt::blue);
        WordmarkView wordmark(image);
        wordmark.resize(100, 60);
        const QImage drawn = wordmark.grab().toImage();
        // The points lie close to the corners on purpose. With its 2:1 shape kept, the image would
        // be 100 by 50 and leave bands 5 high at the top and bottom, so rows 2 and 57 would miss
        // it.
        QCOMPARE(drawn.pixelColor(2, 2), QColor(Qt::red));
        QCOMPARE(drawn.pixelColor(2, 57), QColor(Qt::red));
        QCOMPARE(drawn.pixelColor(97, 2), QColor(Qt::blue));
        QCOMPARE(drawn.pixelColor(97, 57), QColor(Qt::blue));
    }
};

QTEST_MAIN(ControlsTest)
#include "tst_controls.moc"
