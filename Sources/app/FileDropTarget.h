#pragma once

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <functional>
#include <optional>

namespace DroppedFiles {

// Whether the file is a recording: audio or video by its name or, when the name
// says nothing, by its content. MIDI files are not recordings.
bool isAudioOrVideoFile(const QString &path);

// The file a drop hands over: the first dropped address, when every dropped
// address is a local file and that first file is audio or video. Further files
// are ignored. Text, web addresses and other files give nothing.
std::optional<QUrl> mediaFileToImport(const QMimeData *data);

} // namespace DroppedFiles

// Makes a view accept an audio or video file dropped onto it and hand the file to
// `onFile`. Other drags show no copy cursor and are refused.
template <typename View>
class FileDropTarget : public View {
public:
    std::function<void(const QUrl &)> onFile;

    explicit FileDropTarget(QWidget *parent = nullptr) : View(parent)
    {
        this->setAcceptDrops(true);
    }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override { acceptCopyIfDroppable(event); }
    void dragMoveEvent(QDragMoveEvent *event) override { acceptCopyIfDroppable(event); }

    void dropEvent(QDropEvent *event) override
    {
        const std::optional<QUrl> file = DroppedFiles::mediaFileToImport(event->mimeData());
        if (!file) {
            event->ignore();
            return;
        }
        event->setDropAction(Qt::CopyAction);
        event->accept();
        if (onFile)
            onFile(*file);
    }

private:
    void acceptCopyIfDroppable(QDropEvent *event)
    {
        if ((event->possibleActions() & Qt::CopyAction) && DroppedFiles::mediaFileToImport(event->mimeData())) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
        } else {
            event->ignore();
        }
    }
};
