// SPDX-License-Identifier: GPL-3.0-or-later
#include "GdalLibrary.h"

#include "GdalApi.h"
#include "KIVO_BaseObject.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

#include <dlfcn.h>

#include <mutex>

QString GdalLibrary::modulePath()
{
    // The persistence library is a shared library in every program that
    // reaches this code; its folder anchors the module's.
    Dl_info info{};
    if (::dladdr(static_cast<const void *>(&KIVO_BaseObject::staticMetaObject), &info) == 0 || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() + QStringLiteral("/orova/orova-gdal.so");
}

const GdalApi *GdalLibrary::load(const QString &fileName, QString *error)
{
    const auto failed = [&](const QString &reason) -> const GdalApi * {
        if (error)
            *error = QCoreApplication::translate("GdalLibrary", "无法加载 GDAL 模块 %1：%2").arg(fileName, reason);
        return nullptr;
    };
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return failed(QCoreApplication::translate("GdalLibrary", "文件不存在"));
    // Once loaded, the module stays until the exit (QLibrary's destructor
    // does not unload): GDAL keeps its drivers and error state for the
    // process's lifetime.
    QLibrary library(fileName);
    if (!library.load())
        return failed(library.errorString());
    const auto entry = reinterpret_cast<OrovaGdalEntry>(library.resolve(OROVA_GDAL_ENTRY));
    const GdalApi *api = entry ? entry() : nullptr;
    if (!api || api->size != int(sizeof(GdalApi))) {
        library.unload();
        return failed(entry ? QCoreApplication::translate("GdalLibrary", "模块与本程序的版本不符")
                            : QCoreApplication::translate("GdalLibrary", "没有入口 %1").arg(QStringLiteral(OROVA_GDAL_ENTRY)));
    }
    return api;
}

const GdalApi *GdalLibrary::api(QString *error)
{
    static std::once_flag once;
    static const GdalApi *loaded = nullptr;
    static QString loadError;
    std::call_once(once, [] { loaded = load(modulePath(), &loadError); });
    if (!loaded && error)
        *error = loadError;
    return loaded;
}
