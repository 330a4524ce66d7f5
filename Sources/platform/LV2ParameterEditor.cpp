/*
 * Builds a form from an instrument's input control ports and sends each edit back through apply.
 * For numeric ports the spin box holds the real value: moving the slider sets the spin box, and
 * the spin box then updates both slider and instrument. The instrument is held weakly, so an open
 * editor does not keep it alive.
 */
#include "platform/LV2ParameterEditor.h"

#include "platform/LV2Instrument.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int sliderSteps = 1000;

} // namespace

LV2ParameterEditor::LV2ParameterEditor(std::weak_ptr<LV2Instrument> instrument, QWidget *parent)
    : QWidget(parent)
    , instrument_(std::move(instrument))
{
    auto *content = new QWidget;
    auto *form = new QFormLayout(content);
    // Locked once for the whole build; if the instrument is already gone, the form stays empty.
    const std::shared_ptr<LV2Instrument> current = instrument_.lock();
    if (current) {
        setWindowTitle(current->name());
        for (const LV2PortInfo &port : current->ports()) {
            if (port.kind != LV2PortInfo::Kind::Control || !port.isInput)
                continue;
            const std::uint32_t index = port.index;
            const double value = current->controlValue(index);
            if (port.isToggle) {
                auto *box = new QCheckBox;
                // LV2 counts any value above zero as on. The box is set before it is connected, so
                // opening the editor writes nothing to the instrument.
                box->setChecked(value > 0);
                connect(box, &QCheckBox::toggled, this, [this, index](bool on) { apply(index, on ? 1.0 : 0.0); });
                form->addRow(port.name, box);
                continue;
            }
            auto *row = new QWidget;
            auto *layout = new QHBoxLayout(row);
            layout->setContentsMargins(0, 0, 0, 0);
            auto *slider = new QSlider(Qt::Horizontal);
            auto *number = new QDoubleSpinBox;
            const double low = port.minimum;
            // An empty or reversed range is widened by 1, so 5 to 5 becomes 5 to 6 and the
            // divisions by high - low never hit zero.
            const double high = port.maximum > port.minimum ? port.maximum : port.minimum + 1;
            number->setRange(low, high);
            number->setDecimals(port.isInteger ? 0 : 3);
            number->setSingleStep(port.isInteger ? 1 : (high - low) / 100);
            number->setValue(value);
            slider->setRange(0, sliderSteps);
            // Maps the value to the slider's 1000 steps: 2.5 in a range of 0 to 10 gives step 250.
            slider->setValue(static_cast<int>(std::lround((value - low) / (high - low) * sliderSteps)));
            connect(slider, &QSlider::valueChanged, number, [number, low, high](int step) {
                number->setValue(low + (high - low) * step / sliderSteps);
            });
            // This is the one path by which a numeric row reaches the instrument, whether the
            // slider or the spin box was moved.
            connect(number, &QDoubleSpinBox::valueChanged, this, [this, slider, index, low, high](double v) {
                // Without the blocker the slider would write its coarser value back: 1.234 in 0 to
                // 10 lands on step 123, which would turn the number into 1.23.
                const QSignalBlocker blocker(slider);
                slider->setValue(static_cast<int>(std::lround((v - low) / (high - low) * sliderSteps)));
                apply(index, v);
            });
            layout->addWidget(slider, 1);
            layout->addWidget(number);
            form->addRow(port.name, row);
        }
    }
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(scroll);
    resize(420, 480);
}

void LV2ParameterEditor::apply(std::uint32_t port, double value)
{
    if (const std::shared_ptr<LV2Instrument> current = instrument_.lock())
        current->setControlValue(port, static_cast<float>(value));
    else
        setEnabled(false);
}
