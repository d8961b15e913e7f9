#pragma once

#include <QList>
#include <QMetaType>
#include <QVariantList>

// How the monitoring grid places n subjects in an area: columns, rows, how many cells each row
// holds (a shorter last row gets wider cells) and the cells' height. No subjects, no cells.
struct GridLayout {
    Q_GADGET
    Q_PROPERTY(int columns MEMBER columns)
    Q_PROPERTY(int rows MEMBER rows)
    Q_PROPERTY(double cellHeight MEMBER cellHeight)
    Q_PROPERTY(QVariantList rowSizes READ rowSizesValue)
public:
    int columns = 0;
    int rows = 0;
    double cellHeight = 0;
    QList<int> rowSizes;

    // The cells are laid out for about 360 x 500 points each.
    static GridLayout compute(double width, double height, int count);

    QVariantList rowSizesValue() const;
    bool operator==(const GridLayout&) const = default;
};
Q_DECLARE_METATYPE(GridLayout)
