#pragma once

#include <QImage>
#include <QWidget>

// The product wordmark in the window header, stretched to the view's bounds.
class WordmarkView : public QWidget {
    Q_OBJECT

public:
    const QImage image;

    explicit WordmarkView(QImage image, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
