/*
 * Moves setting values between ProgramState and dialog controls through a table of key and control
 * pairs. Both functions pick the control's type with qobject_cast in the same order and use
 * Setting(key) to read or write the value. A control of any other type, a null one included,
 * throws std::logic_error naming the key, so a wrong table entry shows on first use.
 */
#include "dialogs/SettingControls.h"

#include "core/SettingsTable.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QButtonGroup>
#include <QLineEdit>
#include <QSpinBox>

#include <stdexcept>

void ShowSettings(const ProgramState& s, std::span<const SettingControl> controls)
{
    for (const SettingControl& c : controls) {
        const QVariant value = Setting(c.key).get(s);
        // QButtonGroup is checked first because it is no widget; the value selects the button
        // whose id equals it.
        if (auto* group = qobject_cast<QButtonGroup*>(c.control)) {
            // A value with no button of that id leaves the group as it was.
            if (QAbstractButton* b = group->button(value.toInt()))
                b->setChecked(true);
        } else if (auto* box = qobject_cast<QAbstractButton*>(c.control)) {
            box->setChecked(value.toBool());
        } else if (auto* spin = qobject_cast<QSpinBox*>(c.control)) {
            spin->setValue(value.toInt());
        } else if (auto* slider = qobject_cast<QAbstractSlider*>(c.control)) {
            slider->setValue(value.toInt());
        } else if (auto* edit = qobject_cast<QLineEdit*>(c.control)) {
            edit->setText(value.toString());
        } else {
            throw std::logic_error(std::string("no way to show setting ") + c.key);
        }
    }
}

void TakeSettings(ProgramState& s, std::span<const SettingControl> controls)
{
    for (const SettingControl& c : controls) {
        QVariant value;
        if (auto* group = qobject_cast<QButtonGroup*>(c.control)) {
            // checkedId is -1 when no button is checked, and then the key is skipped.
            if (group->checkedId() < 0)
                continue;
            value = group->checkedId();
        } else if (auto* box = qobject_cast<QAbstractButton*>(c.control)) {
            value = box->isChecked();
        } else if (auto* spin = qobject_cast<QSpinBox*>(c.control)) {
            value = spin->value();
        } else if (auto* slider = qobject_cast<QAbstractSlider*>(c.control)) {
            value = slider->value();
        } else if (auto* edit = qobject_cast<QLineEdit*>(c.control)) {
            value = edit->text();
        } else {
            throw std::logic_error(std::string("no way to take setting ") + c.key);
        }
        Setting(c.key).set(s, value);
    }
}
