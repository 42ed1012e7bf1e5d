// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowLayout.h"

#include <QMainWindow>
#include <QSet>
#include <QSettings>
#include <QSplitter>

namespace {
const char *const kGeometry = "Layout/geometry";
const char *const kState = "Layout/state";
const QString kSplitterPrefix = QStringLiteral("Layout/splitter_");

// Splitters that can be told apart by their object names; an unnamed or a
// twice-used name could restore sizes into the wrong splitter.
QList<QSplitter *> namedSplitters(const QMainWindow &window)
{
    QList<QSplitter *> result;
    QSet<QString> seen, doubled;
    const QList<QSplitter *> all = window.findChildren<QSplitter *>();
    for (QSplitter *s : all) {
        if (s->objectName().isEmpty())
            continue;
        if (seen.contains(s->objectName()))
            doubled.insert(s->objectName());
        seen.insert(s->objectName());
    }
    for (QSplitter *s : all) {
        if (!s->objectName().isEmpty() && !doubled.contains(s->objectName()))
            result << s;
    }
    return result;
}

// The stored value if it is a byte array (a hand-edited or foreign value of
// another type gives an empty array).
QByteArray bytes(const QSettings &settings, const QString &key)
{
    const QVariant v = settings.value(key);
    return v.type() == QVariant::ByteArray ? v.toByteArray() : QByteArray();
}
} // namespace

void WindowLayout::save(const QMainWindow &window, QSettings &settings)
{
    settings.setValue(QLatin1String(kGeometry), window.saveGeometry());
    settings.setValue(QLatin1String(kState), window.saveState(stateVersion));
    for (QSplitter *s : namedSplitters(window))
        settings.setValue(kSplitterPrefix + s->objectName(), s->saveState());
    settings.sync();
}

int WindowLayout::restore(QMainWindow &window, const QSettings &settings)
{
    int restored = 0;
    const QByteArray geometry = bytes(settings, QLatin1String(kGeometry));
    if (!geometry.isEmpty() && window.restoreGeometry(geometry))
        ++restored;

    const QByteArray state = bytes(settings, QLatin1String(kState));
    if (!state.isEmpty()) {
        const QByteArray built = window.saveState(stateVersion);
        if (window.restoreState(state, stateVersion))
            ++restored;
        else
            window.restoreState(built, stateVersion); // a half-read state must not stay
    }

    for (QSplitter *s : namedSplitters(window)) {
        const QByteArray saved = bytes(settings, kSplitterPrefix + s->objectName());
        if (saved.isEmpty())
            continue;
        const QByteArray built = s->saveState();
        bool ok = s->restoreState(saved);
        if (ok) {
            // Sizes that collapse every pane would leave nothing to drag.
            int total = 0;
            for (int size : s->sizes())
                total += qMax(0, size);
            ok = total > 0 || s->count() == 0;
        }
        if (ok)
            ++restored;
        else
            s->restoreState(built);
    }
    return restored;
}
