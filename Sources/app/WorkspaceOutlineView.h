#pragma once

#include <QWidget>

// A rounded outline around a work area; the mouse passes through it.
class WorkspaceOutlineView : public QWidget {
    Q_OBJECT

public:
    explicit WorkspaceOutlineView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
