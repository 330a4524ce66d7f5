#pragma once

#include <QColor>
#include <QWidget>

// A filled rounded rectangle with a hairline border behind the widgets it holds.
class RoundedPanel : public QWidget {
    Q_OBJECT

public:
    struct Look {
        QColor fill;
        QColor border;
        double borderWidth = 0;
        double cornerRadius = 0;
    };

    explicit RoundedPanel(Look look, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look look;
};
