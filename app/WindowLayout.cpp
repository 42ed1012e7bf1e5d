// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowLayout.h"

#include <QDataStream>
#include <QGuiApplication>
#include <QMainWindow>
#include <QRect>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QSplitter>

#include <algorithm>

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

// A splitter state is applied only if it is one (QSplitter's marker and
// version), holds a size for each pane of this splitter and leaves at least
// one pane open: sizes of another splitter or all panes collapsed would leave
// the user with panes that cannot be found.
bool splitterStateFits(const QByteArray &state, const QSplitter &splitter)
{
    if (state.isEmpty())
        return false;
    QDataStream stream(state);
    stream.setVersion(QDataStream::Qt_5_0);
    qint32 marker = 0, version = -1;
    QList<int> sizes;
    stream >> marker >> version >> sizes;
    if (stream.status() != QDataStream::Ok || marker != 0xff || version < 0 || version > 1 || sizes.size() != splitter.count())
        return false;
    return std::any_of(sizes.cbegin(), sizes.cend(), [](int size) { return size > 0; });
}

// QWidget::restoreGeometry accepts a truncated value and then places the
// window from whatever the missing bytes read as; a geometry is applied only
// if its header and both rectangles read completely and the window would be
// of a usable size.
bool geometryFits(const QByteArray &geometry, QRect *savedFrame, QRect *savedNormal)
{
    if (geometry.isEmpty())
        return false;
    QDataStream stream(geometry);
    stream.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0, minor = 0;
    QRect &frame = *savedFrame, &normal = *savedNormal;
    stream >> magic >> major >> minor >> frame >> normal;
    auto usable = [](const QRect &r) {
        return r.isValid() && r.width() >= 100 && r.height() >= 100 && r.width() <= 30000 && r.height() <= 30000;
    };
    return stream.status() == QDataStream::Ok && magic == 0x1D9D0CB && major >= 1 && major <= 3 && usable(frame)
        && usable(normal);
}

// QWidget::restoreGeometry (Qt 5) does not know the frame of a window that
// has not been shown yet and guesses its title bar as 20 px: a window whose
// top lay less than 20 px below the top of the screen's free area comes back
// that much lower, at every start. Where the saved frame's top lay inside a
// screen's free area, the title bar was reachable as saved and the window is
// put back exactly where it was (the rectangle without frame, as saved); a
// frame that reached above every screen keeps Qt's correction.
void placeAsSaved(QMainWindow &window, const QRect &frame, const QRect &normal)
{
    if (window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return;
    const QList<QScreen *> screens = QGuiApplication::screens();
    const bool reachable = std::any_of(screens.cbegin(), screens.cend(), [&frame](const QScreen *screen) {
        const QRect free = screen->availableGeometry();
        return free.intersects(frame) && frame.top() >= free.top() && frame.top() <= free.bottom();
    });
    if (reachable && window.geometry() != normal)
        window.setGeometry(normal);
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
    QRect frame, normal;
    if (geometryFits(geometry, &frame, &normal) && window.restoreGeometry(geometry)) {
        placeAsSaved(window, frame, normal);
        ++restored;
    }

    const QByteArray state = bytes(settings, QLatin1String(kState));
    if (!state.isEmpty()) {
        const QByteArray built = window.saveState(stateVersion);
        if (window.restoreState(state, stateVersion))
            ++restored;
        else
            window.restoreState(built, stateVersion); // a half-read state must not stay
    }

    return restored + restoreSplitters(window, settings);
}

int WindowLayout::restoreSplitters(QMainWindow &window, const QSettings &settings)
{
    int restored = 0;
    for (QSplitter *s : namedSplitters(window)) {
        const QByteArray saved = bytes(settings, kSplitterPrefix + s->objectName());
        if (splitterStateFits(saved, *s) && s->restoreState(saved))
            ++restored;
    }
    return restored;
}
