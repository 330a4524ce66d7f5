#pragma once

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <functional>
#include <optional>

namespace DroppedFiles {

// The file a drop hands over: the first dropped address, when every dropped
// address is a local file and that first file is a recording (audio or video
// by its name or, when the name says nothing, its content), a project or a
// MIDI file. Further files are ignored. Text, web addresses, folders and other
// files give nothing.
std::optional<QUrl> fileToOpen(const QMimeData *data);

} // namespace DroppedFiles

// Makes a view accept a file to open dropped onto it and hand the file to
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
        const std::optional<QUrl> file = DroppedFiles::fileToOpen(event->mimeData());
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
        if ((event->possibleActions() & Qt::CopyAction) && DroppedFiles::fileToOpen(event->mimeData())) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
        } else {
            event->ignore();
        }
    }
};
