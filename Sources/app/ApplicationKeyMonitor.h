#pragma once

#include <QObject>
#include <functional>

class QKeyEvent;

// Sees every key press and release of the application before any widget does.
// The handler answers true to consume the event. Each event is offered once, when
// it first reaches its window: Qt hands an ignored key event on to the parent
// widgets, and the filter would otherwise see it again at each of them. While a
// modal dialog or a pop-up menu is open its keys are its own.
class ApplicationKeyMonitor : public QObject {
    Q_OBJECT

public:
    std::function<bool(QKeyEvent *)> handler;

    explicit ApplicationKeyMonitor(QObject *parent = nullptr);

    void install();
    void remove();
    bool isInstalled() const { return installed; }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override;

private:
    bool installed = false;
};
