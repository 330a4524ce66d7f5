#pragma once

#include <QHash>
#include <QString>
#include <functional>

class QPainter;

// The glyphs of the pane option toggles and the options button, each painting
// on the 24 × 24 grid of the symbol table with its pen and brush already set.
QHash<QString, std::function<void(QPainter &)>> optionSymbolDrawings();
