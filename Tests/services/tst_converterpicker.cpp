/*
 * Checks the converter picker from its layout arithmetic up to its launch from a window. Geometry,
 * tiles and helper functions are called directly, while the sheet is opened over a fresh window
 * and driven with simulated clicks and keys. The launcher gets its offer through a callback that
 * the tests can hold back, so they can change the window between the request and the delivery. The
 * rule running through the sheet tests is that the completion is called exactly once, with the
 * chosen profile or with nothing after a cancel.
 */
#include "services/ConverterChoice.h"
#include "services/ConverterPicker.h"
#include "services/ConverterPickerGeometry.h"
#include "services/ConverterPickerLauncher.h"
#include "services/ConverterTile.h"
#include "services/EngineStopWait.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <memory>

using Kind = SourceProfile::Kind;
using Choice = std::optional<SourceProfile>;

namespace {

// Takes the fixed profiles first and fills up with made-up cloud models "model_0", "model_1" and
// so on until there are enough. The final mid() cuts the list when the fixed profiles alone exceed
// the count.
QList<SourceProfile> firstProfiles(int count)
{
    QList<SourceProfile> profiles = SourceProfile::fixedProfiles();
    for (int i = 0; profiles.size() < count; ++i)
        profiles.append(SourceProfile::cloud(QStringLiteral("model_%1").arg(i)));
    return profiles.mid(0, count);
}

// The choice is empty both before any call and after a cancel, so calls is needed to tell the two
// apart and to reveal a second completion.
struct Outcome {
    int calls = 0;
    Choice choice;
};

ConverterPicker::Completion recordInto(const std::shared_ptr<Outcome> &outcome)
{
    // The callback shares ownership of the outcome, so it stays valid even if it runs after the
    // test function has returned.
    return [outcome](const Choice &choice) {
        ++outcome->calls;
        outcome->choice = choice;
    };
}

} // namespace

class ConverterPickerTest : public QObject {
    Q_OBJECT

private:
    // Parent window of the pickers, made anew for each test function and data row.
    std::unique_ptr<QWidget> window_;

