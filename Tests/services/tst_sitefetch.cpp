/*
 * Fetches documents over HTTPS from a local fake site and checks the client's answers as well as
 * the converter tiles a catalog leads to. A test puts a body into a new folder of the site, picks
 * by route how it is served, and waits for the client's callback. The catalog table shows two
 * levels of failure: a fetch or a document that fails gives the built-in tiles, while a record
 * that breaks a limit is merely left out. The site is started once and shared by the tests.
 */
#include "FakeSite.h"

#include "services/ConverterChoice.h"
#include "services/ConverterPickerLauncher.h"
#include "services/DesktopModelCatalog.h"
#include "services/DesktopSiteClient.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QSslCertificate>
#include <memory>

namespace {

QJsonObject record(const QString &id, const QString &name, const QString &version = "1.0", bool beta = false)
{
    return {{"id", id}, {"name", name}, {"version", version}, {"beta", beta}};
}

QByteArray catalog(const QJsonArray &models)
{
    return QJsonDocument(QJsonObject{{"models", models}, {"published", "2024-05-01"}}).toJson();
}

// A catalog of one drum model padded with blanks to exactly `size` bytes.
QByteArray catalogOfSize(qsizetype size)
{
    QByteArray body = QJsonDocument(QJsonObject{{"models", QJsonArray{record("drums", "Drum Kit")}}})
                          .toJson(QJsonDocument::Compact);
    // The blanks go in behind the opening brace, where JSON allows white space, so the body stays
    // valid at full length. size must not be below the length of the compact text, which padding
    // cannot shorten.
    body.insert(1, QByteArray(size - body.size(), ' '));
    return body;
}

QString repeated(const QString &piece, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// The offer as "raw value" for a built-in tile and "raw value=name" for a
// catalog tile.
QStringList entries(const ConverterOffer &offer)
{
    QStringList result;
    // Walks the profiles and not the models, so the comparisons also cover the order in which the
    // tiles are offered.
    for (const SourceProfile &profile : offer.profiles) {
        const auto model = offer.models.constFind(profile.rawValue());
        result << (model == offer.models.constEnd() ? profile.rawValue() : profile.rawValue() + "=" + model->name);
    }
    return result;
}

// What is offered when the catalog cannot be had or cannot be decoded. The order counts, since
// whole lists are compared.
const QStringList builtIn{"piano", "piano_ai", "drums", "guitar_picked", "guitar_strummed", "vocal_solo",
                          "vocal_harmony"};

// Each of these three strings counts as one character for the name limit, however long it is in
// memory: family is 18 bytes in UTF-8, so 80 of them take 1440 bytes and still pass, while 81 do
// not.
const QString family = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
const QString flag = QString::fromUtf8("\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7");
const QString thumbWithTone = QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD");

// Limits for requests whose deadline is not under test: long enough for a
// loaded machine's TLS handshake.
const DesktopSiteClient::Limits patient{65536, 60000};

} // namespace

class SiteFetchTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FakeSite> site_;
    QNetworkAccessManager network_;
    // Counts up with each served body, so a test cannot be answered with the document of an
    // earlier one.
    int folder_ = 0;

    DesktopSiteSettings trusted(const QUrl &root) const
    {
        // Adds the fake site's certificate to the trusted ones. Without it the handshake fails, as
        // the row "untrusted certificate" shows.
        return {root, QSslCertificate::fromPath(site_->certificatePath())};
    }

    // The site root of a new folder holding `body` as "model-catalog.json".
    QUrl serve(const QString &route, const QByteArray &body)
    {
        const QString folder = QString::number(++folder_);
        site_->write(folder, "model-catalog.json", body);
        return site_->siteRoot(route, folder);
    }

