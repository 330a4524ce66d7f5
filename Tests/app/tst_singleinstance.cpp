/*
 * Checks how one launch hands its file paths to another through SingleInstanceChannel. The table
 * test covers parsing alone: a newline-separated message goes in, the accepted absolute paths come
 * out in order. The other tests put channels on names inside a temporary folder, so runs cannot
 * meet each other or a real instance; the listening side must be up before the sending side
 * forwards.
 */
#include "app/SingleInstanceChannel.h"

#include <QTemporaryDir>
#include <QTest>

class SingleInstanceTest : public QObject {
    Q_OBJECT

private slots:
    void acceptedPaths_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("absolute paths in order") << QByteArray("/a/take.wav\n/b/Song.scrlom\n")
                                                 << QStringList{"/a/take.wav", "/b/Song.scrlom"};
        QTest::newRow("relative and URL refused") << QByteArray("take.wav\nfile:///a.wav\n../x\n/ok.mid")
                                                  << QStringList{"/ok.mid"};
        // The explicit length of 17 bytes is needed because the array would otherwise end at the
        // embedded NUL; é counts as two bytes.
        QTest::newRow("NUL and broken UTF-8 refused") << QByteArray("/a\0b\n/\xff\xfe\n/é.wav\n", 17)
                                                      << QStringList{"/é.wav"};
        QTest::newRow("dot segments folded") << QByteArray("/a/../b/./c.wav") << QStringList{"/b/c.wav"};
        QTest::newRow("too long") << QByteArray(SingleInstanceChannel::maximumMessageBytes + 1, '/') << QStringList{};
    }

    void acceptedPaths()
    {
        QFETCH(QByteArray, message);
        QFETCH(QStringList, paths);
        QCOMPARE(SingleInstanceChannel::acceptedPaths(message), paths);
    }

    void aLaterLaunchHandsItsFilesOver()
    {
        QTemporaryDir runtime;
        const QString name = runtime.filePath("instance");
        SingleInstanceChannel first(name);
        QList<QStringList> received;
        QVERIFY(first.listen([&](const QStringList &paths) { received.append(paths); }));

        SingleInstanceChannel second(name);
        QVERIFY(second.forwardToRunningInstance({"/music/take.wav", "notes.txt"}));
        // Both ends live in this process, so the callback needs a running event loop, which
        // QTRY_COMPARE provides. The relative "notes.txt" is dropped on the way.
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received[0], QStringList{"/music/take.wav"});

        SingleInstanceChannel nobody(runtime.filePath("other"));
        QVERIFY(!nobody.forwardToRunningInstance({"/music/take.wav"}, 200));
    }

    // A socket file left by a crashed instance does not keep the next from listening.
    void aStaleSocketIsReplaced()
    {
        QTemporaryDir runtime;
        const QString name = runtime.filePath("instance");
        QFile stale(name);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        SingleInstanceChannel channel(name);
        QVERIFY(channel.listen([](const QStringList &) {}));
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "tst_singleinstance.moc"
