#pragma once

#include "app/FileDropTarget.h"
#include "waveform/WaveformView.h"

// The main window's waveform view: a WaveformView that also takes a dropped
// audio or video file and hands it to `onFile`.
class DropWaveformView : public FileDropTarget<WaveformView> {
    Q_OBJECT

public:
    explicit DropWaveformView(QWidget *parent = nullptr) : FileDropTarget<WaveformView>(parent) {}
};