    DesktopSiteClient::BodyResult fetchBody(const DesktopSiteSettings &settings, DesktopSiteClient::Limits limits)
    {
        // A network of its own: a connection kept from an earlier request
        // would skip the certificate check.
        QNetworkAccessManager network;
        DesktopSiteClient client(&network, settings, limits);
        std::optional<DesktopSiteClient::BodyResult> result;
        client.fetchBody("model-catalog.json", [&](const DesktopSiteClient::BodyResult &r) { result = r; });
        // QTRY_VERIFY returns from its function without a value, which this function does not
        // allow, so it runs inside a lambda. After a timeout control goes on to the return below,
        // whose "test" error matches none of the expected domains.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 20000); }();
        return result.value_or(ScoreloomError{"test", -1, "no answer"});
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        site_ = std::make_unique<FakeSite>();
    }

    void cleanupTestCase() { site_.reset(); }

    // The whole road from the site to the tiles offered.
    void catalogOffer_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("expected");

        const QByteArray drums = catalog({record("drums", "Drum Kit 2")});
        // The expected lists for a usable catalog begin with "piano" although this body has no
        // such record: that tile is offered without the catalog's help.
        QTest::newRow("a catalog model") << "files" << drums << QStringList{"piano", "drums=Drum Kit 2"};
        // The limit is inclusive: 65536 bytes pass and one more is refused, although both bodies
        // hold the same valid record.
        QTest::newRow("body of 65,536 bytes") << "files" << catalogOfSize(65536)
                                               << QStringList{"piano", "drums=Drum Kit"};
        QTest::newRow("body of 65,537 bytes") << "files" << catalogOfSize(65537) << builtIn;
        // With no announced length the limit has to be kept by counting the bytes as they arrive.
        QTest::newRow("65,537 bytes, length not announced") << "unannounced" << catalogOfSize(65537) << builtIn;
        QTest::newRow("65,536 bytes, length not announced") << "unannounced" << catalogOfSize(65536)
                                                             << QStringList{"piano", "drums=Drum Kit"};
        // Success in the wider sense is not enough: 204 and 304 are refused just as 404 is.
        QTest::newRow("204") << "status/204" << drums << builtIn;
        QTest::newRow("304") << "status/304" << drums << builtIn;
        QTest::newRow("404") << "status/404" << drums << builtIn;
        // The redirect is not followed, even though a good catalog is waiting behind it.
        QTest::newRow("redirect to a good catalog") << "redirect" << drums << builtIn;
        QTest::newRow("not JSON") << "files" << QByteArray("<html></html>") << builtIn;
        QTest::newRow("an array, not an object") << "files" << QByteArray("[]") << builtIn;
        QTest::newRow("no \"models\"") << "files" << QByteArray(R"({"items": []})") << builtIn;
        // An empty list is a valid answer and leaves just "piano", unlike a missing list, which
        // brings back all the built-in tiles.
        QTest::newRow("empty \"models\"") << "files" << catalog({}) << QStringList{"piano"};
        // A single record that cannot be decoded voids the whole catalog, the valid "drums" record
        // included.
        QTest::newRow("a record without \"beta\"")
            << "files" << catalog({record("drums", "Drums"), QJsonObject{{"id", "x"}, {"name", "X"}, {"version", ""}}})
            << builtIn;
        QTest::newRow("a record with a text \"beta\"")
            << "files" << catalog({QJsonObject{{"id", "x"}, {"name", "X"}, {"version", ""}, {"beta", "no"}}})
            << builtIn;
        // These ids get no tile from the catalog. "piano" stays, but without the name "P" that the
        // record gives it.
        QTest::newRow("only offline ids")
            << "files"
            << catalog({record("piano", "P"), record("guitar", "G"), record("bass", "B"), record("voice", "V"),
                        record("automatic", "A"), record("piano_ai_132", "P2"),
                        record("vocal_harmony_segmented_research", "H")})
            << QStringList{"piano"};
        // The first "drums" record has a name of 81 characters and is dropped before it can claim
        // the id, so "Second" wins and "Third" comes too late.
        QTest::newRow("duplicates: the first valid one wins")
            << "files"
            << catalog({record("drums", repeated("d", 81)), record("drums", "Second"), record("drums", "Third"),
                        record("piano_ai", "Piano X")})
            << QStringList{"piano", "drums=Second", "piano_ai=Piano X"};
        // Refused are a capital letter, a hyphen, a dot, 65 characters, an empty id and a leading
        // digit. 64 characters pass, and so do digits and underscores further in.
        QTest::newRow("ids that give no profile")
            << "files"
            << catalog({record("Drums", "A"), record("my-model", "B"), record("my.model", "C"),
                        record(repeated("m", 65), "D"), record("", "E"), record("7up", "F"),
                        record(repeated("m", 64), "G"), record("strings_v2", "H")})
            << QStringList{"piano", repeated("m", 64) + "=G", "strings_v2=H"};
        QTest::newRow("names of 80 and 81 characters")
            << "files"
            << catalog({record("a80", repeated("n", 80)), record("a81", repeated("n", 81)), record("empty", "")})
            << QStringList{"piano", "a80=" + repeated("n", 80)};
        // Characters are counted as a reader sees them, also in mixed names: 40 + 40 makes 80 and
        // passes, 41 + 40 makes 81 and is refused.
        QTest::newRow("names of 80 and 81 emoji sequences")
            << "files"
            << catalog({record("family80", repeated(family, 80)), record("family81", repeated(family, 81)),
                        record("flags80", repeated(flag, 80)), record("flags81", repeated(flag, 81)),
                        record("tones80", repeated(thumbWithTone, 40) + repeated(u"é"_qs, 40)),
                        record("tones81", repeated(thumbWithTone, 41) + repeated(u"é"_qs, 40))})
            << QStringList{"piano", "family80=" + repeated(family, 80), "flags80=" + repeated(flag, 80),
                           "tones80=" + repeated(thumbWithTone, 40) + repeated(u"é"_qs, 40)};
        // A version may be empty, whereas a name may not.
        QTest::newRow("versions of 32 and 33 characters")
            << "files"
            << catalog({record("v32", "A", repeated("1", 32)), record("v33", "B", repeated("1", 33)),
                        record("v0", "C", "")})
            << QStringList{"piano", "v32=A", "v0=C"};
    }

    void catalogOffer()
    {
        QFETCH(QString, route);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, expected);

        // The fetch made from this client holds its address, so the client has to stay alive until
        // the offer is delivered.
        DesktopSiteClient client(&network_, trusted(serve(route, body)), patient);
        const ConverterPickerLauncher::OfferFetch fetch = catalogOfferFetch(&client);
        std::optional<ConverterOffer> offer;
        fetch([&](const ConverterOffer &delivered) { offer = delivered; });
        QTRY_VERIFY_WITH_TIMEOUT(offer.has_value(), 20000);
        QCOMPARE(entries(*offer), expected);
    }

    void refusalsAndTransportErrors_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("trust");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<int>("code");

        // The two domains part the cases: errorDomain when the site answered but the answer is
        // refused, transportErrorDomain when no proper answer came about.
        const QString site = DesktopSiteClient::errorDomain;
        const QString transport = DesktopSiteClient::transportErrorDomain;
        QTest::newRow("204") << "status/204" << true << site << int(DesktopSiteClient::badServerResponse);
        QTest::newRow("redirect") << "redirect" << true << site << int(DesktopSiteClient::badServerResponse);
        QTest::newRow("untrusted certificate") << "files" << false << transport << int(QNetworkReply::SslHandshakeFailedError);
        QTest::newRow("missing document") << "status/404" << true << site << int(DesktopSiteClient::badServerResponse);
    }

    void refusalsAndTransportErrors()
    {
        QFETCH(QString, route);
        QFETCH(bool, trust);
        QFETCH(QString, domain);
        QFETCH(int, code);

        // The body is a valid catalog, so an error can only come from the route or the
        // certificate.
        const QUrl root = serve(route, catalog({}));
        // Without trust the settings name the same root but an empty list of certificates.
        const auto result = fetchBody(trust ? trusted(root) : DesktopSiteSettings{root, {}}, patient);
        const auto *error = std::get_if<ScoreloomError>(&result);
        QVERIFY(error);
        QCOMPARE(error->domain, domain);
        QCOMPARE(error->code, code);
    }

    // A too large announced length is refused when the headers arrive, long
    // before the deadline.
    void announcedLengthOverTheCapStopsAtOnce()
    {
        QElapsedTimer clock;
        clock.start();
        const auto result = fetchBody(trusted(serve("announced-large", {})), patient);
        // The client's own deadline is 60 s, so an answer within 20 s shows that the request was
        // not simply left to run out.
        QVERIFY(clock.elapsed() < 20000);
        const auto *error = std::get_if<ScoreloomError>(&result);
        QVERIFY(error);
        QCOMPARE(error->code, int(DesktopSiteClient::badServerResponse));
    }

    // Bytes that keep arriving do not keep the request alive past its deadline.
    void tricklingAnswerEndsAtTheDeadline()
    {
        QElapsedTimer clock;
        clock.start();
        const auto result = fetchBody(trusted(serve("trickle", {})), {65536, 1200});
        const qint64 elapsed = clock.elapsed();
        // The lower bound allows 100 ms of timer slack below the 1200 ms deadline and shows that
        // the request was not refused early; the upper one shows that arriving bytes did not
        // extend it.
        QVERIFY2(elapsed >= 1100 && elapsed < 20000, QByteArray::number(elapsed));
        const auto *error = std::get_if<ScoreloomError>(&result);
        QVERIFY(error);
        QCOMPARE(error->domain, DesktopSiteClient::transportErrorDomain);
        QCOMPARE(error->code, int(QNetworkReply::TimeoutError));
    }

    void decodingErrorsAndBadAddresses()
    {
        // The lone brace arrives as a good answer and fails only in decoding, which is reported
        // under a code of its own.
        DesktopSiteClient client(&network_, trusted(serve("files", "{")), patient);
        std::optional<std::variant<DesktopModelCatalog, ScoreloomError>> result;
        client.fetch<DesktopModelCatalog>("model-catalog.json", [&](const auto &r) { result = r; });
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 20000);
        QVERIFY(std::holds_alternative<ScoreloomError>(*result));
        QCOMPARE(std::get<ScoreloomError>(*result).code, int(DesktopSiteClient::undecodable));

        // An empty root, one without TLS and one without the closing slash must each be answered
        // with an error in the transport domain. The code is left open.
        for (const char *root : {"", "http://127.0.0.1/", "https://example.invalid/no-slash"}) {
            const auto bad = fetchBody({QUrl(root), {}}, patient);
            QVERIFY2(std::holds_alternative<ScoreloomError>(bad), root);
            QCOMPARE(std::get<ScoreloomError>(bad).domain, DesktopSiteClient::transportErrorDomain);
        }
    }

    void settingsNameTheSiteAndTheTrustedCertificate()
    {
        // The settings live in a temporary INI file, so the test does not depend on what is stored
        // on the machine.
        QTemporaryDir directory;
        QSettings settings(directory.filePath("settings.ini"), QSettings::IniFormat);
        settings.setValue("productSiteRoot", "https://127.0.0.1:4443/site/");
        settings.setValue("testTrustedCertificatePath", site_->certificatePath());
        const DesktopSiteSettings read = DesktopSiteSettings::fromSettings(settings);
        QCOMPARE(read.siteRoot, QUrl("https://127.0.0.1:4443/site/"));
        QCOMPARE(read.extraTrustedCertificates, QSslCertificate::fromPath(site_->certificatePath()));
        // Settings without the key add no certificate, so extra trust exists only where it was
        // asked for.
        QVERIFY(DesktopSiteSettings::fromSettings(QSettings(directory.filePath("none.ini"), QSettings::IniFormat))
                    .extraTrustedCertificates.isEmpty());
    }
};

// A core application is enough here, since the tests create no widgets.
QTEST_GUILESS_MAIN(SiteFetchTest)
#include "tst_sitefetch.moc"
