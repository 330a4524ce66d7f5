/*
 * Checks which drags a waveform area takes and which file it passes on. The data slot writes
 * sample files into a temporary folder and pairs each drag with the address that should arrive,
 * where an empty one means refusal. The test then sends a drag entry and a drop straight to the
 * widget and compares both outcomes with that address. The folder lasts for the whole run, so rows
 * built before the first test can point to files in it.
 */
#include "app/DropWaveformView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// A few bytes of each kind, enough for a type to be told by content.
const QByteArray waveHeader = QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16);

} // namespace

class DropTargetTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;

    // The default content is 64 letters without any signature, so such a file can be recognised
    // just by its name. Gives an empty address if the file cannot be written. The file closes on
    // return, so its bytes are there when the address is used.
    QUrl file(const QString &name, const QByteArray &content = QByteArray(64, 'x'))
    {
        QFile out(folder.filePath(name));
        if (!out.open(QIODevice::WriteOnly))
            return {};
        out.write(content);
        return QUrl::fromLocalFile(out.fileName());
    }

    // Empty arguments set nothing, so a drag without addresses offers no address format at all.
    // The drag events take a plain pointer, so the caller must keep the result alive while it
    // sends them.
    std::unique_ptr<QMimeData> drag(const QList<QUrl> &urls, const QString &text = {})
    {
        auto data = std::make_unique<QMimeData>();
        if (!urls.isEmpty())
            data->setUrls(urls);
        if (!text.isEmpty())
            data->setText(text);
        return data;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("Takes")));
        // A project is a folder too. Having one beside the plain folder Takes shows that the area
        // tells them apart.
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("Song.scrlom")));
    }

    void acceptsFilesToOpenOnly_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QUrl>("imported");

        // waveHeader is given its length of 16 because it holds zero bytes, at which a plain C
        // string would end.
        const QUrl wave = file(QStringLiteral("take.wav"), waveHeader);
        const QUrl video = file(QStringLiteral("phone.mp4"));
        const QUrl notes = file(QStringLiteral("notes.txt"), "first take\n");
        const QUrl nothing;
        QTest::newRow("wave") << QList<QUrl>{wave} << QString() << wave;
        QTest::newRow("phone video") << QList<QUrl>{video} << QString() << video;
        // The upper-case extension must count like a lower-case one.
        QTest::newRow("flac") << QList<QUrl>{file(QStringLiteral("Song.FLAC"))} << QString()
                              << QUrl::fromLocalFile(folder.filePath(QStringLiteral("Song.FLAC")));
        QTest::newRow("matroska video") << QList<QUrl>{file(QStringLiteral("clip.mkv"))} << QString()
                                        << QUrl::fromLocalFile(folder.filePath(QStringLiteral("clip.mkv")));
        // The name has no extension, so the type has to come from the header bytes.
        QTest::newRow("wave told by content") << QList<QUrl>{file(QStringLiteral("recording"), waveHeader)}
                                              << QString()
                                              << QUrl::fromLocalFile(folder.filePath(QStringLiteral("recording")));
        // The first file decides: the others are ignored, whatever they are. With the text file
        // first, as in a later row, the wave after it does not save the drag.
        QTest::newRow("three files: the first") << QList<QUrl>{wave, notes, video} << QString() << wave;
        QTest::newRow("text file") << QList<QUrl>{notes} << QString() << nothing;
        // Projects and MIDI files go to the controller, which routes them.
        QTest::newRow("MIDI file") << QList<QUrl>{file(QStringLiteral("score.mid"), "MThd\0\0\0\x06")} << QString()
                                   << QUrl::fromLocalFile(folder.filePath(QStringLiteral("score.mid")));
        QTest::newRow("project package") << QList<QUrl>{QUrl::fromLocalFile(folder.filePath(QStringLiteral("Song.scrlom")))}
                                         << QString()
                                         << QUrl::fromLocalFile(folder.filePath(QStringLiteral("Song.scrlom")));
        QTest::newRow("folder") << QList<QUrl>{QUrl::fromLocalFile(folder.filePath(QStringLiteral("Takes")))}
                                << QString() << nothing;
        QTest::newRow("first file is no recording") << QList<QUrl>{notes, wave} << QString() << nothing;
        QTest::newRow("web address") << QList<QUrl>{QUrl(QStringLiteral("https://example.com/take.wav"))}
                                     << QString() << nothing;
        // One address that is not a local file refuses the whole drag, even with a good recording
        // in front.
        QTest::newRow("a file and a web address")
            << QList<QUrl>{wave, QUrl(QStringLiteral("https://example.com/take.wav"))} << QString() << nothing;
        // A file name given as plain text is not taken for an address.
        QTest::newRow("text without address") << QList<QUrl>{} << QStringLiteral("take.wav") << nothing;
    }

    void acceptsFilesToOpenOnly()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(QString, text);
        QFETCH(QUrl, imported);
        const std::unique_ptr<QMimeData> data = drag(urls, text);

        DropWaveformView area;
        area.resize(300, 200);
        QList<QUrl> received;
        area.onFile = [&received](const QUrl &url) { received.append(url); };

        // The drag offers both copy and move. The area must settle on copy, since after a move the
        // program the file came from may remove the original.
        QDragEnterEvent enter(QPoint(150, 100), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(&area, &enter);
        QCOMPARE(enter.isAccepted(), !imported.isEmpty());
        if (enter.isAccepted())
            QCOMPARE(enter.dropAction(), Qt::CopyAction);

        // Sent even when the entry was refused, which Qt itself would not do, so the drop has to
        // check the data on its own.
        QDropEvent drop(QPointF(150, 100), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(&area, &drop);
        QCOMPARE(drop.isAccepted(), !imported.isEmpty());
        // Also shows that the receiver is called once for an accepted drop, and not for the drag's
        // entry.
        QCOMPARE(received, imported.isEmpty() ? QList<QUrl>{} : QList<QUrl>{imported});
    }

    void dropIsAcceptedWithoutAReceiver()
    {
        // Declared before the area and the events, so it outlives everything that points to it.
        const std::unique_ptr<QMimeData> data = drag({file(QStringLiteral("late.wav"), waveHeader)});
        // onFile stays unset, so the area must get through the drop without calling it and still
        // report it as accepted.
        DropWaveformView area;
        // Qt delivers a drop to the widget that accepted the drag's entry.
        QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&area, &enter);
        QDropEvent drop(QPointF(1, 1), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&area, &drop);
        QVERIFY(drop.isAccepted());
    }
};

QTEST_MAIN(DropTargetTest)
#include "tst_droptarget.moc"
