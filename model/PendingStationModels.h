// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "StationModel.h"

#include <QByteArray>
#include <QHash>

// The models of the shown station computed from its unsaved channel values:
// part of the station's unsaved edit, like the values themselves. Nothing
// here touches the project file: Save takes the model of the saved values
// and writes it, an undo or a discard that brings back values already
// modelled finds their model again, and the next station starts afresh.
// Models are found by the fingerprint of the values they were computed from
// (StationModel::fingerprint). A plain value; GUI thread of the caller.
class PendingStationModels
{
public:
    // A new station is shown, with its model as the file holds it (may be
    // invalid: no model). Forgets every computed model.
    void reset(const StationModel &stored = StationModel());

    const StationModel &stored() const { return m_stored; }
    bool hasStored() const { return m_stored.isValid(); }

    // Keeps a model computed from edited values of the shown station; a
    // model of another station is ignored (false).
    bool add(const StationModel &model);

    // The model of the values with this fingerprint: the stored one when it
    // was computed from them, else one computed since; invalid when none.
    StationModel modelFor(const QByteArray &fingerprint) const;
    bool has(const QByteArray &fingerprint) const { return modelFor(fingerprint).isValid(); }

    // The values with this fingerprint were saved: true and *model when a
    // model computed from them waits to be written (it becomes the stored
    // one); false when the file already holds their model or none is known.
    bool takeForSave(const QByteArray &fingerprint, StationModel *model);

private:
    StationModel m_stored;
    QHash<QByteArray, StationModel> m_computed;
};
