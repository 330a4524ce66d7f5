/*
 * Records through the application controller from an offline input, with a fake engine answering
 * the analysis of each finished take. A test arms and starts a take, pushes a known ramp of
 * samples through feed(), stops, and then looks at the buttons, the written file and the requests
 * the engine received. Settings outlive a controller, which is how the relaunch test gets its
 * choice back and why they are cleared after every test. The input pointer is set when the
 * controller asks for a backend, so feed() belongs after a start.
 */
#include "../audio/RecordingFixtures.h"
#include "FakeCheckout.h"

#include "app/AnimatedStatusTextField.h"
#include "app/DropWaveformView.h"
#include "app/ReplaceOnClickTextField.h"
#include "app/SCORELOOMAppDelegate.h"
#include "app/ToolButton.h"
#include "audio/AudioRecorder.h"
#include "platform/OfflineAudioInputBackend.h"
#include "services/EngineClient.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>
#include <QTest>

namespace {

constexpr double rate = 44100;

// A launched controller recording from offline inputs, its engine the fake
// engine answering every analysis.
class Recording {
public:
    explicit Recording(const QString &engineBehaviour = QStringLiteral("analysis"))
    {
        // Set before the launch, so that whatever the launch asks about audio inputs already meets
        // these two devices: one with four channels and one with none, which is there to make a
        // start fail. The controller owns the backend; input only points at the latest one made.
        controller.makeAudioInputBackend = [this] {
            auto made = std::make_unique<OfflineAudioInputBackend>(
                std::vector<AudioInputDevice>{inputDevice("Interface", 4), inputDevice("Mute", 0)}, rate);
            input = made.get();
            return made;
        };
        controller.applicationDidFinishLaunching();
        // The launched controller's engine is deleted before the pointer is overwritten, and the
        // new one gets the controller as its parent.
        delete controller.engine.data();
        controller.engine = new EngineClient(checkout.search(engineBehaviour), &controller);
    }

    // `frames` frames whose channel c at frame f is (f + 1) / 2^20 + c / 4.
    void feed(std::size_t frames)
    {
        // Needs a backend, so a recording must have been started; input is null before the first
        // one is made.
        const int channels = int(input->format().channels);
        std::vector<float> block(std::size_t(channels) * 441);
        // Delivers whole blocks of 441 frames, so a count that is no multiple is rounded up: 4410
        // gives 10 blocks, while 1000 would give 3 blocks or 1323 frames. The block is
        // interleaved, and fed runs on across calls so that the ramp does not start over.
        for (std::size_t start = 0; start < frames; start += 441) {
            for (std::size_t f = 0; f < 441; ++f) {
                for (int c = 0; c < channels; ++c)
                    block[f * std::size_t(channels) + std::size_t(c)] = sample(fed + f, c);
            }
            // A refused block marks the test as failed but returns from feed() only; the calling
            // test runs on.
            QVERIFY(input->deliver(block.data(), 441));
            fed += 441;
        }
    }

    // Sums of quarters and steps of 1/2^20 are exact in a float at these sizes, so samples can be
    // compared without a tolerance. Frame 1000 of channel 1 is 1001/1048576 + 0.25, about
    // 0.250955. The + 1 keeps the very first frame from being silent.
    static float sample(std::size_t frame, int channel) { return float(frame + 1) / float(1 << 20) + channel / 4.0f; }

    QAction *menuChoice(const QString &title, const QString &device = {})
    {
        // Titles such as "All Input Channels" occur under more than one device, so the title of
        // the parent menu tells them apart. Without a device the first match wins, and without a
        // match the result is null.
        for (const QPointer<QAction> &item : std::as_const(controller.audioInputMenuItems)) {
            const auto *menu = qobject_cast<QMenu *>(item->parent());
            if (item->text() == title && (device.isEmpty() || (menu && menu->title() == device)))
                return item;
        }
        return nullptr;
    }

    QString status() const { return controller.status->stringValue(); }

    FakeCheckout checkout;
    SCORELOOMAppDelegate controller;
    OfflineAudioInputBackend *input = nullptr;
    std::size_t fed = 0;
};

} // namespace

