#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <utility>

// One titled group of the shortcut reference: (action, keys) rows.
struct ShortcutReferenceSection {
    QString title;
    QList<std::pair<QString, QString>> rows;

    bool operator==(const ShortcutReferenceSection &) const = default;
};

// A floating panel listing the keyboard and mouse shortcuts as fixed text.
// Closing it only hides it; its frame is kept in the settings under
// "ScoreloomKeyboardShortcuts" and comes back on the next launch.
class ShortcutReferenceWindow : public QWidget {
    Q_OBJECT

public:
    static const QList<ShortcutReferenceSection> &sections();
    static constexpr const char *frameAutosaveName = "ScoreloomKeyboardShortcuts";

    explicit ShortcutReferenceWindow(QWidget *parent = nullptr);

    // Shows the panel in front. A hidden panel is first centred on `parent`'s
    // frame when one is given; a visible one keeps its place.
    void present(QWidget *parent);

protected:
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void saveFrame();
    void centreOn(const QWidget &parent);
};
