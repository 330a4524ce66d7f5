#pragma once

#include "model/ScoreloomError.h"
#include "services/CloudJobRecords.h"
#include "services/CloudRequests.h"
#include "services/CloudUpload.h"
#include "services/DesktopTestAccount.h"
#include "services/EngineEvent.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <variant>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// One transcription on the cloud service: the file checked, the access
// loaded, the upload, then status polls until the job is done, failed or out
// of time. It reports "progress" events, at most one "result" event and then
// its one completion, all on its own thread. Destroying it ends the job
// without any further call.
class CloudTranscriptionJob : public QObject {
    Q_OBJECT

public:
    using AccessResult = std::variant<CloudTranscriptionAccess, ScoreloomError>;
    // Delivers the access of the signed-in account, now or later.
    using AccessLoader = std::function<void(std::function<void(const AccessResult &)>)>;
    using EventHandler = std::function<void(const EngineEvent &)>;
    using CompletionHandler = std::function<void(const std::optional<ScoreloomError> &)>;

    struct Request {
        QString sourcePath;
        QString model;
        bool detectBeats = false;
    };

    CloudTranscriptionJob(QNetworkAccessManager *network, CloudClientConfiguration configuration, Request request,
                          AccessLoader loadAccess, EventHandler onEvent, CompletionHandler onCompletion,
                          QObject *parent);

    // Begins on the next turn of the event loop.
    void start();
    // The job ends without an error and without a result, on a later turn;
    // a transfer in flight is abandoned.
    void cancel();

private:
    using Answer = std::function<void(const std::variant<QByteArray, ScoreloomError> &body)>;

    void checkFile();
    void loadAccess(std::function<void(const CloudTranscriptionAccess &)> then);
    void upload(const CloudTranscriptionAccess &access);
    void accept(const QByteArray &body);
    void poll(bool afterReload);
    void act(const CloudJobStatus &status);
    void send(QNetworkReply *reply, Answer answer);
    void progress(double value, const QString &message);
    void finish(const std::optional<ScoreloomError> &error);

    QNetworkAccessManager *network_;
    CloudClientConfiguration configuration_;
    Request request_;
    AccessLoader loadAccess_;
    EventHandler onEvent_;
    CompletionHandler onCompletion_;
    std::optional<CloudUpload> upload_;
    std::optional<CloudTranscriptionAccess> access_;
    QString statusPath_;
    QDeadlineTimer deadline_;
    QPointer<QNetworkReply> reply_;
    QTimer *wait_ = nullptr;
    bool finished_ = false;
};
