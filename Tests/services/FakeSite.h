#pragma once

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

// The loopback HTTPS stand-in for the product web site (data/fake_site.py),
// with a certificate for 127.0.0.1 and localhost made for this run. Documents are written
// into folders of its root; siteRoot(route, folder) addresses one of them
// through one of the server's routes ("files", "redirect", "status/204", ...).
class FakeSite {
public:
    FakeSite()
    {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                       "-keyout", directory_.filePath("key.pem"), "-out", certificatePath(), "-days", "2", "-subj",
                       "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"});
        QVERIFY2(openssl.waitForFinished(30000) && openssl.exitCode() == 0, openssl.readAllStandardError().constData());
        QDir(directory_.path()).mkpath("root");

        const QString python = QStandardPaths::findExecutable("python3");
        QVERIFY2(!python.isEmpty(), "python3 is needed to run the fake site");
        server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server_.start(python, {QStringLiteral(SCORELOOM_TEST_DATA "/fake_site.py"), certificatePath(),
                               directory_.filePath("key.pem"), rootPath()});
        QVERIFY(server_.waitForStarted(10000));
        QVERIFY(server_.waitForReadyRead(10000));
        port_ = server_.readLine().trimmed().toInt();
        QVERIFY(port_ > 0);
    }

    ~FakeSite()
    {
        server_.kill();
        server_.waitForFinished(5000);
    }

    QString certificatePath() const { return directory_.filePath("cert.pem"); }
    QString rootPath() const { return directory_.filePath("root"); }
    int port() const { return port_; }

    void write(const QString &folder, const QString &name, const QByteArray &body) const
    {
        QDir(rootPath()).mkpath(folder);
        QFile file(QDir(rootPath()).filePath(folder + "/" + name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(body), body.size());
    }

    // The JSON objects of a log the server keeps below its root, one a line.
    QList<QJsonObject> jsonLines(const QString &log) const
    {
        QFile file(QDir(rootPath()).filePath(log));
        QList<QJsonObject> result;
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : file.readAll().split('\n'))
                if (!line.isEmpty())
                    result.append(QJsonDocument::fromJson(line).object());
        }
        return result;
    }

    QUrl siteRoot(const QString &route, const QString &folder) const
    {
        return QUrl(QStringLiteral("https://127.0.0.1:%1/%2/%3/").arg(port_).arg(route, folder));
    }

private:
    QTemporaryDir directory_;
    QProcess server_;
    int port_ = 0;
};