    // The returned pointer is good for as long as the sheet is open. A finished picker deletes
    // itself through the event loop, so a test that lets the loop run afterwards should hold it in
    // a QPointer.
    ConverterPicker *openPicker(const QList<SourceProfile> &profiles, const SourceProfile &selected,
                                const std::optional<QString> &sourceName, const std::shared_ptr<Outcome> &outcome,
                                const QHash<QString, DesktopModel> &models = {})
    {
        auto *picker = new ConverterPicker(window_.get(), profiles, models, selected, sourceName, recordInto(outcome));
        picker->present();
        return picker;
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        window_ = std::make_unique<QWidget>();
        window_->resize(1078, 694);
        window_->show();
        // Focus and visibility checks need a window that is really on screen, so no test starts
        // before that.
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    // Runs after a failed test as well, so a sheet or alert left open goes with its parent window
    // and does not reach the next test.
    void cleanup() { window_.reset(); }

    void panelSize_data()
    {
        QTest::addColumn<QSizeF>("parent");
        QTest::addColumn<int>("tiles");
        QTest::addColumn<QSizeF>("panel");
        // The rows fit this rule: width is the parent's less 42, held between 720 and 980; height
        // is the parent's less 26, held between 424 and 456 for up to 6 tiles and between 520 and
        // 554 from 7 on. So 900 × 470 with 3 tiles gives 858 × 444, and 700 × 400 gives the
        // minimum, which is larger than the parent.
        QTest::newRow("large, 6") << QSizeF(1078, 694) << 6 << QSizeF(980, 456);
        QTest::newRow("large, 7") << QSizeF(1078, 694) << 7 << QSizeF(980, 554);
        QTest::newRow("large, 1") << QSizeF(1078, 694) << 1 << QSizeF(980, 456);
        QTest::newRow("small, 6") << QSizeF(700, 400) << 6 << QSizeF(720, 424);
        QTest::newRow("small, 7") << QSizeF(700, 400) << 7 << QSizeF(720, 520);
        QTest::newRow("between, 3") << QSizeF(900, 470) << 3 << QSizeF(858, 444);
        QTest::newRow("between, 12") << QSizeF(900, 570) << 12 << QSizeF(858, 544);
    }

    void panelSize()
    {
        QFETCH(QSizeF, parent);
        QFETCH(int, tiles);
        QFETCH(QSizeF, panel);
        QCOMPARE(ConverterPickerGeometry::panelSize(parent, tiles), panel);
    }

    // Tile frames in a 916 × 408 grid: w = 298, rows of 3 with the last row centred.
    void tileFrames_data()
    {
        QTest::addColumn<int>("tiles");
        QTest::addColumn<int>("index");
        QTest::addColumn<QRectF>("frame");
        // The gap between tiles is 11. Seven tiles need three rows, each (408 - 22) / 3 = 128.67
        // high, and a column is (916 - 22) / 3 = 298 wide.
        QTest::newRow("7: first") << 7 << 0 << QRectF(0, 0, 298, 128.66666666666666);
        QTest::newRow("7: third of the second row") << 7 << 5 << QRectF(618, 139.66666666666666, 298, 128.66666666666666);
        QTest::newRow("7: the last one centred") << 7 << 6 << QRectF(309, 279.3333333333333, 298, 128.66666666666666);
        // Two tiles are left for the second row. Together they are 298 + 11 + 298 = 607 wide, so
        // the row starts at (916 - 607) / 2 = 154.5.
        QTest::newRow("5: fourth offset half a column") << 5 << 3 << QRectF(154.5, 209.5, 298, 198.5);
        QTest::newRow("5: fifth") << 5 << 4 << QRectF(463.5, 209.5, 298, 198.5);
        // A single tile keeps the width of one column but takes the full height of the grid.
        QTest::newRow("1: centred") << 1 << 0 << QRectF(309, 0, 298, 408);
    }

    void tileFrames()
    {
        QFETCH(int, tiles);
        QFETCH(int, index);
        QFETCH(QRectF, frame);
        const QRectF actual = ConverterPickerGeometry::tileFrame(index, tiles, QSizeF(916, 408));
        // The thirds are not exact in floating point, so the sides are compared with a small
        // tolerance. The message prints the actual frame, which the bare condition would not show.
        QVERIFY2(qAbs(actual.x() - frame.x()) < 1e-9 && qAbs(actual.y() - frame.y()) < 1e-9
                     && qAbs(actual.width() - frame.width()) < 1e-9 && qAbs(actual.height() - frame.height()) < 1e-9,
                 qPrintable(QStringLiteral("%1 %2 %3 %4").arg(actual.x()).arg(actual.y()).arg(actual.width()).arg(actual.height())));
    }

    void manyTilesScroll()
    {
        const QSizeF panel = ConverterPickerGeometry::panelSize(QSizeF(1078, 694), 15);
        // Fifteen tiles make five rows, and 564 leaves (564 - 4 × 11) / 5 = 104 for each. With 7
        // tiles the same panel gives 408, where the rows have more than that and nothing needs to
        // scroll.
        QCOMPARE(ConverterPickerGeometry::gridSize(panel, 15), QSizeF(916, 564));
        QCOMPARE(ConverterPickerGeometry::gridSize(panel, 7), QSizeF(916, 408));

        auto outcome = std::make_shared<Outcome>();
        ConverterPicker *picker = openPicker(firstProfiles(15), Kind::piano, std::nullopt, outcome);
        QCOMPARE(picker->size(), QSize(980, 554));
        QCOMPARE(picker->grid()->size(), QSize(916, 564));
        // The scroll bar gets its range when the layout has been carried out, which may be after
        // present() returns.
        QTRY_VERIFY(picker->scrollArea()->verticalScrollBar()->maximum() > 0);
        QCOMPARE(picker->tiles().size(), 15);
        // QRect::bottom() is the last row of pixels inside the rectangle, hence the + 1. The last
        // tile must end exactly where the grid ends.
        QCOMPARE(picker->tiles().at(14)->geometry().bottom() + 1, 564);
        picker->cancelPicker();
    }

    void keysEndTheSheet_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("hasChoice");
        QTest::newRow("Return confirms the chosen tile") << int(Qt::Key_Return) << true;
        QTest::newRow("Enter confirms too") << int(Qt::Key_Enter) << true;
        QTest::newRow("Escape hands nothing, whatever was chosen") << int(Qt::Key_Escape) << false;
    }

