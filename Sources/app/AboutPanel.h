#pragma once

#include "app/ApplicationVersion.h"

#include <QDialog>
#include <QString>

// What the about panel shows.
struct AboutPanelContents {
    QString applicationName;
    QString applicationVersion; // the short version, or "0.3.0"
    QString version;            // "Build " and the build number, or "Build 38"
    QString credits;            // two paragraphs

    bool operator==(const AboutPanelContents &) const = default;
};

AboutPanelContents aboutPanelContents(const ApplicationVersion &version);

// The application's icon, name, version and credits, centred in a small
// window of its own.
class AboutPanel : public QDialog {
    Q_OBJECT

public:
    AboutPanel(const AboutPanelContents &contents, const QPixmap &icon, QWidget *parent = nullptr);
};
