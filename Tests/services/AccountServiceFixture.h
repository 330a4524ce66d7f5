/*
 * Gives a test a complete sign-in stack: a fake site, a client pointed at it, a keychain and a
 * session over both. A test writes answers first, starts work on the session or client, waits,
 * then reads the logged requests.
 */
#pragma once

#include "FakeSite.h"
#include "services/DesktopAccountClient.h"
#include "services/DesktopAccountSession.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QTest>

// The account service faked by the loopback site, with the client and the
// session set up against it and a keychain of the given service attribute.
struct AccountServiceFixture {
    // Members are built in this order: settingsFor() needs the site's port and certificate, and
    // the session needs the client and keychain.
    FakeSite site;
    QNetworkAccessManager network;
    DesktopAccountClient client;
    DesktopAccountKeychain keychain;
    DesktopAccountSession session;

    explicit AccountServiceFixture(const QString &service = QStringLiteral("test.scoreloom.private-account"))
        : client(&network, settingsFor(site)), keychain(SecretStore(service)), session(&client, keychain)
    {
    }

    static DesktopAccountSettings settingsFor(const FakeSite &site)
    {
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, "ScoreloomTests", "account");
        settings.setValue("accountServiceHost", QStringLiteral("127.0.0.1:%1").arg(site.port()));
        settings.setValue("testTrustedCertificatePath", site.certificatePath());
        return DesktopAccountSettings::fromSettings(settings);
    }

    // The answer to POST /api/v1/<name>.
    void answer(const QString &name, int status, const QByteArray &body = {}, const QJsonArray &headers = {}) const
    {
        // Calling this again for the same name overwrites the file, which is how a test changes an
        // answer midway. The body travels as JSON text, so it must be valid UTF-8.
        const QJsonObject answer{{"status", status}, {"body", QString::fromUtf8(body)}, {"headers", headers}};
        site.write("api", name + ".json", QJsonDocument(answer).toJson());
    }

    void redirect(const QString &name, const QString &target) const
    {
        answer(name, 302, {}, QJsonArray{QJsonArray{"Location", "/api/v1/" + target}});
    }

    QList<QJsonObject> requests() const { return site.jsonLines("api/requests.jsonl"); }

    // Waiting here keeps the event loop running, which the network replies need.
    void waitForSession() { QTRY_VERIFY_WITH_TIMEOUT(!session.isTaskRunning(), 25000); }
};