    void keysEndTheSheet()
    {
        QFETCH(int, key);
        QFETCH(bool, hasChoice);
        auto outcome = std::make_shared<Outcome>();
        // A QPointer turns null when the picker is deleted, which the last check of this test
        // waits for.
        QPointer<ConverterPicker> picker = openPicker(builtInConverterOffer().profiles, Kind::piano, "take.wav", outcome);
        QTRY_VERIFY(picker->isVisible());
        // The second click must replace the first choice. Clicking tiles selects and does not end
        // the sheet, so no completion has been counted yet.
        QTest::mouseClick(picker->tiles().at(2), Qt::LeftButton);
        QTest::mouseClick(picker->tiles().at(1), Qt::LeftButton);
        QCOMPARE(picker->selected(), SourceProfile(Kind::pianoAI));
        QCOMPARE(outcome->calls, 0);

        QTRY_VERIFY(QApplication::focusWidget() && picker->isAncestorOf(QApplication::focusWidget()));
        QWidget *focus = QApplication::focusWidget();
        // The key goes to whichever child has the focus, as it would for a user, so the sheet has
        // to receive it from there and not just when it has the focus itself.
        QTest::keyClick(focus, Qt::Key(key));
        QCOMPARE(outcome->calls, 1);
        // pianoAI was chosen by the clicks, so Escape has to discard an actual choice and not just
        // an untouched preselection.
        QCOMPARE(outcome->choice, hasChoice ? Choice(Kind::pianoAI) : Choice());
        // The completion has already been called at this point; the deletion follows when the
        // event loop runs.
        QTRY_VERIFY(!picker);
    }

    void buttonsEndTheSheetOnce()
    {
        auto outcome = std::make_shared<Outcome>();
        // Without a source name there is nothing to analyse yet, so the button says "Use Model"
        // and the subtitle names no file. The second half opens the sheet with a name to see both
        // change.
        ConverterPicker *picker = openPicker(builtInConverterOffer().profiles, Kind::drums, std::nullopt, outcome);
        QCOMPARE(picker->confirmButton()->text(), QStringLiteral("Use Model"));
        QCOMPARE(picker->subtitle(), QStringLiteral("Cloud converters upload the selected audio."));
        QTest::mouseClick(picker->confirmButton(), Qt::LeftButton);
        // Both calls reach a picker that has already ended. It still exists, as its deletion waits
        // for the event loop, but it must not report again.
        picker->applySelection();
        picker->cancelPicker();
        QCOMPARE(outcome->calls, 1);
        QCOMPARE(outcome->choice, Choice(Kind::drums));

        auto cancelled = std::make_shared<Outcome>();
        picker = openPicker(builtInConverterOffer().profiles, Kind::drums, "take.wav", cancelled);
        QCOMPARE(picker->confirmButton()->text(), QStringLiteral("Analyze && Transcribe")); // "&" doubled in a button title
        QCOMPARE(picker->subtitle(), QStringLiteral("take.wav · Cloud converters upload the selected audio."));
        QTest::mouseClick(picker->cancelButton(), Qt::LeftButton);
        QCOMPARE(cancelled->calls, 1);
        QCOMPARE(cancelled->choice, Choice());
    }

    void preselection_data()
    {
        QTest::addColumn<SourceProfile>("selected");
        QTest::addColumn<int>("chosenIndex");
        QTest::newRow("offered") << SourceProfile(Kind::drums) << 2;
        // A profile missing from the offer falls back to index 0, so there is always a tile for
        // Return to confirm.
        QTest::newRow("not offered: the first tile") << SourceProfile(Kind::guitar) << 0;
        // Built from its raw value alone, this profile must still be matched to the tile in the
        // offer.
        QTest::newRow("a catalog model by raw value") << SourceProfile::cloud("vocal_solo") << 5;
    }

    void preselection()
    {
        QFETCH(SourceProfile, selected);
        QFETCH(int, chosenIndex);
        auto outcome = std::make_shared<Outcome>();
        ConverterPicker *picker = openPicker(builtInConverterOffer().profiles, selected, std::nullopt, outcome);
        // The keyboard focus starts on the chosen tile. It is waited for, because the window
        // system may grant it late.
        QTRY_COMPARE(QApplication::focusWidget(), picker->tiles().at(chosenIndex));
        for (int i = 0; i < picker->tiles().size(); ++i) {
            const ConverterTile *tile = picker->tiles().at(i);
            QCOMPARE(tile->isChosen(), i == chosenIndex);
            // Screen readers learn of the selection through this description, so it has to be
            // cleared on the other tiles and not just set on one.
            QCOMPARE(tile->accessibleDescription(), i == chosenIndex ? QStringLiteral("Selected") : QString());
        }
        picker->cancelPicker();
    }

