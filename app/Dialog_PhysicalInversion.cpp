// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dialog_PhysicalInversion.h"
#include "ui_Dialog_PhysicalInversion.h"

#include "UserInteraction.h"

#include <QDoubleValidator>
#include <QLocale>

#include <cmath>

namespace {

// Numbers are typed with a decimal point whatever the desktop's locale.
void setNumberValidator(QLineEdit *edit, double bottom, double top)
{
    // Six decimals. The C locale accepts "3.5" and refuses "3,5" on every desktop. The edit owns
    // the validator.
    auto *validator = new QDoubleValidator(bottom, top, 6, edit);
    validator->setNotation(QDoubleValidator::StandardNotation);
    validator->setLocale(QLocale::c());
    edit->setValidator(validator);
}

// Blank for zero, negative or non-finite values, so missing geometry shows as an empty field: 0
// gives "", 12.5 gives "12.5" (up to 8 significant digits).
QString shown(double v) { return std::isfinite(v) && v > 0.0 ? QString::number(v, 'g', 8) : QString(); }

} // namespace

Dialog_PhysicalInversion::Dialog_PhysicalInversion(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::Dialog_PhysicalInversion)
{
    ui->setupUi(this);
    setNumberValidator(ui->lineEdit_LoopSide, 0.0, 1e5);
    setNumberValidator(ui->lineEdit_LoopWidth, 0.0, 1e5);
    setNumberValidator(ui->lineEdit_Turns, 0.0, 1e5);
    setNumberValidator(ui->lineEdit_RxArea, 0.0, 1e8);
    setNumberValidator(ui->lineEdit_Gain, 0.0, 1e9);
    setNumberValidator(ui->lineEdit_MaxDepth, 0.0, 1e5);
    setNumberValidator(ui->lineEdit_NoiseFloor, 0.0, 100.0);
    setNumberValidator(ui->lineEdit_LateralStrength, 0.0, 1e6);
    setNumberValidator(ui->lineEdit_StartTime, 0.0, 1e8);
    setNumberValidator(ui->lineEdit_EndTime, 0.0, 1e8);
    setNumberValidator(ui->lineEdit_RampUs, 0.0, 1e5);
    setNumberValidator(ui->lineEdit_BaseFrequency, 0.0, 1e5);
    setNumberValidator(ui->lineEdit_Lowpass, 0.0, 1e9);
    // Both buttons route through this class's accept() and reject(), so OK always goes through
    // validation.
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &Dialog_PhysicalInversion::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &Dialog_PhysicalInversion::reject);
    connect(ui->radioButton_Lateral, &QRadioButton::toggled, this, &Dialog_PhysicalInversion::updateLateralState);
    // Starts from default settings with empty stored geometry, so the form is filled before any
    // real settings arrive.
    setSettings(PhysicalInversionSettings(), StoredLoopGeometry());
}

Dialog_PhysicalInversion::~Dialog_PhysicalInversion()
{
    delete ui;
}

void Dialog_PhysicalInversion::setSettings(const PhysicalInversionSettings &settings,
                                           const StoredLoopGeometry &stored)
{
    m_settings = settings;
    m_stored = stored;
    // A positive override wins; otherwise the project's stored value is shown. For example,
    // override 0 with stored 50 shows "50".
    const auto pick = [](double override, double storedValue) { return override > 0.0 ? override : storedValue; };
    ui->lineEdit_LoopSide->setText(shown(pick(settings.loopSideM, stored.loopSideM)));
    ui->lineEdit_LoopWidth->setText(shown(pick(settings.loopWidthM, stored.loopWidthM)));
    ui->lineEdit_Turns->setText(shown(pick(settings.turns, stored.turns)));
    ui->lineEdit_RxArea->setText(shown(pick(settings.rxAreaM2, stored.rxAreaM2)));
    ui->lineEdit_Gain->setText(shown(pick(settings.gain, stored.gain)));

    // The note is shown only when the project lacks geometry fields, and it lists the missing
    // ones.
    const QStringList missing = stored.missingFields();
    if (missing.isEmpty()) {
        ui->label_GeometryNote->clear();
        ui->label_GeometryNote->hide();
    } else {
        ui->label_GeometryNote->setText(
            tr("工程文件中缺少线圈参数（%1），请在上面输入，否则无法进行物理反演。").arg(missing.join(QStringLiteral(", "))));
        ui->label_GeometryNote->show();
    }

    ui->spinBox_Layers->setValue(settings.layers);
    ui->lineEdit_MaxDepth->setText(QString::number(settings.maxDepthM, 'g', 8));
    // The noise floor is kept as a fraction but shown as a percent: 0.03 appears as "3".
    ui->lineEdit_NoiseFloor->setText(QString::number(settings.noiseFloor * 100.0, 'g', 8));
    ui->radioButton_Lateral->setChecked(settings.lateral);
    ui->radioButton_Single->setChecked(!settings.lateral);
    ui->lineEdit_LateralStrength->setText(QString::number(settings.lateralStrength, 'g', 8));
    ui->lineEdit_StartTime->setText(QString::number(settings.startTimeUs, 'g', 10));
    ui->lineEdit_EndTime->setText(QString::number(settings.endTimeUs, 'g', 10));
    // The combo's row index is the TurnOff value.
    ui->comboBox_TurnOff->setCurrentIndex(int(settings.turnOff));
    ui->lineEdit_RampUs->setText(QString::number(settings.rampUs, 'g', 10));
    ui->lineEdit_BaseFrequency->setText(QString::number(settings.baseFrequencyHz, 'g', 10));
    ui->lineEdit_Lowpass->setText(QString::number(settings.lowpassHz, 'g', 10));
    ui->checkBox_Robust->setChecked(settings.robust);
    ui->checkBox_RobustAfterEdit->setChecked(settings.robustAfterEdit);
    // Called explicitly, because setChecked does not emit toggled when the state is unchanged.
    updateLateralState();
}

