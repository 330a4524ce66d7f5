/*
 * Builds small directory trees and checks which engine locateEngineRuntime() picks from them and
 * which environment it prepares. The rules apply in order: a non-empty SCORELOOM_PROJECT_ROOT,
 * then an installed engine below the resources directory, then a checkout at or above one of the
 * start directories. The answer is a variant holding either an EngineRuntime or an
 * EngineClientError. Paths in the test data are relative to a temporary root, and the tests join
 * them to it before searching.
 */
#include "services/EngineRuntime.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// applicationEnvironment() sets each of these, so their absence from a located runtime proves that
// they were removed there.
const QStringList modelOverrideVariables = {
    "SCORELOOM_BEAT_MODEL",  "SCORELOOM_PIANO_MODEL",  "SCORELOOM_PIANO_MODEL_132",
    "SCORELOOM_DRUM_MODEL",  "SCORELOOM_GUITAR_MODEL", "SCORELOOM_VOCAL_RHYTHM_MODEL",
};

// Files below `root`; a leading "x:" makes the file executable.
void makeFiles(const QString &root, const QStringList &files)
{
    for (QString file : files) {
        const bool executable = file.startsWith("x:");
        // The loop works on a copy of the name, so stripping the marker leaves the caller's list
        // alone.
        if (executable)
            file.remove(0, 2);
        const QString path = QDir(root).filePath(file);
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile handle(path);
        // Opening for writing is enough to create the file. It stays empty, since the search tests
        // look at presence and permissions, not at content.
        QVERIFY(handle.open(QIODevice::WriteOnly));
        handle.close();
        if (executable)
            QVERIFY(handle.setPermissions(handle.permissions() | QFile::ExeOwner));
    }
}

QProcessEnvironment applicationEnvironment()
{
    // Starts empty instead of from the system environment, so the results do not depend on the
    // machine running the test.
    QProcessEnvironment environment;
    environment.insert("PATH", "/usr/bin:/bin");
    environment.insert("HOME", "/home/someone");
    for (const QString &name : modelOverrideVariables)
        environment.insert(name, "/elsewhere/model.onnx");
    return environment;
}

const QString installedPython = "share/scoreloom/Engine/python/bin/python3.11";
const QString installedEntry = "share/scoreloom/Engine/transcriber/engine_service.py";

// Gives a start directory the stated number of levels below the checkout: deep(3) is
// checkout/d1/d2/d3.
QString deep(int levels)
{
    QStringList parts;
    for (int level = 1; level <= levels; ++level)
        parts.append(QString("d%1").arg(level));
    return "checkout/" + parts.join('/');
}

} // namespace

class EngineRuntimeTest : public QObject {
    Q_OBJECT

private slots:
    void findsTheFirstMatchingRule_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("withOverride");
        QTest::addColumn<QStringList>("candidates");
        QTest::addColumn<QString>("root");   // empty: no engine found
        QTest::addColumn<QString>("python");

        const QStringList checkout = {"x:checkout/.venv/bin/python", "checkout/transcriber/engine_service.py"};
        const QStringList installed = {"x:" + installedPython, installedEntry};

