#pragma once

#include "FakeSite.h"
#include "services/CloudRequests.h"
#include "services/DesktopTestAccount.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

// The cloud transcription service played by the loopback site: the upload's
// answer, and for each job id the answers of its polls in turn.
class FakeCloud {
public:
    static QJsonObject answer(int status, const QJsonValue &json, const QJsonArray &headers = {})
    {
        return {{"status", status}, {"json", json}, {"headers", headers}};
    }
    static QJsonObject state(const QString &state, double progress = 0)
    {
        return answer(200, QJsonObject{{"state", state}, {"progress", progress}});
    }
    static QJsonObject done(const QJsonObject &result)
    {
        return answer(200, QJsonObject{{"state", "done"}, {"progress", 100}, {"result", result}});
    }

    void answerUpload(const QJsonObject &answer) const
    {
        site.write("cloud", "upload.json", QJsonDocument(answer).toJson());
    }
    void acceptUpload(const QString &id, const QJsonArray &headers = {}) const
    {
        answerUpload(answer(200, QJsonObject{{"id", id}}, headers));
    }
    // The answers to the polls of `id`; the last one repeats.
    void answerPolls(const QString &id, const QList<QJsonObject> &answers) const
    {
        QJsonArray list;
        for (const QJsonObject &answer : answers)
            list.append(answer);
        site.write("cloud/jobs", id + ".json", QJsonDocument(list).toJson());
    }

    // Every request so far: {"method", "path", "headers": [[name, value], ...], "body"}.
    QList<QJsonObject> requests() const { return site.jsonLines("cloud/requests.jsonl"); }

    static QString header(const QJsonObject &request, const QString &name)
    {
        for (const QJsonValue &pair : request.value("headers").toArray())
            if (pair.toArray().at(0).toString().compare(name, Qt::CaseInsensitive) == 0)
                return pair.toArray().at(1).toString();
        return {};
    }
    static bool hasHeader(const QJsonObject &request, const QString &name)
    {
        for (const QJsonValue &pair : request.value("headers").toArray())
            if (pair.toArray().at(0).toString().compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

    QUrl editorURL() const { return QUrl(QStringLiteral("https://localhost:%1/").arg(site.port())); }

    // The client's configuration for this service, polling every `interval` ms.
    CloudClientConfiguration configuration(int interval = 20, qint64 deadline = 20000) const
    {
        CloudClientConfiguration configuration;
        configuration.expectedHost = QStringLiteral("localhost");
        configuration.acceptedPort = site.port();
        configuration.extraTrustedCertificates = QSslCertificate::fromPath(site.certificatePath(), QSsl::Pem);
        configuration.pollIntervalMilliseconds = interval;
        configuration.deadlineMilliseconds = deadline;
        return configuration;
    }

    FakeSite site;
};

// 32 lower-case hexadecimal characters, as the service names a job.
inline const QString cloudJobID = QStringLiteral("0123456789abcdef0123456789abcdef");