    void chosenLook()
    {
        ConverterTile tile(Kind::drums, std::nullopt);
        const QColor tint = QColor::fromRgbF(1.0f, 0.49f, 0.59f);
        // Not chosen, the tile uses faint white: 4.5 % for the background and 13 % for the border.
        // Chosen, both take the drums tint, at 13 % and 85 %.
        QCOMPARE(tile.backgroundColor(), QColor::fromRgbF(1, 1, 1, 0.045f));
        QCOMPARE(tile.borderColor(), QColor::fromRgbF(1, 1, 1, 0.13f));
        tile.setChosen(true);
        QCOMPARE(tile.backgroundColor(), QColor::fromRgbF(tint.redF(), tint.greenF(), tint.blueF(), 0.13f));
        QCOMPARE(tile.borderColor(), QColor::fromRgbF(tint.redF(), tint.greenF(), tint.blueF(), 0.85f));

        // The check mark shows only on the chosen tile.
        tile.resize(298, 128);
        // grab() paints the tile into a pixmap without showing it on screen.
        const QImage chosen = tile.grab().toImage();
        tile.setChosen(false);
        const QImage plain = tile.grab().toImage();
        // True when all pixels equal the top left one, so it detects any drawing without knowing
        // the colours.
        const auto isPlain = [](const QImage &image) {
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (image.pixel(x, y) != image.pixel(0, 0))
                        return false;
                }
            }
            return true;
        };
        // The 19 × 19 area ends 20 pixels from the right edge, as 298 - 259 - 19 = 20. The mark
        // must be inside it, and with the tile's size fixed above the place is fixed too.
        QVERIFY(!isPlain(chosen.copy(259, 10, 19, 19)));
        QVERIFY(isPlain(plain.copy(259, 10, 19, 19)));
    }

    void tileTexts_data()
    {
        QTest::addColumn<SourceProfile>("profile");
        QTest::addColumn<std::optional<DesktopModel>>("model");
        QTest::addColumn<QString>("accessibleName");
        QTest::addColumn<QString>("symbol");

        using Model = std::optional<DesktopModel>;
        QTest::newRow("built in") << SourceProfile(Kind::vocalHarmony) << Model() << "Vocal Harmony, Experimental · Cloud"
                                  << "person.2.wave.2";
        QTest::newRow("offline") << SourceProfile(Kind::bass) << Model() << "Basic Pitch, Offline" << "waveform";
        // Parts missing from the record are left out with their separators: no "Model" without a
        // version and no "Beta" without the flag. The record's name replaces the built-in one.
        QTest::newRow("record without version or beta")
            << SourceProfile(Kind::drums) << Model(DesktopModel{"drums", "Drum Kit", "", false}) << "Drum Kit, Cloud"
            << "drum-kit";
        QTest::newRow("record with version and beta")
            << SourceProfile(Kind::pianoAI) << Model(DesktopModel{"piano_ai", "Grand", "2.0", true})
            << "Grand, Model 2.0 · Beta · Cloud" << "pianokeys";
        // A catalog model that is not one of the fixed profiles gets the general "waveform"
        // symbol.
        QTest::newRow("catalog model") << SourceProfile::cloud("strings") << Model(DesktopModel{"strings", "Strings", "1", false})
                                       << "Strings, Model 1 · Cloud" << "waveform";
    }

    void tileTexts()
    {
        QFETCH(SourceProfile, profile);
        QFETCH(std::optional<DesktopModel>, model);
        QFETCH(QString, accessibleName);
        QFETCH(QString, symbol);
        const ConverterTile tile(profile, model);
        QCOMPARE(tile.accessibleName(), accessibleName);
        // The tooltip joins the same two texts with a dot where the accessible name uses a comma.
        QCOMPARE(tile.toolTip(), tile.texts().name + " · " + tile.texts().detail);
        QCOMPARE(tile.texts().symbol, symbol);
        // The rows with this symbol, bass and the catalog model, share one tint.
        if (symbol == QLatin1String("waveform"))
            QCOMPARE(tile.tint(), QColor(100, 210, 255));
    }

    void icons()
    {
        const QImage drumKit = ConverterTile::icon("drum-kit", Qt::red);
        QCOMPARE(drumKit.size(), QSize(50, 38));
        bool inked = false;
        // Both loops stop at the first pixel that is not fully transparent.
        for (int y = 0; y < drumKit.height() && !inked; ++y) {
            for (int x = 0; x < drumKit.width() && !inked; ++x)
                inked = qAlpha(drumKit.pixel(x, y)) > 0;
        }
        QVERIFY(inked);
        // The bass drum's outline crosses the middle of its oval, left edge (x 15, y 11 from the bottom).
        QVERIFY(qAlpha(drumKit.pixel(15, 38 - 11)) > 0);
        QCOMPARE(ConverterTile::icon("no.such.symbol", Qt::red), ConverterTile::icon("music.note", Qt::red));
        // An unknown symbol is drawn as "music.note". A known one that looked the same would mean
        // its drawing was not found.
        for (const char *name : {"pianokeys", "guitars", "music.mic", "person.2.wave.2", "waveform"})
            QVERIFY2(ConverterTile::icon(name, Qt::red) != ConverterTile::icon("music.note", Qt::red), name);
    }

    void launcherRefusals()
    {
        int fetches = 0;
        std::function<void(const ConverterOffer &)> pending;
        ConverterPickerLauncher launcher([&](std::function<void(const ConverterOffer &)> deliver) {
            ++fetches;
            // Keeps the delivery for later, so the test decides when the catalog "arrives" and can
            // look at the launcher while it is still opening.
            pending = std::move(deliver);
        });
        int completions = 0;
        const auto count = [&](const Choice &) { ++completions; };
        const auto current = [] { return SourceProfile(Kind::piano); };

        // A refused show() returns false and starts no fetch: after three calls, one of them
        // accepted, the counter below stands at 1.
        QVERIFY(!launcher.show(nullptr, current, std::nullopt, count));
        QVERIFY(launcher.show(window_.get(), current, std::nullopt, count));
        QVERIFY(launcher.isOpening());
        QVERIFY(!launcher.show(window_.get(), current, std::nullopt, count));
        QCOMPARE(fetches, 1);

        QPointer<ConverterPicker> shown;
        // Has to be set before the delivery, since the sheet is presented within that call.
        launcher.onPresented = [&](ConverterPicker *picker) { shown = picker; };
        pending(builtInConverterOffer());
        QVERIFY(!launcher.isOpening());
        QVERIFY(shown);
        QVERIFY(ConverterPickerLauncher::hasAttachedSheet(window_.get()));
        // This time the open sheet is the reason to refuse, as the launcher itself is no longer
        // opening.
        QVERIFY(!launcher.show(window_.get(), current, std::nullopt, count));
        shown->cancelPicker();
        // One accepted show() gives one completion; the refused ones never call theirs.
        QCOMPARE(completions, 1);
        QVERIFY(!ConverterPickerLauncher::hasAttachedSheet(window_.get()));
    }

    void windowGoneOrBusyDuringTheFetch()
    {
        std::function<void(const ConverterOffer &)> pending;
        ConverterPickerLauncher launcher(
            [&](std::function<void(const ConverterOffer &)> deliver) { pending = std::move(deliver); });
        auto outcome = std::make_shared<Outcome>();
        QVERIFY(launcher.show(window_.get(), [] { return SourceProfile(Kind::piano); }, std::nullopt,
                              recordInto(outcome)));
        // With its window hidden there is nowhere to attach the sheet, so the launcher must report
        // "no choice" and be ready for the next show().
        window_->hide();
        pending(builtInConverterOffer());
        QCOMPARE(outcome->calls, 1);
        QCOMPARE(outcome->choice, Choice());
        QVERIFY(!launcher.isOpening());

        window_->show();
        QVERIFY(launcher.show(window_.get(), [] { return SourceProfile(Kind::piano); }, std::nullopt,
                              recordInto(outcome)));
        // A window-modal alert occupies the window while the fetch is running. The picker must not
        // open on top of it, and the caller still gets its completion. The window owns the alert
        // and deletes it in cleanup().
        auto *alert = new QMessageBox(QMessageBox::Warning, "Alert", "Text", QMessageBox::Ok, window_.get());
        alert->setWindowModality(Qt::WindowModal);
        alert->show();
        pending(builtInConverterOffer());
        QCOMPARE(outcome->calls, 2);
        QCOMPARE(outcome->choice, Choice());
    }

    // The current choice is read when the catalog has arrived, through the
    // legacy mapping.
    void launcherPreselectsTheSuccessor_data()
    {
        QTest::addColumn<SourceProfile>("current");
        QTest::addColumn<SourceProfile>("preselected");
        QTest::newRow("pianoAI132") << SourceProfile(Kind::pianoAI132) << SourceProfile(Kind::pianoAI);
        QTest::newRow("vocalHarmonyRefined") << SourceProfile(Kind::vocalHarmonyRefined)
                                             << SourceProfile(Kind::vocalHarmony);
        // Guitar has no successor in the offer, so the first tile, piano, is preselected.
        QTest::newRow("guitar: not offered") << SourceProfile(Kind::guitar) << SourceProfile(Kind::piano);
        QTest::newRow("drums") << SourceProfile(Kind::drums) << SourceProfile(Kind::drums);
    }

    void launcherPreselectsTheSuccessor()
    {
        QFETCH(SourceProfile, current);
        QFETCH(SourceProfile, preselected);
        // The choice changes from automatic to the row's value inside the fetch. A launcher that
        // asked for it before fetching would see automatic and miss the change.
        SourceProfile choice = Kind::automatic;
        ConverterPickerLauncher launcher([&](std::function<void(const ConverterOffer &)> deliver) {
            choice = current;
            // Delivers before the fetch function returns, so the sheet is already open when show()
            // returns true. That is why onPresented is set beforehand.
            deliver(builtInConverterOffer());
        });
        QPointer<ConverterPicker> shown;
        launcher.onPresented = [&](ConverterPicker *picker) { shown = picker; };
        QVERIFY(launcher.show(window_.get(), [&] { return choice; }, std::nullopt, [](const Choice &) {}));
        QVERIFY(shown);
        QCOMPARE(shown->selected(), preselected);
        shown->cancelPicker();
    }

    void converterChoiceHelpers()
    {
        // An offline converter gets a plain confirmation, while the cloud ones below add the next
        // step to take.
        QCOMPARE(converterChangedStatus(Kind::piano), QStringLiteral("Basic Pitch · Offline selected"));
        QCOMPARE(converterChangedStatus(Kind::drums),
                 QStringLiteral("Drum Set - Model 1.1 selected · choose Analyze / Convert Source"));
        QCOMPARE(converterChangedStatus(SourceProfile::cloud("strings")),
                 QStringLiteral("Strings selected · choose Analyze / Convert Source"));
        for (const SourceProfile &profile : SourceProfile::fixedProfiles()) {
            const bool piano = profile.kind() == Kind::pianoAI || profile.kind() == Kind::pianoAI132;
            // Of the fixed profiles, just the two cloud piano models switch beat detection on.
            QCOMPARE(switchesOnBeatDetection(profile), piano);
        }
        // A catalog model does not count as a piano model because its raw value looks like one.
        QVERIFY(!switchesOnBeatDetection(SourceProfile::cloud("piano_ai_2")));
    }

    void engineStopWait_data()
    {
        QTest::addColumn<int>("attempts");
        QTest::addColumn<int>("busyChecks");
        QTest::addColumn<bool>("stops");
        QTest::addColumn<int>("checks");
        // With no attempts left the wait gives up without asking even once.
        QTest::newRow("no attempt left") << 0 << 0 << false << 0;
        QTest::newRow("idle at once") << 50 << 0 << true << 1;
        // Checks one to three find the engine busy and the fourth finds it idle, hence 4 checks in
        // all.
        QTest::newRow("stops after three busy checks") << 50 << 3 << true << 4;
        // The number of attempts is the number of checks: five busy answers and it gives up,
        // without a sixth.
        QTest::newRow("never stops") << 5 << 100 << false << 5;
    }

    void engineStopWait()
    {
        QFETCH(int, attempts);
        QFETCH(int, busyChecks);
        QFETCH(bool, stops);
        QFETCH(int, checks);
        int checked = 0;
        int stopped = 0;
        int gaveUp = 0;
        QObject context;
        // checked++ compares the old count, so with 3 busy checks the answers are true, true,
        // true, false. The wait object is a temporary that is gone after this statement, while the
        // context object lives until the test ends.
        EngineStopWait{[&] { return checked++ < busyChecks; }, [&] { ++stopped; }, [&] { ++gaveUp; }, 5}.start(
            &context, attempts);
        // Either callback ends the waiting. The extra 30 ms after it would reveal a second
        // callback or a further check, which the exact counts below rule out.
        QTRY_COMPARE(stopped + gaveUp, 1);
        QTest::qWait(30);
        QCOMPARE(stopped, stops ? 1 : 0);
        QCOMPARE(gaveUp, stops ? 0 : 1);
        QCOMPARE(checked, checks);
    }
};

// The tests create widgets, so the generated main() has to set up a QApplication.
QTEST_MAIN(ConverterPickerTest)
#include "tst_converterpicker.moc"
