/*
 * Replaces the program's global operator new and delete so that a test can count allocations, then
 * plays a real piano plug-in through OfflineHost. The replacements serve the whole process, but
 * they count only while the thread-local flag is set. The allocation test therefore sets up all
 * its players and notes first and raises the flag just around each rendered period.
 */
#include "OfflineHost.h"

#include "platform/LV2State.h"

#include <QTest>
#include <atomic>
#include <cstdlib>
#include <new>

// Counts operator new calls made while `counting` is set on this thread.
namespace {
// Being thread-local, the flag leaves out allocations on other threads, and so the period must be
// rendered on the thread that sets it.
thread_local bool counting = false;
std::atomic<int> allocations{0};
} // namespace

namespace {
void *counted(std::size_t size)
{
    if (counting)
        allocations.fetch_add(1);
    // malloc may return null for zero bytes, but operator new must return a usable pointer, so an
    // empty request asks for one byte.
    if (void *memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}
} // namespace

void *operator new(std::size_t size) { return counted(size); }
void *operator new[](std::size_t size) { return counted(size); }
// These forms must return null on failure, so they call malloc directly and not counted, which
// throws.
void *operator new(std::size_t size, const std::nothrow_t &) noexcept { return std::malloc(size ? size : 1); }
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept { return std::malloc(size ? size : 1); }
// Memory from each replaced form of new comes from malloc, so each matching delete has to hand it
// to free.
void operator delete(void *memory) noexcept { std::free(memory); }
void operator delete[](void *memory) noexcept { std::free(memory); }
void operator delete(void *memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void *memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void *memory, const std::nothrow_t &) noexcept { std::free(memory); }
void operator delete[](void *memory, const std::nothrow_t &) noexcept { std::free(memory); }

// mda Piano, a real instrument: it sounds, its state round-trips, and the
// render callback allocates nothing while it plays with both players.
class MdaPiano : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        OfflineHost::useTestBundles();
        // A failure in initTestCase makes Qt Test skip the test functions, which could not run
        // without the plug-in.
        if (!OfflineHost::find(OfflineHost::pianoURI))
            QFAIL("mda-lv2 is not installed (scripts/setup installs it)");
    }

    void aNoteSounds()
    {
        OfflineHost fixture(44100, 256);
        QCOMPARE(fixture.load(OfflineHost::pianoURI), QString());
        fixture.render(1);
        QCOMPARE(fixture.host.startPreview(0, {MIDINotePreview::make(0, 0.5, 60, 100)}, {}, 0), std::nullopt);
        // 200 periods of 256 frames are about 1.16 s at 44.1 kHz, enough for the lead before the
        // start and the whole half-second note.
        fixture.render(200);
        float peak = 0;
        for (float sample : fixture.left)
            peak = std::max(peak, std::fabs(sample));
        QVERIFY2(peak > 0.01f, qPrintable(QString::number(peak)));
    }

    void stateRoundTrips()
    {
        OfflineHost first(44100, 256);
        QCOMPARE(first.load(OfflineHost::pianoURI), QString());
        LV2Instrument &piano = *first.instrument();
        QList<float> values;
        for (const LV2PortInfo &port : piano.ports()) {
            if (port.kind == LV2PortInfo::Kind::Control && port.isInput) {
                // A quarter of the way up each port's own range: a port from 0 to 1 gets 0.25, one
                // from -1 to 1 gets -0.5.
                const float value = port.minimum + (port.maximum - port.minimum) * 0.25f;
                piano.setControlValue(port.index, value);
                values.append(value);
            }
        }
        // Guards the comparison below, which two empty lists would pass.
        QVERIFY(values.size() > 3);
        const std::optional<AUInstrumentHost::FullState> state = first.host.fullState();
        QVERIFY(state);

        OfflineHost second(44100, 256);
        QCOMPARE(second.load(OfflineHost::pianoURI, state), QString());
        QList<float> restored;
        for (const LV2PortInfo &port : second.instrument()->ports()) {
            if (port.kind == LV2PortInfo::Kind::Control && port.isInput)
                restored.append(second.instrument()->controlValue(port.index));
        }
        QCOMPARE(restored, values);
        // Text that is no state must give an error, not be taken as a successful restore.
        QVERIFY(LV2State::restore(*second.instrument(), "not a state").has_value());
    }

    void theRenderCallbackAllocatesNothing()
    {
        OfflineHost fixture(48000, 256);
        QCOMPARE(fixture.load(OfflineHost::pianoURI), QString());
        // The clock reading below is used without a check, so a period has to be rendered first.
        fixture.render(1);
        auto source = std::make_shared<PCMBuffer>();
        source->sampleRate = 48000;
        source->channels.assign(2, std::vector<float>(48000, 0.1f));
        const std::uint64_t now = fixture.host.waitForRenderClock()->hostTime;
        fixture.host.sourcePlayer().play({{source, 0, source->frames(), now}});
        fixture.host.clickPlayer().play({{source, 0, 100, now + 1000}, {source, 0, 100, now + 500'000'000}});
        QList<MIDINotePreview> chord;
        // Forty notes start 10 ms apart and last 0.5 s each. The last starts at 0.39 s, before the
        // first ends at 0.5 s, so all forty overlap.
        for (int i = 0; i < 40; ++i)
            chord.append(MIDINotePreview::make(i * 0.01, 0.5 + i * 0.01, 40 + i, 90));
        QCOMPARE(fixture.host.startPreview(0, chord, {{"P", 0.2, 127}}, 0), std::nullopt);
        fixture.host.allNotesOff();

        allocations = 0;
        counting = true;
        delete new std::vector<float>(16); // the hook itself counts
        counting = false;
        // The vector object and its buffer of 16 floats make two allocations. Had the replacements
        // not taken effect, the count of zero below would mean nothing. The exchange also resets
        // the counter.
        QCOMPARE(allocations.exchange(0), 2);
        // 300 periods of 256 frames are 1.6 s at 48 kHz, past the end of the last note.
        for (int i = 0; i < 300; ++i) {
            counting = true;
            fixture.backend->renderPeriod();
            counting = false;
        }
        QCOMPARE(allocations.load(), 0);
    }
};

QTEST_MAIN(MdaPiano)
#include "tst_mdapiano.moc"
