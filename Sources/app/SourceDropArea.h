#pragma once

#include "app/FileDropTarget.h"

#include <QWidget>

class WorkspaceOutlineView;

// The editor stage's empty work area that takes a dropped recording.
class SourceDropArea : public FileDropTarget<QWidget> {
    Q_OBJECT

public:
    explicit SourceDropArea(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    WorkspaceOutlineView *outline;
};
