/*
 * Builds a throwaway checkout for the launcher tests and describes it to the code under test. The
 * constructor lays out the folders and the interpreter, tests then add scripts and items, and
 * setup() returns settings that point at both. Everything lies in one QTemporaryDir, so the files
 * go when the object does.
 */
#pragma once

#include "training/LocalTrainingSetup.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

// A developer checkout in a temporary folder whose interpreter is the
// system's Python and whose scripts are the fakes a test writes, beside an
// empty training library.
class FakeTrainingCheckout {
public:
    FakeTrainingCheckout()
    {
        QDir(folder.path()).mkpath(QStringLiteral("checkout/.venv/bin"));
        QDir(folder.path()).mkpath(QStringLiteral("checkout/scripts"));
        // A link keeps the interpreter's path inside the checkout, where the script search looks
        // for it.
        QVERIFY(QFile::link(QStringLiteral("/usr/bin/python3"), root() + QStringLiteral("/.venv/bin/python")));
    }

    QString root() const { return folder.filePath(QStringLiteral("checkout")); }
    QString library() const { return folder.filePath(QStringLiteral("Training Library")); }

    void writeScript(const QString &name, const QByteArray &body) const
    {
        QFile file(root() + QStringLiteral("/scripts/") + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(body);
    }

    LocalTrainingSetup setup(quint16 port = 8765) const
    {
        LocalTrainingSetup setup;
        setup.scriptStartDirectories = {root()};
        setup.libraryRoot = library();
        setup.monitorPort = port;
        // Shorter than the ten seconds the monitor tests wait, so a monitor that never answers is
        // still reported in time.
        setup.monitorAnswerTimeoutMilliseconds = 3000;
        return setup;
    }

    // A ready, rights-cleared piano item of the train split; the path of its "metadata.json".
    QString addItem(const QString &name) const
    {
        const QString itemFolder = library() + QStringLiteral("/piano/scoreloom-piano-v1.3.3/") + name;
        QDir().mkpath(itemFolder);
        // "notes" is there to show that a field survives when the record is rewritten.
        const QJsonObject metadata{{"format", "Scoreloom Training Item"}, {"id", name},      {"title", name},
                                   {"split", "train"},                   {"status", "ready"}, {"rights_cleared", true},
                                   {"model", "scoreloom-piano-v1.3.3"},  {"notes", "kept"}};
        QFile file(itemFolder + QStringLiteral("/metadata.json"));
        if (file.open(QIODevice::WriteOnly))
            file.write(QJsonDocument(metadata).toJson());
        return file.fileName();
    }

    // A missing or malformed file gives an empty object, whose status reads as an empty string.
    static QJsonObject record(const QString &path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    QTemporaryDir folder;
};
