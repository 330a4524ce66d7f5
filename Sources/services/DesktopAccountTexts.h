/*
 * Holds the account messages as inline constants, so that each source including this header shares
 * one object per text and no separate definition is needed. The first group words the progress and
 * results of signing in and refreshing, the access group explains why cloud work is refused, and
 * the last text invites the user to sign in.
 */
#pragma once

#include <QString>

// What the user reads about the cloud account.
namespace DesktopAccountTexts {

inline const QString signingIn = QStringLiteral("Signing in…");
inline const QString enterCredentials = QStringLiteral("Enter your email and password.");
inline const QString signInFailed = QStringLiteral("Sign-in failed. Check your Scoreloom email and password.");
inline const QString sessionExpired = QStringLiteral("Session expired. Sign in again.");
inline const QString refreshFailed = QStringLiteral("Could not refresh account data. Try again.");
// The two literals join at compile time; the space ending the first one separates the sentences.
inline const QString noSecretService =
    QStringLiteral("No keyring is available (Secret Service), so Scoreloom can't keep you signed in. "
                   "Start a keyring such as GNOME Keyring to use Scoreloom Cloud.");

inline const QString accessNeedsSignIn = QStringLiteral("Open Settings → Account and sign in to use Scoreloom Cloud.");
inline const QString accessRejected = QStringLiteral("Scoreloom Cloud could not verify this account. Please try again.");
// Unlike sessionExpired, this text names the path to the account settings.
inline const QString accessExpired =
    QStringLiteral("Your Scoreloom session expired. Sign in again in Settings → Account.");
inline const QString accessMissing =
    QStringLiteral("This account has no cloud transcription access. Check Settings → Account.");

inline const QString offlineInvitation = QStringLiteral("Basic Pitch works offline. Sign in to use cloud converters.");

} // namespace DesktopAccountTexts
