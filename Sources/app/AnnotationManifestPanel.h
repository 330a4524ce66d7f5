#pragma once

#include <QString>

class QWidget;

// The open panel of a review manifest: a JSON file, or a folder chosen with
// the accept button (double-clicking a folder still steps into it). Empty
// when cancelled.
QString chooseAnnotationManifestPath(QWidget *parent);
