/*
 * Turns an application version into display texts, then lays those texts out in a dialog. The
 * texts are computed without any widget, and the constructor shows whatever contents it is given.
 * The widgets form one centred column, which starts with the icon when there is one.
 */
#include "app/AboutPanel.h"

#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QVBoxLayout>

AboutPanelContents aboutPanelContents(const ApplicationVersion &version)
{
    // Each missing part falls back on its own, so a version with build 40 but no short version
    // gives "0.3.0" and "Build 40".
    return {
        QStringLiteral("Scoreloom"),
        version.shortVersion.value_or(QStringLiteral("0.3.0")),
        QStringLiteral("Build ") + version.build.value_or(QStringLiteral("38")),
        QStringLiteral("Audio-to-MIDI Transcriber\n\n"
                       "Scoreloom turns audio recordings and phone videos into editable MIDI, preserving polyphony, "
                       "expressive timing, dynamics, tempo changes and musical feel."),
    };
}

AboutPanel::AboutPanel(const AboutPanelContents &contents, const QPixmap &icon, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About ") + contents.applicationName);

    auto *layout = new QVBoxLayout(this);
    // The dialog follows the layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(8);

    if (!icon.isNull()) {
        auto *iconLabel = new QLabel;
        iconLabel->setObjectName(QStringLiteral("icon"));
        // The longer side becomes 64 pixels: a 256 by 128 icon is drawn at 64 by 32.
        iconLabel->setPixmap(icon.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        layout->addWidget(iconLabel, 0, Qt::AlignHCenter);
    }

    auto *name = new QLabel(contents.applicationName);
    name->setObjectName(QStringLiteral("name"));
    QFont nameFont = name->font();
    nameFont.setPixelSize(14);
    nameFont.setBold(true);
    name->setFont(nameFont);
    layout->addWidget(name, 0, Qt::AlignHCenter);

    // The second value already carries the word "Build", so the fallbacks read "Version 0.3.0
    // (Build 38)".
    auto *version = new QLabel(QStringLiteral("Version %1 (%2)").arg(contents.applicationVersion, contents.version));
    version->setObjectName(QStringLiteral("version"));
    layout->addWidget(version, 0, Qt::AlignHCenter);

    auto *credits = new QLabel(contents.credits);
    credits->setObjectName(QStringLiteral("credits"));
    credits->setWordWrap(true);
    credits->setAlignment(Qt::AlignHCenter);
    // Wrapped text has no natural width; fixing it determines the label's height and so the
    // dialog's size.
    credits->setFixedWidth(260);
    QFont creditsFont = credits->font();
    creditsFont.setPixelSize(11);
    credits->setFont(creditsFont);
    QPalette secondary = credits->palette();
    secondary.setColor(QPalette::WindowText, secondary.color(QPalette::PlaceholderText));
    credits->setPalette(secondary);
    layout->addWidget(credits, 0, Qt::AlignHCenter);
}
