/*
 * Tests the search that climbs from a start folder to a checkout with an executable
 * .venv/bin/python and the wanted file in scripts. One test varies the depth and the permission,
 * the other shows that the current directory is not searched merely for being current.
 */
#include "training/LocalPythonScript.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class LocalPythonScriptTest : public QObject {
    Q_OBJECT

private slots:
    void search_data()
    {
        QTest::addColumn<int>("levelsAbove");
        QTest::addColumn<bool>("executable");
        QTest::addColumn<bool>("found");
        QTest::newRow("in the start folder") << 0 << true << true;
        // The start folder is the first of ten places searched, so nine levels up is the tenth and
        // ten levels up is one too far.
        QTest::newRow("nine levels up") << 9 << true << true;
        QTest::newRow("ten levels up") << 10 << true << false;
        QTest::newRow("interpreter not executable") << 0 << false << false;
    }

    void search()
    {
        QFETCH(int, levelsAbove);
        QFETCH(bool, executable);
        QFETCH(bool, found);
        QTemporaryDir folder;
        const QString root = folder.filePath(QStringLiteral("checkout"));
        QDir().mkpath(root + QStringLiteral("/.venv/bin"));
        QDir().mkpath(root + QStringLiteral("/scripts"));
        QFile python(root + QStringLiteral("/.venv/bin/python"));
        QVERIFY(python.open(QIODevice::WriteOnly));
        // The file stays empty, as the search looks at its permission and nothing runs it.
        python.setPermissions(executable ? QFileDevice::ReadOwner | QFileDevice::ExeOwner : QFileDevice::ReadOwner);
        QFile(root + QStringLiteral("/scripts/worker.py")).open(QIODevice::WriteOnly);
        QString start = root;
        // With levelsAbove 2 the start becomes checkout/d0/d1.
        for (int level = 0; level < levelsAbove; ++level)
            start += QStringLiteral("/d%1").arg(level);
        QDir().mkpath(start);

        const auto location = localPythonScript(QStringLiteral("worker.py"), {start});
        QCOMPARE(location.has_value(), found);
        if (found)
            QCOMPARE(*location, (LocalPythonScript{root + QStringLiteral("/.venv/bin/python"),
                                                   root + QStringLiteral("/scripts/worker.py"), root}));
        QVERIFY(!localPythonScript(QStringLiteral("other.py"), {start}));
    }

    void workingDirectoryIsNoStartFolder()
    {
        QTemporaryDir folder;
        QDir().mkpath(folder.filePath(QStringLiteral(".venv/bin")));
        QDir().mkpath(folder.filePath(QStringLiteral("scripts")));
        // Makes this a complete checkout, which would be found if the current directory were a
        // start folder.
        QVERIFY(QFile::link(QStringLiteral("/usr/bin/python3"), folder.filePath(QStringLiteral(".venv/bin/python"))));
        QFile(folder.filePath(QStringLiteral("scripts/local_training_worker.py"))).open(QIODevice::WriteOnly);
        const QString previous = QDir::currentPath();
        QDir::setCurrent(folder.path());
        const auto location = localPythonScript(QStringLiteral("local_training_worker.py"), localScriptStartDirectories());
        // Restored before the check, because a failing QVERIFY returns at once and would leave
        // later tests in a removed folder.
        QDir::setCurrent(previous);
        // A checkout found elsewhere is allowed, since the start directories depend on where the
        // test runs.
        QVERIFY(!location || location->root != folder.path());
    }
};

QTEST_GUILESS_MAIN(LocalPythonScriptTest)
#include "tst_localpythonscript.moc"
