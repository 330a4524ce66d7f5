/*
 * Reads the release feed and decides whether its release is newer than the running build. Decoding
 * keeps a feed without a release, which is a valid empty result, apart from a malformed one, which
 * is an error; compareRelease then reports the empty result as a failed check. Versions are
 * ordered by compareNumerically, and the build number decides only between equal versions.
 */
#include "services/DesktopReleaseFeed.h"

#include "services/DesktopSiteClient.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cmath>

std::variant<DesktopReleaseFeed, ScoreloomError> DesktopReleaseFeed::decode(const QByteArray &json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return DesktopSiteClient::decodingError(QStringLiteral("The release feed is not a JSON object"));
    DesktopReleaseFeed feed;
    const QJsonValue entry = document.object().value(QLatin1String("linux"));
    if (entry.isUndefined() || entry.isNull())
        return feed;
    const QJsonObject release = entry.toObject();
    const QJsonValue version = release.value(QLatin1String("version"));
    const QJsonValue build = release.value(QLatin1String("build"));
    const double number = build.toDouble();
    if (!entry.isObject() || !version.isString() || !build.isDouble() || number != std::floor(number))
        return DesktopSiteClient::decodingError(QStringLiteral("The release feed's release is not complete"));
    feed.linux = Release{version.toString(), qint64(number)};
    return feed;
}

namespace {

// Orders text with runs of digits compared by their value: 1.10.0 after 1.9.3.
int compareNumerically(const QString &a, const QString &b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype iEnd = i, jEnd = j;
            while (iEnd < a.size() && a[iEnd].isDigit())
                ++iEnd;
            while (jEnd < b.size() && b[jEnd].isDigit())
                ++jEnd;
            // Leading zeros do not count; then the longer run is the larger number.
            QStringView x = QStringView(a).mid(i, iEnd - i), y = QStringView(b).mid(j, jEnd - j);
            // The last digit stays, so "000" becomes "0" and equals a plain "0".
            while (x.size() > 1 && x.front() == u'0')
                x = x.mid(1);
            while (y.size() > 1 && y.front() == u'0')
                y = y.mid(1);
            if (x.size() != y.size())
                return x.size() < y.size() ? -1 : 1;
            // With equal lengths the text order is the numeric order: 9 against 10 was settled by
            // length, 12 against 13 is settled here.
            if (const int order = x.compare(y); order != 0)
                return order < 0 ? -1 : 1;
            i = iEnd;
            j = jEnd;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j] ? -1 : 1;
        ++i;
        ++j;
    }
    // One text is used up, and the one with something left orders later: 1.2 comes before 1.2.0.
    if (i < a.size())
        return 1;
    return j < b.size() ? -1 : 0;
}

} // namespace

UpdateCheckOutcome compareRelease(const std::optional<DesktopReleaseFeed::Release> &release,
                                  const std::optional<QString> &localVersion, const QString &localBuild)
{
    // The anchors cover the whole text, so "1.2.3-beta" does not match.
    static const QRegularExpression threeNumbers(QStringLiteral("\\A[0-9]+\\.[0-9]+\\.[0-9]+\\z"));
    if (!release || !threeNumbers.match(release->version).hasMatch() || !localVersion)
        return UpdateCheckOutcome::failed;
    bool parsed = false;
    qint64 build = localBuild.toLongLong(&parsed, 10);
    if (!parsed)
        build = 0;
    // Ours 1.9.3 against 1.10.0 gives -1, a newer release; with equal versions, build 41 against
    // 42 does so too.
    const int order = compareNumerically(*localVersion, release->version);
    if (order < 0 || (order == 0 && build < release->build))
        return UpdateCheckOutcome::newerRelease;
    return UpdateCheckOutcome::upToDate;
}
