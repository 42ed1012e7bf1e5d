// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Puts a gain fault into a written survey: the receiver values of one
// station's first recording (lowest ID) multiplied by a factor, as an
// amplifier left at the wrong gain would record them. For scenes and
// fixtures that need a recording the outlier check flags.
class RecordingGain
{
public:
    // False with a one-line reason when the project cannot be opened, has no
    // such station or recording, or the row was not rewritten.
    static bool scaleFirstRecording(const QString &project, double lineName, double stationName, double factor,
                                    QString *error = nullptr);
};
