/*
 * Builds the main window's widget tree: a header with the wordmark, the waveform stage and a row
 * for status and progress. The waveform, status, progress and cancel widgets are members that must
 * already exist; they are configured and arranged here, not created. Files received by the stage
 * go back to the controller through a callback.
 */
#include "app/SCORELOOMAppDelegate.h"

#include "app/AnimatedStatusTextField.h"
#include "app/ApplicationSetup.h"
#include "app/DarkLook.h"
#include "app/RoundedPanel.h"
#include "app/DropWaveformView.h"
#include "app/WordmarkView.h"

#include <QBoxLayout>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {

QWidget *makeWordmark()
{
    const QString path = bundleResourcePath(QStringLiteral("Wordmark.png"));
    const QImage image = path.isEmpty() ? QImage() : QImage(path);
    // A missing file and an undecodable one both give a null image, and the name is then shown as
    // text.
    if (!image.isNull()) {
        auto *wordmark = new WordmarkView(image);
        wordmark->setToolTip(QStringLiteral("Scoreloom"));
        wordmark->setFixedSize(170, 41);
        return wordmark;
    }
    auto *label = new QLabel(QStringLiteral("Scoreloom"));
    QFont font = label->font();
    font.setBold(true);
    font.setPixelSize(19);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, DarkLook::accent());
    label->setPalette(palette);
    return label;
}

QWidget *makeHeader()
{
    auto *header = new RoundedPanel({DarkLook::panelBackground(), DarkLook::white(0.24, 0.82), 0.5, 5});
    header->setFixedHeight(54);
    auto *row = new QHBoxLayout(header);
    // The margins and the wordmark image fill the fixed height exactly: 8 + 41 + 5 = 54.
    row->setContentsMargins(8, 8, 8, 5);
    row->addWidget(makeWordmark(), 0, Qt::AlignLeft | Qt::AlignTop);
    row->addStretch(1);
    return header;
}

} // namespace

QWidget *SCORELOOMAppDelegate::buildInterface()
{
    auto *root = new QWidget;
    // A plain child widget does not paint its background by itself, so the palette colour below
    // needs this.
    root->setAutoFillBackground(true);
    QPalette rootPalette = root->palette();
    rootPalette.setColor(QPalette::Window, DarkLook::windowBackground());
    root->setPalette(rootPalette);

    auto *column = new QVBoxLayout(root);
    column->setContentsMargins(12, 18, 12, 10);
    column->setSpacing(7);

    DropWaveformView *stage = waveform;
    stage->setMinimumHeight(240);
    // The callback is stored in the waveform and could run after the controller is gone; the
    // guarded pointer is null by then.
    QPointer<SCORELOOMAppDelegate> controller(this);
    stage->onFile = [controller](const QUrl &file) {
        if (!controller)
            return;
        controller->pendingNewProjectSetup = false;
        // The target is named by text, so the compiler does not notice if that method is renamed
        // or its parameter changes.
        controller->callWhenProvided("prepareSourceForImport(QUrl)", file);
    };

    column->addWidget(makeHeader());
    // The only stretch factor in the column gives the stage all the spare height.
    column->addWidget(stage, 1);
    column->addWidget(makeActivity());
    return root;
}

QWidget *SCORELOOMAppDelegate::makeActivity()
{
    progress->setRange(0, 100);
    progress->setFixedWidth(260);
    progress->setTextVisible(false);
    // Hidden explicitly, so showing the window does not bring it up; the same goes for the cancel
    // button. Hidden widgets take no room in the row.
    progress->hide();

    cancel->setToolTip(QStringLiteral("Cancel — Esc"));
    cancel->setFixedHeight(44);
    cancel->hide();

    QPalette statusPalette = status->palette();
    statusPalette.setColor(QPalette::WindowText, DarkLook::secondaryLabel());
    status->setPalette(statusPalette);

    auto *activity = new QWidget;
    // Equal to the cancel button's height, so the row does not grow and shift the stage when the
    // button appears.
    activity->setMinimumHeight(44);
    auto *row = new QHBoxLayout(activity);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(status);
    row->addStretch(1);
    row->addWidget(progress);
    row->addWidget(cancel);
    return activity;
}