void Dialog_PhysicalInversion::updateLateralState()
{
    ui->lineEdit_LateralStrength->setEnabled(ui->radioButton_Lateral->isChecked());
}

bool Dialog_PhysicalInversion::readNumber(QLineEdit *edit, const QString &field, bool allowBlank, double *value)
{
    const QString text = edit->text().trimmed();
    // With allowBlank, an empty field reads as 0, which elsewhere in this dialog means "not set".
    if (text.isEmpty() && allowBlank) {
        *value = 0.0;
        return true;
    }
    bool ok = false;
    const double v = QLocale::c().toDouble(text, &ok);
    // Parsed with the C locale, like the validators. Text that is not a number, is infinite or is
    // negative is refused with a warning, and focus moves to the field.
    if (!ok || !std::isfinite(v) || v < 0.0) {
        UserInteraction::instance()->warning(this, windowTitle(), tr("%1：请输入一个非负的数值。").arg(field));
        edit->setFocus();
        return false;
    }
    *value = v;
    return true;
}

bool Dialog_PhysicalInversion::readFields(PhysicalInversionSettings *out)
{
    // Starts from the current settings, so values with no field on the form keep what they had.
    PhysicalInversionSettings s = m_settings;
    const auto refuse = [this](QLineEdit *edit, const QString &text) {
        UserInteraction::instance()->warning(this, windowTitle(), text);
        edit->setFocus();
        return false;
    };

    // Geometry: a value equal to the stored one stays an empty override, so
    // that stations of other work sets keep their own geometry.
    struct GeometryField
    {
        QLineEdit *edit;
        QString name;
        double stored;
        double *target;
        // The gain is the one geometry field allowed to be 0.
        bool positive; // 0 means nothing for a side, the turns or an area
    };
    // The label texts give the field names used in the messages.
    const GeometryField fields[] = {
        {ui->lineEdit_LoopSide, ui->label_LoopSide->text(), m_stored.loopSideM, &s.loopSideM, true},
        {ui->lineEdit_LoopWidth, ui->label_LoopWidth->text(), m_stored.loopWidthM, &s.loopWidthM, true},
        {ui->lineEdit_Turns, ui->label_Turns->text(), m_stored.turns, &s.turns, true},
        {ui->lineEdit_RxArea, ui->label_RxArea->text(), m_stored.rxAreaM2, &s.rxAreaM2, true},
        {ui->lineEdit_Gain, ui->label_Gain->text(), m_stored.gain, &s.gain, false},
    };
    for (const GeometryField &f : fields) {
        double v = 0.0;
        if (!readNumber(f.edit, f.name, true, &v))
            return false;
        // Only text actually typed as 0 is refused here; a blank field reads as 0 and falls back
        // to the stored value.
        if (f.positive && f.edit->text().trimmed().size() > 0 && v <= 0.0)
            return refuse(f.edit, tr("%1：必须大于 0。").arg(f.name));
        *f.target = (v > 0.0 && v == f.stored) ? 0.0 : v;
    }

    s.layers = ui->spinBox_Layers->value();

    double maxDepth = 0.0;
    if (!readNumber(ui->lineEdit_MaxDepth, ui->label_MaxDepth->text(), true, &maxDepth))
        return false;
    // 0 lets the latest time gate decide the depth; 5 is refused and 10 is accepted.
    if (maxDepth > 0.0 && maxDepth < 10.0)
        return refuse(ui->lineEdit_MaxDepth, tr("%1：至少 10 m，或 0 由最晚的时间门自动确定。").arg(ui->label_MaxDepth->text()));
    s.maxDepthM = maxDepth;

    double floorPercent = 0.0;
    if (!readNumber(ui->lineEdit_NoiseFloor, ui->label_NoiseFloor->text(), false, &floorPercent))
        return false;
    // A percent strictly between 0 and 100; for example, 3 becomes 0.03.
    if (floorPercent <= 0.0 || floorPercent >= 100.0)
        return refuse(ui->lineEdit_NoiseFloor, tr("%1：应在 0 与 100 之间（例如 3）。").arg(ui->label_NoiseFloor->text()));
    s.noiseFloor = floorPercent / 100.0;

    s.lateral = ui->radioButton_Lateral->isChecked();
    // In single mode the strength field is not read, so the previous strength is kept.
    double strength = s.lateralStrength;
    if (s.lateral && !readNumber(ui->lineEdit_LateralStrength, ui->label_LateralStrength->text(), false, &strength))
        return false;
    s.lateralStrength = strength;

    double start = 0.0, end = 0.0;
    if (!readNumber(ui->lineEdit_StartTime, ui->label_StartTime->text(), true, &start)
        || !readNumber(ui->lineEdit_EndTime, ui->label_EndTime->text(), true, &end))
        return false;
    // An end of 0 means no end. Otherwise the end must be later than the start: start 100 with end
    // 100 is refused.
    if (end > 0.0 && end <= start)
        return refuse(ui->lineEdit_EndTime, tr("%1：必须晚于起始时间。").arg(ui->label_EndTime->text()));
    s.startTimeUs = start;
    s.endTimeUs = end;
    s.robust = ui->checkBox_Robust->isChecked();
    s.robustAfterEdit = ui->checkBox_RobustAfterEdit->isChecked();

    // The combo's rows are the choices in their order.
    s.turnOff = PhysicalInversionSettings::TurnOff(ui->comboBox_TurnOff->currentIndex());
    double ramp = 0.0, baseFrequency = 0.0, lowpass = 0.0;
    if (!readNumber(ui->lineEdit_RampUs, ui->label_RampUs->text(), true, &ramp)
        || !readNumber(ui->lineEdit_BaseFrequency, ui->label_BaseFrequency->text(), true, &baseFrequency)
        || !readNumber(ui->lineEdit_Lowpass, ui->label_Lowpass->text(), true, &lowpass))
        return false;
    // Ramp mode needs a ramp length above 0.
    if (s.turnOff == PhysicalInversionSettings::TurnOff::Ramp && !(ramp > 0.0))
        return refuse(ui->lineEdit_RampUs, tr("%1：线性斜坡的长度必须大于 0。").arg(ui->label_RampUs->text()));
    if (ramp > 10000.0)
        return refuse(ui->lineEdit_RampUs, tr("%1：不能超过 10000 μs。").arg(ui->label_RampUs->text()));
    if (baseFrequency > 10000.0)
        return refuse(ui->lineEdit_BaseFrequency, tr("%1：不能超过 10000 Hz。").arg(ui->label_BaseFrequency->text()));
    // The ramp must be shorter than a quarter period. At 50 Hz the limit is 5000 µs, so 5000 is
    // refused and 4999 passes. A base frequency of 0, or the Step mode, skips this check.
    if (baseFrequency > 0.0 && s.turnOff != PhysicalInversionSettings::TurnOff::Step
        && ramp * 1e-6 >= 0.25 / baseFrequency)
        return refuse(ui->lineEdit_RampUs,
                      tr("%1：斜坡必须短于基频的四分之一周期（%2 μs）。")
                          .arg(ui->label_RampUs->text())
                          .arg(0.25e6 / baseFrequency, 0, 'g', 6));
    s.rampUs = ramp;
    s.baseFrequencyHz = baseFrequency;
    s.lowpassHz = lowpass;

    // Whatever the engine itself would refuse is refused here too.
    const QString reason = s.validate();
    if (!reason.isEmpty()) {
        UserInteraction::instance()->warning(this, windowTitle(), reason);
        return false;
    }
    *out = s;
    return true;
}

void Dialog_PhysicalInversion::accept()
{
    PhysicalInversionSettings s;
    if (!readFields(&s))
        return;
    // Settings change only on acceptance; Cancel keeps those set before.
    m_settings = s;
    QDialog::accept();
}
