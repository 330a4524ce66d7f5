/*
 * Changes the text of an AnimatedStatusTextField under different conditions and checks whether its
 * left-to-right reveal starts, restarts, carries on or ends. Most tests build a ShownField, since
 * a reveal needs a window that is already on screen, then set a text and read the revealing flag,
 * the revealed width and the widget mask. Checks made straight after a change see the start of the
 * reveal; those that need progress let the event loop run through the QTRY macros.
 */
#include "app/AnimatedStatusTextField.h"

#include <QBoxLayout>
#include <QTest>

class StatusLineTest : public QObject {
    Q_OBJECT

    // A status field placed in a shown window of the given width.
    struct ShownField {
        QWidget window;
        AnimatedStatusTextField *field;

        // The window is the field's parent and deletes it, so the raw pointer is valid as long as
        // this struct lives. The window member is declared first because the field's initializer
        // takes its address.
        explicit ShownField(int width, const QString &text = QStringLiteral("Ready"))
            : field(new AnimatedStatusTextField(text, &window))
        {
            window.resize(qMax(width, 1), 30);
            field->setFixedWidth(width);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
    };

private slots:
    void revealsOnlyAChangedTextInAWindow_data()
    {
        QTest::addColumn<bool>("inShownWindow");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("next");
        QTest::addColumn<bool>("reveals");

        QTest::newRow("different text") << true << 300 << "Analysis cancelled" << true;
        QTest::newRow("same text again") << true << 300 << "Ready" << false;
        // The comparison of old and new text is case-sensitive, so "Ready" to "ready" counts as a
        // change.
        QTest::newRow("text differing only in case") << true << 300 << "ready" << true;
        QTest::newRow("not yet in a shown window") << false << 300 << "Analysis cancelled" << false;
        QTest::newRow("field one point wide") << true << 1 << "Analysis cancelled" << false;
        QTest::newRow("emptied") << true << 300 << "" << true;
    }

    void revealsOnlyAChangedTextInAWindow()
    {
        QFETCH(bool, inShownWindow);
        QFETCH(int, width);
        QFETCH(QString, next);
        QFETCH(bool, reveals);

        std::unique_ptr<ShownField> shown;
        std::unique_ptr<AnimatedStatusTextField> alone;
        AnimatedStatusTextField *field = nullptr;
        if (inShownWindow) {
            shown = std::make_unique<ShownField>(width);
            field = shown->field;
        } else {
            alone = std::make_unique<AnimatedStatusTextField>(QStringLiteral("Ready"));
            field = alone.get();
        }
        QVERIFY(!field->isRevealing());

        field->setStringValue(next);

        QCOMPARE(field->stringValue(), next);
        QCOMPARE(field->isRevealing(), reveals);
        // No event loop has run since the text was set, so the animation cannot have advanced from
        // zero yet.
        if (reveals)
            QCOMPARE(field->revealedWidth(), 0.0);
    }

    void firstChangeAfterTheWindowShowsAnimates()
    {
        QWidget window;
        auto *field = new AnimatedStatusTextField(QStringLiteral("Ready"), &window);
        // A change before the window shows takes effect at once, without a reveal, and must not
        // use up the animation of the next change.
        field->setStringValue(QStringLiteral("Loading"));
        QVERIFY(!field->isRevealing());
        window.resize(300, 30);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        field->setStringValue(QStringLiteral("Loaded"));
        QVERIFY(field->isRevealing());
    }

    void aNewTextRestartsTheRevealFromTheLeft()
    {
        ShownField shown(300);
        shown.field->setStringValue(QStringLiteral("First"));
        QTRY_VERIFY(shown.field->revealedWidth() > 0);
        QVERIFY(shown.field->isRevealing());

        shown.field->setStringValue(QStringLiteral("Second"));
        QCOMPARE(shown.field->revealedWidth(), 0.0);
        QCOMPARE(shown.field->stringValue(), QStringLiteral("Second"));

        // The same text during the reveal leaves it running.
        QTRY_VERIFY(shown.field->revealedWidth() > 0);
        const double revealed = shown.field->revealedWidth();
        shown.field->setStringValue(QStringLiteral("Second"));
        QVERIFY(shown.field->isRevealing());
        // Equality is allowed because no animation step need fall between the two readings; a
        // restart would have dropped the width to zero.
        QVERIFY(shown.field->revealedWidth() >= revealed);
    }

    void afterTheRevealTheWholeTextShows()
    {
        ShownField shown(300);
        shown.field->setStringValue(QStringLiteral("Downbeat inserted at cursor"));
        QVERIFY(!shown.field->mask().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!shown.field->isRevealing(), 2000);
        // A mask left in place would go on clipping the field to its old 300 points after the
        // widening to 500 below.
        QVERIFY(shown.field->mask().isEmpty());

        shown.field->setFixedWidth(500);
        shown.window.resize(500, 30);
        QVERIFY(!shown.field->isRevealing());
        QCOMPARE(shown.field->revealedWidth(), 500.0);
    }

    void assignmentsThroughTheMetaObjectTakeTheSamePath()
    {
        ShownField shown(300);
        QVERIFY(QMetaObject::invokeMethod(shown.field, "setText", Q_ARG(QString, QStringLiteral("Saved"))));
        QCOMPARE(shown.field->stringValue(), QStringLiteral("Saved"));
        QVERIFY(shown.field->isRevealing());
    }
};

QTEST_MAIN(StatusLineTest)
#include "tst_statusline.moc"