// Recording through the controller: the choice of input and its settings,
// the Record and Play buttons through a take, the take as the new source,
// and a take running at quit.
class RecordingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Also runs after each data row, so a choice of input stored by one row cannot decide what the
    // next one starts with.
    void cleanup() { QSettings().clear(); }

    void recordArmsAndAStopLoadsTheTake_data()
    {
        QTest::addColumn<bool>("stopWithPlay");
        QTest::newRow("Record stops") << false;
        QTest::newRow("Play stops") << true;
    }

    void recordArmsAndAStopLoadsTheTake()
    {
        QFETCH(bool, stopWithPlay);
        Recording r;
        SCORELOOMAppDelegate &c = r.controller;
        QVERIFY(c.recordButton->isEnabled());

        // One click arms and the next disarms. Neither starts a take, and the button must not stay
        // checked after the second.
        c.recordButton->click();
        QVERIFY(c.isRecordingArmed);
        QVERIFY(c.recordButton->recordArmed() && !c.recordButton->recordingActive());
        QCOMPARE(r.status(), QStringLiteral("Recording armed · press Play to begin"));
        c.recordButton->click();
        QVERIFY(!c.isRecordingArmed);
        QVERIFY(!c.recordButton->recordArmed() && !c.recordButton->isChecked());
        QCOMPARE(r.status(), QStringLiteral("Recording disarmed"));

        // Playing while armed begins the take, and the armed state gives way to the active one:
        // the button must not show both.
        c.toggleRecording();
        c.playPreview();
        QVERIFY(!c.isRecordingArmed);
        QVERIFY(c.recordButton->recordingActive() && !c.recordButton->recordArmed());
        QVERIFY(c.playButton->isChecked());
        QVERIFY(c.clock->isReadOnly());
        // Zero seconds and an empty list of peaks mean that a take has just begun. With no take
        // running both are nullopt, as checked after the stop.
        QCOMPARE(c.recordingElapsedSeconds, 0.0);
        QCOMPARE(c.waveform->liveRecordingPeaks(), QList<double>{});
        QCOMPARE(r.status(), QStringLiteral("Recording stereo channels 1–2… press Record again to stop and load"));
        const QString path = c.recordingURL.toLocalFile();
        QCOMPARE(QFileInfo(path).absolutePath(), QDir(QStandardPaths::writableLocation(
                                                          QStandardPaths::GenericDataLocation))
                                                      .filePath(QStringLiteral("Scoreloom/Recordings")));

        r.feed(2 * 44100);
        // Polled, because the elapsed time may reach the controller later than the samples reach
        // the input. 88200 frames at 44100 per second are 2.0 s, which the clock shows in its
        // middle field.
        QTRY_COMPARE(c.recordingElapsedSeconds, 2.0);
        QCOMPARE(c.clock->text(), QStringLiteral("00:02:00"));
        QVERIFY(!c.waveform->liveRecordingPeaks()->isEmpty());
        // The ramp rises and channel 1 lies a quarter above channel 0, so the latest peak is the
        // last frame of channel 1: 88200/1048576 + 0.25, about 0.3341.
        QCOMPARE(c.waveform->liveRecordingPeaks()->last(), double(Recording::sample(2 * 44100 - 1, 1)));

        if (stopWithPlay)
            c.playPreview();
        else
            c.recordButton->click();
        // Checked without waiting: when the click or playPreview() returns, the take must already
        // be closed and loaded as the source.
        QVERIFY(!c.recordingEngine->isRecording());
        QVERIFY(!c.recordButton->recordingActive() && !c.recordButton->isChecked());
        QVERIFY(!c.playButton->isChecked());
        QVERIFY(!c.clock->isReadOnly());
        QCOMPARE(c.recordingElapsedSeconds, std::nullopt);
        QCOMPARE(c.waveform->liveRecordingPeaks(), std::nullopt);
        QCOMPARE(c.sourceURL, QUrl::fromLocalFile(path));
        QCOMPARE(r.status(), QStringLiteral("Recorded ") + QFileInfo(path).fileName()
                                 + QStringLiteral(" · waveform ready for conversion"));

        // Reads the file itself: of the device's four channels just the chosen pair is in it, and
        // none of the 88200 frames is lost.
        const RecordedTake take = RecordedTake::read(path);
        QCOMPARE(take.channels, 2);
        QCOMPARE(take.frames(), std::size_t(2 * 44100));
        QCOMPARE(take.at(1000, 1), Recording::sample(1000, 1));

        // Analysed without beat detection, and not transcribed afterwards.
        QTRY_VERIFY_WITH_TIMEOUT(!c.engine->isBusy() && c.waveform->snapshot(), 10000);
        // Gives an unwanted second launch time to show up before the launches are counted.
        QTest::qWait(200);
        const QList<QJsonObject> launches = r.checkout.launches();
        QCOMPARE(launches.size(), 1);
        const QJsonObject request = launches.first().value("request").toObject();
        QCOMPARE(request.value("operation").toString(), QStringLiteral("analyze"));
        QCOMPARE(request.value("source_path").toString(), path);
        // The default of true makes a request without this key fail as well.
        QCOMPARE(request.value("detect_beats").toBool(true), false);
        QVERIFY(!c.activePreviewID);
    }

    // A job still running when a take ends would refuse the take's analysis:
    // it is stopped, and the take is analysed once it has.
    void aTakeEndingDuringAJobIsAnalysedAfterIt()
    {
        // The first launch keeps running and the second one answers, so the second can be seen
        // only if the first was stopped.
        Recording r(QStringLiteral("progress_then_wait,analysis"));
        SCORELOOMAppDelegate &c = r.controller;
        c.analyze(QUrl::fromLocalFile(QStringLiteral("/tmp/earlier.wav")), true, true, false, false);
        // Waits for the launch to be recorded, not just for a busy engine, so that a count of 2
        // further down can only mean the take's analysis.
        QTRY_VERIFY(c.engine->isBusy() && r.checkout.launches().size() == 1);
        c.toggleRecording();
        c.playPreview();
        r.feed(4410);
        c.playPreview();
        // The take is the source as soon as the recording stops, before its analysis has been
        // launched.
        const QUrl take = c.sourceURL;
        QTRY_VERIFY_WITH_TIMEOUT(r.checkout.launches().size() == 2, 10000);
        const QJsonObject request = r.checkout.launches().last().value("request").toObject();
        QCOMPARE(request.value("source_path").toString(), take.toLocalFile());
        QCOMPARE(request.value("detect_beats").toBool(true), false);
        QTRY_VERIFY_WITH_TIMEOUT(!c.engine->isBusy() && c.waveform->snapshot(), 10000);
        // The end of the stopped job must not bring the earlier source back.
        QCOMPARE(c.sourceURL, take);
    }

    void quittingClosesAndKeepsTheTake()
    {
        Recording r;
        SCORELOOMAppDelegate &c = r.controller;
        c.toggleRecording();
        c.startRecording();
        const QString path = c.recordingURL.toLocalFile();
        r.feed(44100);
        // Called directly, so the test can look at the controller afterwards. The recording is
        // closed, but it is neither loaded as the source nor analysed, since no analysis should
        // begin while quitting.
        c.applicationWillTerminate();
        QVERIFY(!c.recordingEngine->isRecording());
        QVERIFY(c.sourceURL.isEmpty());
        QVERIFY(!c.engine->isBusy());
        // The full second can be read back, so closing at quit left a complete file.
        QCOMPARE(RecordedTake::read(path).frames(), std::size_t(44100));
    }

    void aFailedStartReturnsToIdle()
    {
        Recording r;
        SCORELOOMAppDelegate &c = r.controller;
        // Choosing a device without channels is accepted; the refusal comes when the take is
        // started.
        c.selectAudioInput(r.menuChoice(QStringLiteral("All Input Channels"), QStringLiteral("Mute")));
        c.toggleRecording();
        c.playPreview();
        QCOMPARE(r.status(), QStringLiteral("Could not start recording: The audio input has no active channels"));
        // A failed start also drops the armed state, so the next Play does not try to record
        // again.
        QVERIFY(!c.isRecordingArmed);
        QVERIFY(!c.recordingEngine->isRecording());
        QVERIFY(!c.recordButton->recordArmed() && !c.recordButton->recordingActive());
        QVERIFY(!c.recordButton->isChecked());
        QCOMPARE(c.waveform->liveRecordingPeaks(), std::nullopt);
        QVERIFY(c.recordingURL.isEmpty());
    }

    void theChoiceSurvivesARelaunch_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("device");
        // No uid stands for the system default and no channel list for all channels, so the two
        // choices can be told apart from any device or channel named outright.
        QTest::addColumn<std::optional<QString>>("uid");
        QTest::addColumn<std::optional<QList<int>>>("channels");
        QTest::addColumn<QString>("status");

        QTest::newRow("all channels") << "All Input Channels" << "Interface" << std::optional<QString>("Interface")
                                      << std::optional<QList<int>>() << "Audio input: Interface · all channels";
        // Channels are counted from 0 in the stored list and from 1 in the texts: {2, 3} is shown
        // as 3–4.
        QTest::newRow("a pair") << "Stereo 3–4 · Input 3 / Input 4" << "Interface"
                                << std::optional<QString>("Interface") << std::optional<QList<int>>(QList<int>{2, 3})
                                << "Audio input: Interface · stereo channels 3–4";
        QTest::newRow("the default") << "System Default · Stereo 1–2" << "" << std::optional<QString>()
                                     << std::optional<QList<int>>(QList<int>{0, 1})
                                     << "Audio input: System Default · stereo channels 1–2";
    }

    void theChoiceSurvivesARelaunch()
    {
        QFETCH(QString, title);
        QFETCH(QString, device);
        QFETCH(QString, status);
        // A value under this key must be gone once a choice has been stored.
        QSettings().setValue("audioInputDeviceChannel", 3);
        {
            Recording r;
            // Another item is chosen first, so that the row's choice is a real change even where
            // it is the default.
            r.controller.selectAudioInput(r.menuChoice(QStringLiteral("Mono 1 · Input 1")));
            QAction *item = r.menuChoice(title, device);
            QVERIFY(item);
            r.controller.selectAudioInput(item);
            QCOMPARE(r.status(), status);
            // The items of all devices act as one group: the chosen one is checked and no other,
            // in whichever submenu it sits.
            for (const QPointer<QAction> &other : std::as_const(r.controller.audioInputMenuItems))
                QCOMPARE(other->isChecked(), other == item);
        }
        QSettings().sync();
        QVERIFY(!QSettings().contains("audioInputDeviceChannel"));
        // A second controller in the same process plays the relaunch. The first was destroyed with
        // its block, so the settings are what carries the choice over.
        Recording relaunched;
        // QTEST compares with the data column of that name, which is why uid and channels are not
        // fetched above.
        QTEST(relaunched.controller.selectedAudioInputUID, "uid");
        QTEST(relaunched.controller.selectedAudioInputChannels, "channels");
        QAction *item = relaunched.menuChoice(title, device);
        QVERIFY(item && item->isChecked());
    }

    void refreshRebuildsTheMenu()
    {
        Recording r;
        // A QPointer turns null when its action is deleted, and that is how the test notices that
        // the old menu is gone.
        QPointer<QAction> refresh;
        for (QAction *action : r.controller.audioInputMenu->actions()) {
            if (action->text() == QStringLiteral("Refresh Inputs"))
                refresh = action;
        }
        QVERIFY(refresh);
        refresh->trigger();
        QCOMPARE(r.status(), QStringLiteral("Audio input list refreshed"));
        // The rebuild removes the very action that is being triggered, so its deletion is waited
        // for and not expected on return from trigger().
        QTRY_VERIFY(!refresh);
        QVERIFY(r.menuChoice(QStringLiteral("All Input Channels"), QStringLiteral("Mute")));
    }
};

QTEST_MAIN(RecordingTest)
#include "tst_recording.moc"
