/*
 * Builds a throwaway checkout out of links to python3 and the fake engine script, and hands out a
 * search whose environment points at it. The behaviour and the log path travel in that
 * environment, and launches() parses the file at that log path.
 */
#pragma once

#include "services/EngineRuntime.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

inline const QStringList modelOverrideVariables = {
    "SCORELOOM_BEAT_MODEL",  "SCORELOOM_PIANO_MODEL",  "SCORELOOM_PIANO_MODEL_132",
    "SCORELOOM_DRUM_MODEL",  "SCORELOOM_GUITAR_MODEL", "SCORELOOM_VOCAL_RHYTHM_MODEL",
};

// A developer-checkout layout whose interpreter is the test machine's python3
// and whose engine is the fake engine.
class FakeCheckout {
public:
    FakeCheckout()
    {
        QDir root(directory_.path());
        root.mkpath(".venv/bin");
        root.mkpath("transcriber");
        const QString python = QStandardPaths::findExecutable("python3");
        QVERIFY2(!python.isEmpty(), "python3 is needed to run the fake engine");
        QVERIFY(QFile::link(python, root.filePath(".venv/bin/python")));
        QVERIFY(QFile::link(QStringLiteral(SCORELOOM_TEST_DATA "/fake_engine.py"),
                            root.filePath("transcriber/engine_service.py")));
    }

    QString path() const { return directory_.path(); }
    QString logPath() const { return directory_.filePath("launches.jsonl"); }

    // What the application would search with, its environment selecting the
    // fake engine's behaviour and carrying every model override.
    EngineRuntimeSearch search(const QString &behaviour) const
    {
        // Starting from the system environment keeps variables such as PATH; the inserts below
        // replace any of the same name.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("SCORELOOM_PROJECT_ROOT", path());
        environment.insert("SCORELOOM_FAKE_ENGINE", behaviour);
        environment.insert("SCORELOOM_FAKE_ENGINE_LOG", logPath());
        for (const QString &name : modelOverrideVariables)
            environment.insert(name, "/somewhere/else.onnx");
        return {environment, {}, {}, QDir::tempPath()};
    }

    // Gives an empty list while the log does not exist yet.
    QList<QJsonObject> launches() const
    {
        QFile log(logPath());
        QList<QJsonObject> lines;
        if (!log.open(QIODevice::ReadOnly))
            return lines;
        // A closing newline leaves an empty last piece: "{}\n{}\n" splits into three and yields
        // two objects. A line that is not a JSON object still adds an empty one, so indexes keep
        // matching lines.
        for (const QByteArray &line : log.readAll().split('\n')) {
            if (!line.isEmpty())
                lines.append(QJsonDocument::fromJson(line).object());
        }
        return lines;
    }

private:
    // Deleted with this object, so the paths handed out are good only during its lifetime.
    QTemporaryDir directory_;
};
