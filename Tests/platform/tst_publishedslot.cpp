#include "platform/PublishedSlot.h"

#include <QTest>
#include <atomic>
#include <numeric>
#include <thread>
#include <vector>

// Whole values swapped while a render thread reads them: the reader only ever
// sees complete values (a freed one would trip AddressSanitizer), every
// publication has its own generation, and replaced values are freed once the
// reader has moved past them.
class PublishedSlotTest : public QObject {
    Q_OBJECT

    struct Payload {
        std::uint64_t tag;
        std::vector<std::uint64_t> items; // every item equals tag
    };

private slots:
    void swapsWhileTheRenderThreadReads()
    {
        PublishedSlot<Payload> slot;
        std::atomic<bool> stop{false};
        std::atomic<std::uint64_t> cycles{0};
        std::atomic<std::uint64_t> torn{0};
        std::atomic<std::uint64_t> backwards{0};
        std::thread render([&] {
            std::uint64_t last = 0;
            while (!stop.load(std::memory_order_relaxed)) {
                const auto &entry = slot.acquire();
                if (entry.generation < last)
                    backwards.fetch_add(1);
                last = entry.generation;
                if (entry.value) {
                    for (std::uint64_t item : entry.value->items) {
                        if (item != entry.value->tag)
                            torn.fetch_add(1);
                    }
                }
                cycles.fetch_add(1, std::memory_order_relaxed);
            }
        });

        const int publications = 20000;
        std::uint64_t previous = slot.lastGeneration();
        for (int i = 1; i <= publications; ++i) {
            const std::uint64_t generation
                = i % 7 == 0 ? slot.clear()
                             : slot.publish(std::make_unique<const Payload>(
                                 Payload{std::uint64_t(i), std::vector<std::uint64_t>(64 + i % 64, std::uint64_t(i))}));
            QCOMPARE(generation, previous + 1);
            previous = generation;
            if (i % 1000 == 0)
                std::this_thread::yield();
        }
        // Once the reader has served the newest generation, everything older is freed.
        const std::uint64_t target = cycles.load() + 2;
        QTRY_VERIFY(cycles.load() > target);
        slot.collect();
        stop = true;
        render.join();
        QCOMPARE(torn.load(), 0u);
        QCOMPARE(backwards.load(), 0u);
        QCOMPARE(slot.retiredCount(), std::size_t(0));
    }

    void aReaderThatReturnsEarlyStillReleasesOldValues()
    {
        PublishedSlot<Payload> slot;
        slot.publish(std::make_unique<const Payload>(Payload{1, {1}}));
        slot.acquire();
        slot.clear();
        slot.publish(std::make_unique<const Payload>(Payload{2, {2}}));
        QCOMPARE(slot.retiredCount(), std::size_t(2));
        (void)slot.acquire(); // a cycle that uses nothing
        slot.collect();
        QCOMPARE(slot.retiredCount(), std::size_t(0));
    }
};

QTEST_GUILESS_MAIN(PublishedSlotTest)
#include "tst_publishedslot.moc"
