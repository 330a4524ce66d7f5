#pragma once

#include <QWidget>
#include <memory>

class LV2Instrument;

// The generic editor of an instrument: one row per input control port, a
// check box for toggles and a number field with a slider otherwise. Edits go
// straight to the instance; once the instance is gone the rows disable.
class LV2ParameterEditor : public QWidget {
public:
    explicit LV2ParameterEditor(std::weak_ptr<LV2Instrument> instrument, QWidget *parent = nullptr);

private:
    void apply(std::uint32_t port, double value);

    std::weak_ptr<LV2Instrument> instrument_;
};
