// The cloud branch of transcription runs: the audio rendered when the service
// cannot take it as it is, the upload and polling through the engine client,
// and the account refresh after a finished job.

#include "app/SCORELOOMAppDelegate.h"

#include "app/DropWaveformView.h"
#include "model/UUIDText.h"
#include "services/CloudUpload.h"
#include "services/DesktopAccountClient.h"
#include "services/DesktopAccountSession.h"
#include "services/EngineClient.h"
#include "services/EngineClientError.h"
#include "services/EngineRequest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace {

constexpr double rangeTolerance = 0.0005;

// A rendered upload. Every callback of the job that may still need it holds
// it, so whichever way the job ends, the file goes when the last one does.
class TemporaryUpload {
public:
    explicit TemporaryUpload(QString path) : path_(std::move(path)) {}
    ~TemporaryUpload() { remove(); }
    TemporaryUpload(const TemporaryUpload &) = delete;
    TemporaryUpload &operator=(const TemporaryUpload &) = delete;

    const QString &path() const { return path_; }
    // A file that cannot be deleted is left behind; nothing depends on it.
    void remove()
    {
        if (!path_.isEmpty())
            QFile::remove(path_);
        path_.clear();
    }

private:
    QString path_;
};

using OnEvent = std::function<void(const EngineEvent &)>;
using OnCompletion = std::function<void(const std::optional<ScoreloomError> &)>;

// Only a render that ran to its result, for the file it was asked to write,
// is uploaded: an engine that stopped early may have left part of a file.
bool renderedCompletely(const std::optional<QString> &delivered, const QString &output)
{
    return delivered && QDir::cleanPath(*delivered) == QDir::cleanPath(output) && QFileInfo::exists(output);
}

} // namespace

bool SCORELOOMAppDelegate::cloudUploadNeedsRender(const QUrl &source, TrimRange range) const
{
    const double duration = waveform->snapshot() ? waveform->snapshot()->duration : 0;
    return range.start > rangeTolerance || range.end < duration - rangeTolerance
           || !cloudAudioExtensions.contains(cloudUploadExtension(source.toLocalFile()));
}

void SCORELOOMAppDelegate::beginCloudPreview(const QUrl &source, const QString &model, bool detectBeats,
                                             TrimRange range, const QUuid &job, OnEvent onEvent,
                                             OnCompletion onCompletion)
{
    const QPointer<SCORELOOMAppDelegate> weak(this);
    const auto startUpload = [weak, job, model, detectBeats, onEvent, onCompletion](
                                 const QString &upload, const std::shared_ptr<TemporaryUpload> &temporary) {
        if (!weak || weak->activePreviewID != job)
            return; // the temporary file goes with the last holder
        const auto loadAccess = [weak](std::function<void(const CloudTranscriptionJob::AccessResult &)> deliver) {
            if (!weak)
                return;
            DesktopAccountSession &account = weak->desktopAccount();
            account.client().transcriptionAccess(
                account.keychain(), [deliver](const DesktopAccountClient::AccessResult &result) {
                    if (const auto *access = std::get_if<CloudTranscriptionAccess>(&result))
                        deliver(*access);
                    else if (const auto *refusal = std::get_if<EngineClientError>(&result))
                        deliver(refusal->toError());
                    else
                        deliver(std::get<ScoreloomError>(result));
                });
        };
        weak->engine->cloudPreview(
            upload, model, detectBeats, loadAccess, onEvent,
            [weak, job, temporary, onCompletion](const std::optional<ScoreloomError> &error) {
                if (temporary)
                    temporary->remove();
                const bool current = weak && weak->activePreviewID == job;
                onCompletion(error);
                if (current && !error) {
                    QTimer::singleShot(0, weak, [weak] {
                        if (weak)
                            weak->refreshDesktopAccount(); // it runs only with a saved session and no task running
                    });
                }
            });
    };

    if (!cloudUploadNeedsRender(source, range)) {
        startUpload(source.toLocalFile(), nullptr);
        return;
    }

    auto temporary = std::make_shared<TemporaryUpload>(
        QDir::temp().filePath(QStringLiteral("Scoreloom-Cloud-") + newUUIDString() + QStringLiteral(".wav")));
    auto delivered = std::make_shared<std::optional<QString>>();
    engine->run(
        EngineRequest::renderAudio(source.toLocalFile(), temporary->path(), range.start, range.end),
        [onEvent, delivered](const EngineEvent &event) {
            if (event.kind == EngineEvent::Kind::progress)
                onEvent(EngineEvent::progress(2, QStringLiteral("Preparing audio for Scoreloom Cloud…")));
            else if (event.kind == EngineEvent::Kind::result)
                *delivered = event.resultText(QLatin1String("output_path"));
        },
        [temporary, delivered, startUpload, onCompletion](const std::optional<ScoreloomError> &error) {
            if (error) {
                temporary->remove();
                return onCompletion(error);
            }
            if (!renderedCompletely(*delivered, temporary->path())) {
                temporary->remove();
                return onCompletion(EngineClientError::invalidEvent().toError());
            }
            startUpload(temporary->path(), temporary);
        },
        0);
}
