// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dialog_GisExport.h"
#include "ui_Dialog_GisExport.h"

#include "UserInteraction.h"

#include <QDir>
#include <QFileInfo>

namespace
{

// Stripped case-insensitively from typed and browsed names alike, so "Site.GPKG" becomes the
// prefix "Site".
const QString kGeoPackage = QStringLiteral(".gpkg");

} // namespace

Dialog_GisExport::Dialog_GisExport(QWidget *parent) : QDialog(parent), ui(new Ui::Dialog_GisExport)
{
    ui->setupUi(this);
    connect(ui->browseButton, &QPushButton::clicked, this, &Dialog_GisExport::browse);
}

Dialog_GisExport::~Dialog_GisExport()
{
    delete ui;
}

void Dialog_GisExport::setPrefix(const QString &prefix)
{
    // Shown with the platform's separators; readFields() converts them back.
    ui->prefixEdit->setText(QDir::toNativeSeparators(prefix));
}

void Dialog_GisExport::setElevationsAvailable(bool available)
{
    ui->elevationButton->setEnabled(available);
    ui->elevationButton->setToolTip(available ? QString() : tr("工程中的测点坐标没有高程"));
    // Selects depth below the surface, so the disabled elevation choice cannot stay selected.
    if (!available)
        ui->depthButton->setChecked(true);
}

bool Dialog_GisExport::readFields(Request *request, QString *problem, QWidget **field) const
{
    // Trims, normalises separators and drops ".gpkg": " C:\out\site.gpkg " becomes "C:/out/site".
    QString prefix = QDir::fromNativeSeparators(ui->prefixEdit->text().trimmed());
    if (prefix.endsWith(kGeoPackage, Qt::CaseInsensitive))
        prefix.chop(kGeoPackage.size());
    const QFileInfo info(prefix);
    // Refuses an empty prefix, and one that names only a folder, such as "out/", since every
    // output file name is built from this prefix.
    if (prefix.isEmpty() || prefix.endsWith(QLatin1Char('/')) || info.fileName().isEmpty()) {
        *problem = tr("请给出输出文件名。");
        *field = ui->prefixEdit;
        return false;
    }
    // The output folder must already exist; it is never created here.
    if (!QFileInfo(info.absolutePath()).isDir()) {
        *problem = tr("输出文件夹不存在：%1").arg(QDir::toNativeSeparators(info.absolutePath()));
        *field = ui->prefixEdit;
        return false;
    }
    const MapSlice::Reference reference =
        ui->elevationButton->isChecked() ? MapSlice::Elevation : MapSlice::BelowSurface;
    Request read;
    QString reason;
    // The selected reference decides how the typed numbers are read: as depths below the surface
    // or as elevations.
    if (!MapSlice::parseList(ui->slicesEdit->text(), reference, &read.options.slices, &reason)) {
        *problem = tr("切片位置：%1").arg(reason);
        *field = ui->slicesEdit;
        return false;
    }
    // A relative prefix is made absolute against the current directory now, not when the files are
    // written.
    read.prefix = info.absoluteFilePath();
    *request = read;
    return true;
}

void Dialog_GisExport::accept()
{
    QString problem;
    QWidget *field = nullptr;
    // m_request changes only when the fields are valid. Otherwise the warning names the problem,
    // focus goes to the field to correct, and the dialog stays open.
    if (!readFields(&m_request, &problem, &field)) {
        UserInteraction::instance()->warning(this, windowTitle(), problem);
        field->setFocus();
        return;
    }
    QDialog::accept();
}

void Dialog_GisExport::browse()
{
    QString fileName = UserInteraction::instance()->getSaveFileName(
        this, windowTitle(), ui->prefixEdit->text(), tr("GeoPackage (*.gpkg)"));
    if (fileName.isEmpty())
        return;
    // The suffix is dropped so the edit shows the prefix, from which all the files are named.
    if (fileName.endsWith(kGeoPackage, Qt::CaseInsensitive))
        fileName.chop(kGeoPackage.size());
    setPrefix(fileName);
}
