#pragma once

#include "model/ScoreloomError.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <variant>

// The product site's release feed, "desktop-releases.json": the newest release
// of the desktop application for this platform, under the key "linux".
struct DesktopReleaseFeed {
    struct Release {
        QString version;
        qint64 build = 0;
        bool operator==(const Release &) const = default;
    };

    std::optional<Release> linux; // absent when the key is missing or null

    bool operator==(const DesktopReleaseFeed &) const = default;

    // A release needs both keys with their JSON types; one that lacks them
    // fails the whole feed. Other keys are ignored.
    static std::variant<DesktopReleaseFeed, ScoreloomError> decode(const QByteArray &json);
};

// What one update check found.
enum class UpdateCheckOutcome { newerRelease, upToDate, failed };

// Compares the feed's release with this build: a newer release is one whose
// version (three dot-separated decimal numbers) orders after ours, digit runs
// by their value, or the same version with a higher build number. Without a
// release, with a version of another form or without a version of ours, the
// check has failed. `localBuild` is read as a decimal integer (an optional
// sign allowed), 0 when it does not parse.
UpdateCheckOutcome compareRelease(const std::optional<DesktopReleaseFeed::Release> &release,
                                  const std::optional<QString> &localVersion, const QString &localBuild);
