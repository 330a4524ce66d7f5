#pragma once

#include "app/AnimatedStatusTextField.h"
#include "app/DropWaveformView.h"
#include "app/SCORELOOMAppDelegate.h"
#include "services/EngineClient.h"
#include "FakeCheckout.h"

#include <QFile>
#include <QJsonObject>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A launched controller whose engine is the fake engine with the given
// behaviours, and a source file "take.wav" to work on. The analysis start-up
// checks are far off unless a test brings them closer.
class FakeEngineWorkspace {
public:
    explicit FakeEngineWorkspace(const QString &behaviour)
    {
        controller.applicationDidFinishLaunching();
        delete controller.engine.data();
        controller.engine = new EngineClient(checkout.search(behaviour), &controller);
        controller.analysisStartupNoticeDelay = 60;
        controller.analysisStartupGiveUpDelay = 60;
        source = QUrl::fromLocalFile(folder.filePath("take.wav"));
        QVERIFY(writeFile(source.toLocalFile(), "RIFF source"));
    }

    // No process runs and no job's callbacks are wanted.
    bool isIdle() const
    {
        return !controller.engine->isBusy() && !controller.activeAnalysisID && !controller.activeNormalizationID
               && !controller.activePreviewID && !controller.activeAudioRenderID;
    }

    bool showsJob() const { return controller.progress->isVisible() && controller.cancel->isVisible(); }
    bool showsNoJob() const
    {
        return !controller.progress->isVisible() && !controller.cancel->isVisible()
               && !controller.waveform->isAnalyzing();
    }

    QJsonObject request(int launch) const { return checkout.launches().value(launch).value("request").toObject(); }
    QString status() const { return controller.status->stringValue(); }

    FakeCheckout checkout;
    QTemporaryDir folder;
    SCORELOOMAppDelegate controller;
    QUrl source;
};

#define WAIT_UNTIL_IDLE(workspace) QTRY_VERIFY_WITH_TIMEOUT((workspace).isIdle(), 10000)