        // The override directory has no files in this row, yet it wins over two complete engines.
        // Its interpreter path is put together without checking that it exists.
        QTest::newRow("override, checked nowhere")
            << (installed + checkout) << true << QStringList{"checkout"} << "override" << "override/.venv/bin/python";
        QTest::newRow("installed engine before a checkout")
            << (installed + checkout) << false << QStringList{"checkout"} << "share/scoreloom/Engine"
            << installedPython;
        QTest::newRow("architecture engine preferred")
            << (installed + QStringList{"x:share/scoreloom/Engine-x86_64/python/bin/python3.11",
                                        "share/scoreloom/Engine-x86_64/transcriber/engine_service.py"})
            << false << QStringList{} << "share/scoreloom/Engine-x86_64"
            << "share/scoreloom/Engine-x86_64/python/bin/python3.11";
        // The mere presence of the architecture directory settles the choice. It holds no engine,
        // and the search fails rather than going back to the complete plain one.
        QTest::newRow("incomplete architecture engine hides the plain one")
            << (installed + QStringList{"share/scoreloom/Engine-x86_64/readme"}) << false << QStringList{} << ""
            << "";
        // An installed engine needs both an executable interpreter and the entry script; this row
        // and the next each take away one of them.
        QTest::newRow("installed interpreter not executable")
            << QStringList{installedPython, installedEntry} << false << QStringList{} << "" << "";
        QTest::newRow("installed entry script missing")
            << QStringList{"x:" + installedPython} << false << QStringList{} << "" << "";
        QTest::newRow("checkout at the candidate") << checkout << false << QStringList{"checkout"} << "checkout"
                                                   << "checkout/.venv/bin/python";
        // The search climbs from the start directory through nine parents. From checkout/d1/…/d9
        // the ninth parent is checkout itself; with ten levels it is checkout/d1, and the checkout
        // is missed.
        QTest::newRow("checkout nine levels up") << checkout << false << QStringList{deep(9)} << "checkout"
                                                 << "checkout/.venv/bin/python";
        QTest::newRow("checkout ten levels up is too far") << checkout << false << QStringList{deep(10)} << "" << "";
        // A start directory without a checkout and an empty one are both passed over; the third
        // finds its checkout one level up.
        QTest::newRow("later candidate when the first finds nothing")
            << checkout << false << QStringList{"elsewhere", "", "checkout/d1"} << "checkout"
            << "checkout/.venv/bin/python";
        QTest::newRow("checkout interpreter not executable")
            << QStringList{"checkout/.venv/bin/python", "checkout/transcriber/engine_service.py"} << false
            << QStringList{"checkout"} << "" << "";
        QTest::newRow("nothing at all") << QStringList{} << false << QStringList{"checkout"} << "" << "";
    }

    void ignoresAnEmptyOverride()
    {
        QTemporaryDir tree;
        makeFiles(tree.path(), {"x:checkout/.venv/bin/python", "checkout/transcriber/engine_service.py"});
        const QDir base(tree.path());
        EngineRuntimeSearch search{applicationEnvironment(), base.filePath("share/scoreloom"),
                                   {base.filePath("checkout")}, "/tmp"};
        // An empty value must count as not set, so that the search goes on to the checkout instead
        // of taking an empty root.
        search.environment.insert("SCORELOOM_PROJECT_ROOT", "");
        const auto located = locateEngineRuntime(search);
        QVERIFY(std::holds_alternative<EngineRuntime>(located));
        QCOMPARE(std::get<EngineRuntime>(located).root, base.filePath("checkout"));
    }

    void findsTheFirstMatchingRule()
    {
        QFETCH(QStringList, files);
        QFETCH(bool, withOverride);
        QFETCH(QStringList, candidates);
        QFETCH(QString, root);
        QFETCH(QString, python);

        QTemporaryDir tree;
        const QDir base(tree.path());
        // Made for every row, so the start directories exist even when the row lists no files. In
        // the last row checkout is therefore a real directory that lacks an engine.
        QDir().mkpath(base.filePath(deep(10)));
        QDir().mkpath(base.filePath("elsewhere"));
        makeFiles(tree.path(), files);
        EngineRuntimeSearch search{applicationEnvironment(), base.filePath("share/scoreloom"), {}, "/tmp"};
        if (withOverride)
            search.environment.insert("SCORELOOM_PROJECT_ROOT", base.filePath("override"));
        for (const QString &candidate : candidates)
            search.checkoutStartDirectories.append(candidate.isEmpty() ? QString() : base.filePath(candidate));

        const auto located = locateEngineRuntime(search);
        // An empty root in the row marks a search that must fail.
        if (root.isEmpty()) {
            QVERIFY(std::holds_alternative<EngineClientError>(located));
            QCOMPARE(std::get<EngineClientError>(located), EngineClientError::projectNotFound());
            return;
        }
        QVERIFY(std::holds_alternative<EngineRuntime>(located));
        const EngineRuntime &runtime = std::get<EngineRuntime>(located);
        QCOMPARE(runtime.root, base.filePath(root));
        QCOMPARE(runtime.python, base.filePath(python));
    }

    void checkoutEnvironmentIsOffline()
    {
        EngineRuntimeSearch search{applicationEnvironment(), {}, {}, "/tmp"};
        // No such directory is needed: the override is accepted unchecked, so std::get finds a
        // runtime here and does not throw.
        search.environment.insert("SCORELOOM_PROJECT_ROOT", "/work/checkout");
        const EngineRuntime runtime = std::get<EngineRuntime>(locateEngineRuntime(search));

        QProcessEnvironment expected = offlineEngineEnvironment(search.environment);
        expected.insert("PYTHONDONTWRITEBYTECODE", "1");
        QCOMPARE(runtime.environment, expected);
        // The expected environment comes from offlineEngineEnvironment() itself, so comparing with
        // it cannot show that the model variables are gone. They are checked one by one.
        for (const QString &name : modelOverrideVariables)
            QVERIFY(!runtime.environment.contains(name));
        QCOMPARE(runtime.environment.value("HOME"), QString("/home/someone"));
        QCOMPARE(runtime.environment.value("SCORELOOM_PROJECT_ROOT"), QString("/work/checkout"));
    }

    void installedEnvironmentPointsPythonAtTheEngine()
    {
        QTemporaryDir tree;
        makeFiles(tree.path(), {"x:" + installedPython, installedEntry});
        const QString resources = QDir(tree.path()).filePath("share/scoreloom");
        const QString engine = resources + "/Engine";
        // The last value is the temporary directory, which returns below as the parent of the
        // Numba cache.
        const EngineRuntime runtime = std::get<EngineRuntime>(
            locateEngineRuntime({applicationEnvironment(), resources, {}, "/var/tmp"}));

        QProcessEnvironment expected = offlineEngineEnvironment(applicationEnvironment());
        expected.insert("PYTHONHOME", engine + "/python");
        expected.insert("PYTHONDONTWRITEBYTECODE", "1");
        expected.insert("NUMBA_CACHE_DIR", "/var/tmp/Scoreloom-numba");
        // The engine's own directory comes before its site-packages, so its modules are found
        // first.
        expected.insert("PYTHONPATH", engine + ":" + engine + "/site-packages");
        QCOMPARE(runtime.environment.toStringList(), expected.toStringList());
    }

    void applicationSearchUsesTheInstalledLayoutNotTheWorkingDirectory()
    {
        const EngineRuntimeSearch search = EngineRuntimeSearch::forThisApplication();
        const QString executableDirectory = QCoreApplication::applicationDirPath();
        // One level above the executable: for /opt/app/bin this gives /opt/app, with resources in
        // /opt/app/share/scoreloom. cleanPath() resolves the ".." in the text alone, without
        // asking the file system.
        const QString bundle = QDir::cleanPath(executableDirectory + "/..");
        QCOMPARE(search.resourcesDirectory, bundle + "/share/scoreloom");
        // Comparing the whole list also shows that the working directory is not added. The source
        // root, fixed at build time, comes last.
        QCOMPARE(search.checkoutStartDirectories,
                 (QStringList{bundle, executableDirectory, QStringLiteral(SCORELOOM_SOURCE_ROOT)}));
    }
};

QTEST_GUILESS_MAIN(EngineRuntimeTest)
#include "tst_engineruntime.moc"
