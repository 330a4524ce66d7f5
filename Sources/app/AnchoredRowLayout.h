#pragma once

#include <QLayout>
#include <QList>
#include <optional>

// A row of at most three widgets: one held at the leading edge, one at the
// trailing edge, and one centred on the row and pushed aside by its neighbours
// where the row is too narrow to centre it. The header keeps its wordmark and
// counter strip in one, the toolbar its two button groups.
class AnchoredRowLayout : public QLayout {
public:
    enum class Anchor { leading, centred, trailing };

    // Where one widget sits. `inset` is its distance from its edge (ignored when
    // centred); `gap` is the least distance of the centred widget from its
    // leading neighbour (or the row's leading edge) and, as `trailingGap`, from
    // its trailing neighbour (or the row's trailing edge). An empty `top` centres
    // the widget vertically.
    struct Placement {
        Anchor anchor = Anchor::centred;
        double inset = 0;
        std::optional<double> top;
        double gap = 0;
        double trailingGap = 0;
    };

    explicit AnchoredRowLayout(QWidget *parent = nullptr);
    ~AnchoredRowLayout() override;

    void addWidget(QWidget *widget, const Placement &placement);

    // The x of a centred item: the middle of the row, then at most `highest`,
    // then at least `lowest` (the leading side wins a conflict).
    static double centredX(double rowWidth, double itemWidth, double lowest, double highest);

    // QLayout
    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override { return int(items.size()); }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    struct Entry {
        QLayoutItem *item;
        Placement placement;
    };
    const Entry *entry(Anchor anchor) const;
    QList<Entry> items;
};
