// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LoadedSurvey.h"

#include <QString>

#include <memory>

class LibKIVO;
class ProcessingFeedback;

// Opening a project on an attached session: registers the entities, loads the
// project, work-set and line rows with every line's points (NAME order), then
// gives every station that was never processed its first-time processing
// (PointProcessor), line by line, in one transaction. The next stations'
// samples are read ahead on a second connection meanwhile. A cancel through
// the feedback stops before the next station and keeps the whole stations
// done; the feedback's commit gate may still refuse the commit, and the work
// is rolled back then. Reports through the result and the feedback only,
// never to the user. GUI-free; on the session's thread.
class SurveyOpening
{
public:
    struct Result
    {
        // What was loaded; its lines() are null when the project lacked its
        // project or work-set row (one was added and nothing processed).
        std::unique_ptr<LoadedSurvey> survey;
        // The processing reached the file: false when the gate refused it or
        // the commit failed, and when nothing was processed for lack of rows.
        bool committed = false;
        // The calibration file exists but cannot be read: the message for
        // the user (the stations were processed without calibration).
        QString calibrationProblem;
    };

    static Result open(LibKIVO *session, ProcessingFeedback *feedback = nullptr);
};
